#pragma once
// Users and groups put into the machine's account databases for a test, as
// an administrator makes them (useradd, groupadd: the tests run as root), and
// removed again when the object goes. For the rules that ask who else is in
// a file's group. Each name carries the test process's id, so that programs
// run side by side never meet.

#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class LocalAccounts {
 public:
  LocalAccounts() = default;
  ~LocalAccounts() {
    for (auto made = made_.rbegin(); made != made_.rend(); ++made)
      run({made->user ? "userdel" : "groupdel", made->name});
  }
  LocalAccounts(const LocalAccounts&) = delete;
  LocalAccounts& operator=(const LocalAccounts&) = delete;

  // The name `role` gets here.
  static std::string nameOf(const std::string& role) { return "qrn" + std::to_string(::getpid()) + role; }

  // Makes the user nameOf(role) with useradd's `options` (no home folder);
  // false when useradd failed.
  bool addUser(const std::string& role, std::vector<std::string> options) {
    options.insert(options.begin(), {"useradd", "-M", "-s", "/usr/sbin/nologin"});
    options.push_back(nameOf(role));
    return make(std::move(options), true);
  }
  // Makes the group nameOf(role) with groupadd; false when it failed.
  bool addGroup(const std::string& role) { return make({"groupadd", nameOf(role)}, false); }

  static uid_t userId(const std::string& role) {
    const passwd* account = ::getpwnam(nameOf(role).c_str());
    return account ? account->pw_uid : static_cast<uid_t>(-1);
  }
  static gid_t groupId(const std::string& role) {
    const group* found = ::getgrnam(nameOf(role).c_str());
    return found ? found->gr_gid : static_cast<gid_t>(-1);
  }

 private:
  struct Made {
    bool user;
    std::string name;
  };

  bool make(std::vector<std::string> command, bool user) {
    const std::string name = command.back();
    if (run(command) != 0) return false;
    made_.push_back({user, name});
    return true;
  }

  // The exit code of the program `command`, or -1 when it could not run.
  static int run(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<Made> made_;
};
