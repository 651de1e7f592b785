// qrn-kill-tree-at-call <k> <log> <program> [arguments...]
//
// Runs a program, and every process it starts, and kills them all at once
// just before the k-th file-system change that any of them makes, as a power
// cut or a SIGKILL of the whole process tree would at that instant: every
// process is held at its system calls, so none gets one call further. With k
// 0 nothing is killed. The log lists each counted call, one a line:
// "<n> <pid> <command> <call> <path>". Answers 137 when the tree was killed,
// else the program's exit code.
//
// Counted: creating, opening for writing, the first write into a regular file
// from its start, flushing, truncating, renaming, linking, removing, and
// changing the mode or owner. Later writes into a file are not counted: they
// leave the file in the state its first write began.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

// How a call's file is found in its arguments: the index of a path, of a
// folder descriptor and path pair, or of a descriptor.
enum class Target { Path, AtPath, Descriptor, None };
struct Call {
  const char* name;
  Target target;
  int argument;
};

const std::map<long, Call>& countedCalls() {
  static const std::map<long, Call> calls = {
#ifdef SYS_open
      {SYS_open, {"open", Target::Path, 0}},
      {SYS_creat, {"creat", Target::Path, 0}},
      {SYS_rename, {"rename", Target::Path, 0}},
      {SYS_link, {"link", Target::Path, 1}},
      {SYS_symlink, {"symlink", Target::Path, 1}},
      {SYS_unlink, {"unlink", Target::Path, 0}},
      {SYS_rmdir, {"rmdir", Target::Path, 0}},
      {SYS_mkdir, {"mkdir", Target::Path, 0}},
      {SYS_mknod, {"mknod", Target::Path, 0}},
      {SYS_chmod, {"chmod", Target::Path, 0}},
      {SYS_chown, {"chown", Target::Path, 0}},
      {SYS_lchown, {"lchown", Target::Path, 0}},
#endif
      {SYS_openat, {"openat", Target::AtPath, 0}},
      {SYS_openat2, {"openat2", Target::AtPath, 0}},
      {SYS_renameat, {"renameat", Target::AtPath, 0}},
      {SYS_renameat2, {"renameat2", Target::AtPath, 0}},
      {SYS_linkat, {"linkat", Target::AtPath, 2}},
      {SYS_symlinkat, {"symlinkat", Target::AtPath, 1}},
      {SYS_unlinkat, {"unlinkat", Target::AtPath, 0}},
      {SYS_mkdirat, {"mkdirat", Target::AtPath, 0}},
      {SYS_mknodat, {"mknodat", Target::AtPath, 0}},
      {SYS_fchmodat, {"fchmodat", Target::AtPath, 0}},
      {SYS_fchownat, {"fchownat", Target::AtPath, 0}},
      {SYS_truncate, {"truncate", Target::Path, 0}},
      {SYS_write, {"write", Target::Descriptor, 0}},
      {SYS_writev, {"writev", Target::Descriptor, 0}},
      {SYS_pwrite64, {"pwrite64", Target::Descriptor, 0}},
      {SYS_pwritev, {"pwritev", Target::Descriptor, 0}},
      {SYS_pwritev2, {"pwritev2", Target::Descriptor, 0}},
      {SYS_copy_file_range, {"copy_file_range", Target::Descriptor, 2}},
      {SYS_sendfile, {"sendfile", Target::Descriptor, 0}},
      {SYS_fsync, {"fsync", Target::Descriptor, 0}},
      {SYS_fdatasync, {"fdatasync", Target::Descriptor, 0}},
      {SYS_syncfs, {"syncfs", Target::Descriptor, 0}},
      {SYS_sync, {"sync", Target::None, 0}},
      {SYS_sync_file_range, {"sync_file_range", Target::Descriptor, 0}},
      {SYS_ftruncate, {"ftruncate", Target::Descriptor, 0}},
      {SYS_fallocate, {"fallocate", Target::Descriptor, 0}},
      {SYS_fchmod, {"fchmod", Target::Descriptor, 0}},
      {SYS_fchown, {"fchown", Target::Descriptor, 0}},
  };
  return calls;
}

constexpr unsigned kWritingOpen = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;

// The argument of an open call that holds its flags, or -1 for other calls.
int openFlagsArgument(long number) {
#ifdef SYS_open
  if (number == SYS_open) return 1;
#endif
  return number == SYS_openat ? 2 : -1;
}

// Stops the process at each call above (the tracer decides), lets every other
// call through unseen, and an open for reading too: every program opens its
// libraries, and none of those opens counts.
bool installFilter() {
  std::vector<sock_filter> program;
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  for (const auto& [number, call] : countedCalls()) {
    const int flags = openFlagsArgument(number);
    if (flags < 0) {
      program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1));
      program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
      continue;
    }
    // The flags are an int: the low half of the argument on a little-endian machine.
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 4));
    program.push_back(
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * flags)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWritingOpen, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
}

std::string procText(pid_t pid, const char* leaf) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + leaf);
  std::string text;
  std::getline(in, text);
  return text;
}

std::string linkTarget(const std::string& link) {
  char target[4096];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
}

// The folder a relative path starts from: the descriptor's, or the working folder.
std::string descriptorPath(pid_t pid, long fd) {
  const std::string process = "/proc/" + std::to_string(pid);
  return linkTarget(fd == AT_FDCWD ? process + "/cwd" : process + "/fd/" + std::to_string(fd));
}

std::string memoryText(pid_t pid, unsigned long long address) {
  std::string text;
  char buffer[256];
  while (text.size() < 4096) {
    iovec local{buffer, sizeof buffer};
    iovec remote{reinterpret_cast<void*>(address + text.size()), sizeof buffer};
    const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (got <= 0) break;
    const void* end = std::memchr(buffer, 0, static_cast<std::size_t>(got));
    if (end) return text.append(buffer, static_cast<const char*>(end) - buffer);
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A write counts only when it begins a regular file: at its offset 0.
bool beginsRegularFile(pid_t pid, const __ptrace_syscall_info& info) {
  const long fd = static_cast<long>(info.seccomp.args[0]);
  struct stat status {};
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  if (stat(link.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const long nr = static_cast<long>(info.seccomp.nr);
  if (nr == SYS_pwrite64 || nr == SYS_pwritev || nr == SYS_pwritev2) {
    const long long at = static_cast<long long>(info.seccomp.args[3]);
    if (at >= 0) return at == 0;
  }
  std::ifstream fdinfo("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string field;
  long long position = -1;
  fdinfo >> field >> position;
  return field == "pos:" && position == 0;
}

bool opensForWriting(const __ptrace_syscall_info& info) {
  const int flags = openFlagsArgument(static_cast<long>(info.seccomp.nr));
  return flags < 0 || (info.seccomp.args[flags] & kWritingOpen) != 0;
}

// The call's description for the log, or nothing when it does not count.
bool describeCounted(pid_t pid, const __ptrace_syscall_info& info, std::string& description) {
  const auto found = countedCalls().find(static_cast<long>(info.seccomp.nr));
  if (found == countedCalls().end()) return false;
  const Call& call = found->second;
  if (!opensForWriting(info)) return false;
  if (call.target == Target::Descriptor &&
      std::string_view(call.name).find("write") != std::string_view::npos && !beginsRegularFile(pid, info))
    return false;
  std::string path;
  const auto& args = info.seccomp.args;
  switch (call.target) {
    case Target::Path:
      path = memoryText(pid, args[call.argument]);
      if (!path.starts_with('/')) path = descriptorPath(pid, AT_FDCWD) + "/" + path;
      break;
    case Target::AtPath:
      path = memoryText(pid, args[call.argument + 1]);
      if (!path.starts_with('/'))
        path = descriptorPath(pid, static_cast<int>(args[call.argument])) + "/" + path;
      break;
    case Target::Descriptor:
      path = descriptorPath(pid, static_cast<long>(args[call.argument]));
      break;
    case Target::None:
      break;
  }
  description = std::to_string(pid) + " " + procText(pid, "comm") + " " + call.name + " " + path;
  return true;
}

[[noreturn]] void runTraced(char** argv) {
  setpgid(0, 0);
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
  raise(SIGSTOP);  // the tracer sets its options meanwhile
  if (!installFilter()) _exit(126);
  execvp(argv[0], argv);
  _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qrn-kill-tree-at-call <k> <log> <program> [arguments...]\n");
    return 2;
  }
  const long killAt = std::strtol(argv[1], nullptr, 10);
  std::ofstream log(argv[2], std::ios::trunc);
  const pid_t first = fork();
  if (first == 0) runTraced(argv + 3);
  int status = 0;
  if (first < 0 || waitpid(first, &status, 0) != first || !WIFSTOPPED(status)) return 126;
  ptrace(PTRACE_SETOPTIONS, first, nullptr,
         PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
             PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, first, nullptr, nullptr);

  std::set<pid_t> tracees{first};
  std::set<pid_t> started{first};  // past their first stop
  long counted = 0;
  bool killed = false;
  int exitCode = 126;
  const auto killAll = [&] {
    killed = true;
    kill(-first, SIGKILL);
    for (pid_t pid : tracees) kill(pid, SIGKILL);
  };
  while (!tracees.empty()) {
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      tracees.erase(pid);
      if (pid == first) exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    tracees.insert(pid);
    if (killed) {
      kill(pid, SIGKILL);
      continue;
    }
    const int event = status >> 16;
    int signal = 0;
    if (event == PTRACE_EVENT_SECCOMP) {
      __ptrace_syscall_info info{};
      std::string description;
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_SECCOMP && describeCounted(pid, info, description)) {
        ++counted;
        log << counted << " " << description << "\n" << std::flush;
        if (counted == killAt) {
          killAll();
          continue;
        }
      }
    } else if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK || event == PTRACE_EVENT_CLONE) {
      unsigned long child = 0;
      ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &child);
      tracees.insert(static_cast<pid_t>(child));
    } else if (event == 0 && WSTOPSIG(status) == SIGSTOP && !started.contains(pid)) {
      // A new process's first stop, which the kernel made for the tracer.
    } else if (event == 0) {
      signal = WSTOPSIG(status);
    }
    started.insert(pid);
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  return killed ? 128 + SIGKILL : exitCode;
}
