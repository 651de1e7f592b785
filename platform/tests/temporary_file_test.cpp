// The program's temporary files: their names, their hold, and the sweep that
// removes what a killed writer left, and only that; a replacement killed at
// any file-system call leaves the old file or the new one, and the next
// write leaves no temporary.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CompoundFile.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/HeldTemporary.h"
#include "platform/files/MakerProcess.h"
#include "platform/files/PosixFile.h"
#include "testing/ChildProcess.h"
#include "testing/OtherUser.h"
#include "testing/ScopedVariable.h"
#include "testing/SharedFolder.h"
#include "testing/faults/CrashPoints.h"

namespace {
namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool replace(const fs::path& path, const std::string& text) {
  int error = 0;
  return replaceFile(path.string(), std::vector<BYTE>(text.begin(), text.end()), error);
}

// A forked process that does `work`, reports what it answers and then waits,
// with whatever it holds, until it is told to end; it then ends without
// cleaning up, as a killed one would.
class WaitingProcess {
 public:
  explicit WaitingProcess(const std::function<std::string()>& work) {
    int report[2], end[2];
    if (::pipe(report) != 0 || ::pipe(end) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(end[1]);
      const std::string answer = work();
      (void)!::write(report[1], answer.data(), answer.size());
      ::close(report[1]);
      char byte = 0;
      (void)!::read(end[0], &byte, 1);  // until the test closes its end
      _exit(0);
    }
    ::close(report[1]);
    ::close(end[0]);
    endFd_ = end[1];
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) answer_.append(buffer, n);
    ::close(report[0]);
  }
  ~WaitingProcess() { end(); }
  WaitingProcess(const WaitingProcess&) = delete;
  WaitingProcess& operator=(const WaitingProcess&) = delete;

  void end() {
    if (endFd_ < 0) return;
    ::close(endFd_);
    endFd_ = -1;
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  const std::string& answer() const { return answer_; }

 private:
  pid_t pid_ = -1;
  int endFd_ = -1;
  std::string answer_;
};

// A process that makes a temporary and holds it; its answer is the temporary's path.
std::function<std::string()> holdingATemporary(const fs::path& folder, TemporaryKind kind) {
  return [folder, kind] {
    static HeldTemporary temporary;  // the child's own, kept until it ends
    int error = 0;
    return temporary.create(folder.string(), kind, error) ? temporary.path() : std::string();
  };
}

// Another user's process that opens the file and holds a shared flock on it,
// as anyone who may read the file can; its answer is "pinned" when it does.
std::function<std::string()> pinning(const fs::path& file) {
  return [file]() -> std::string {
    const gid_t group = fixture::kOtherGroupId;
    const uid_t user = fixture::kOtherUserId;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(user, user, user) != 0)
      return "cannot become the other user";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? "pinned" : "cannot lock the file";
  };
}

// A leftover with its final mode, as a replacement killed after giving the
// temporary its mode leaves it, made by a process that has ended; its path.
fs::path leftoverOfAnEndedMaker(const fs::path& folder, pid_t& maker) {
  int report[2];
  if (::pipe(report) != 0) return {};
  maker = ::fork();
  if (maker == 0) {
    HeldTemporary temporary;
    int error = 0;
    if (temporary.create(folder.string(), TemporaryKind::Replacement, error) &&
        ::fchmod(temporary.fd(), 0644) == 0)
      (void)!::write(report[1], temporary.path().data(), temporary.path().size());
    _exit(0);  // without removing it
  }
  ::close(report[1]);
  std::string path;
  char buffer[4096];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) path.append(buffer, n);
  ::close(report[0]);
  ::waitpid(maker, nullptr, 0);
  return path;
}

class TemporaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qrn-temporary-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(TemporaryFileTest, ATemporarySaysWhoseItIsAndNoOtherCanBeForeseen) {
  HeldTemporary first, second;
  int error = 0;
  ASSERT_TRUE(first.create(folder_.string(), TemporaryKind::Replacement, error)) << error;
  ASSERT_TRUE(second.create(folder_.string(), TemporaryKind::Storage, error)) << error;
  const std::string owner = std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-";
  const std::string firstName = fs::path(first.path()).filename().string();
  const std::string secondName = fs::path(second.path()).filename().string();
  EXPECT_EQ(firstName.substr(0, 10 + owner.size()), ".qrn-save-" + owner);
  EXPECT_EQ(secondName.substr(0, 12 + owner.size()), "qrn-storage-" + owner);
  EXPECT_NE(firstName.substr(10 + owner.size()), secondName.substr(12 + owner.size()));
  for (const HeldTemporary* temporary : {&first, &second}) {
    struct stat info {};
    ASSERT_EQ(::lstat(temporary->path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(isOwnTemporaryName(fs::path(temporary->path()).filename().string()));
  }
  first.remove();
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{secondName});

  const std::string own = ".qrn-save-" + owner;
  const std::string otherUser = ".qrn-save-" + std::to_string(fixture::kOtherUserId) + "-1-";
  const struct {
    std::string name;
    bool own;
  } names[] = {
      {own + "abcdefgh2345", true},        {"qrn-storage-" + owner + "abcdefgh2345", true},
      {otherUser + "abcdefgh2345", false}, {own + "abcdefgh234", false},
      {own + "abcdefgh23456", false},      {own + "ABCDEFGH2345", false},
      {".qrn-save-abcdefgh2345", false},   {".qrn-image-" + owner + "abcdefgh2345", false},
  };
  for (const auto& n : names) EXPECT_EQ(isOwnTemporaryName(n.name), n.own) << n.name;
}

// The next write into a folder removes a temporary once its maker is gone,
// never while a live process holds it.
TEST_F(TemporaryFileTest, AHeldTemporaryStaysAndOneNobodyHoldsIsRemoved) {
  WaitingProcess holder(holdingATemporary(folder_, TemporaryKind::Replacement));
  const std::string held = holder.answer();
  ASSERT_FALSE(held.empty());
  ASSERT_TRUE(fs::exists(held));
  ASSERT_TRUE(replace(folder_ / "settings.ini", "one"));
  EXPECT_TRUE(fs::exists(held));
  holder.end();
  ASSERT_TRUE(fs::exists(held));  // its maker ended without removing it
  ASSERT_TRUE(replace(folder_ / "settings.ini", "two"));
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(contents(folder_ / "settings.ini"), "two");
}

// A file's times come from a coarser clock than a process's start: a maker
// that makes its temporary the moment it starts can seem to have started
// after it, and must not be taken for another process under its number.
TEST_F(TemporaryFileTest, AMakerThatMadeItsTemporaryAsItStartedIsNotTakenForAnother) {
  constexpr int kMakers = 60;
  for (int n = 0; n < kMakers; ++n) {
    WaitingProcess holder(holdingATemporary(folder_, TemporaryKind::Replacement));
    ASSERT_FALSE(holder.answer().empty());
    sweepTemporaries(folder_.string());
    ASSERT_TRUE(fs::exists(holder.answer())) << "maker " << n << " was taken for another";
    holder.end();
  }
}

// Makes a process that waits under the number `pid`, which no process has
// now, by telling the kernel the number before it (ns_last_pid). Only in a
// pid namespace of the test's own (inOwnPidNamespace): rewound on the
// machine's counter, it would hand other processes numbers just freed, and
// whatever still signals such a number would hit a stranger.
std::unique_ptr<WaitingProcess> processNumbered(pid_t pid) {
  {
    std::ofstream last("/proc/sys/kernel/ns_last_pid");
    last << pid - 1 << std::flush;
    if (!last) return nullptr;
  }
  auto process = std::make_unique<WaitingProcess>([] { return std::string("waiting"); });
  return process->pid() == pid ? std::move(process) : nullptr;
}

// Runs `body` as the first process of a pid namespace of its own, with a
// /proc of that namespace, and answers its exit code (90 and up when the
// namespace could not be made).
int inOwnPidNamespace(const std::function<int()>& body) {
  return fixture::inChildProcess([&] {
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return 90;
    const pid_t first = ::fork();
    if (first == 0) {
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        _exit(91);
      _exit(body());
    }
    int status = 0;
    if (first < 0 || ::waitpid(first, &status, 0) != first) return 92;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 93;
  });
}

// Until a process started now is taken for another than the file's maker
// (MakerProcess.h): the file is older than the margin, by two clock ticks
// more, which a process's start may lose to rounding.
bool waitUntilOlderThanTheMargin(const fs::path& file) {
  struct statx info {};
  if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &info) != 0)
    return false;
  const statx_timestamp& made = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
  const auto after = std::chrono::seconds(made.tv_sec) + std::chrono::nanoseconds(made.tv_nsec) +
                     kLaterStartMargin +
                     2 * std::chrono::nanoseconds(std::chrono::seconds(1)) / ::sysconf(_SC_CLK_TCK);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(after);
  const timespec until{static_cast<time_t>(seconds.count()),
                       static_cast<long>(std::chrono::nanoseconds(after - seconds).count())};
  while (::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
  return true;
}

// Another user who may read a leftover can hold a lock on it for ever; once
// its maker is gone the lock does not keep it: the process whose number its
// name holds has ended, or that number is now another process's, started
// after the leftover was made.
TEST_F(TemporaryFileTest, ALeftoverWhoseMakerIsGoneIsRemovedWhateverLockAnotherUserHolds) {
  enum Step { kRemoved, kNoLeftover, kNotPinned, kNotOlder, kNotNumbered, kNotWritten, kNotRemoved };
  for (const bool numberTaken : {false, true}) {
    SCOPED_TRACE(numberTaken ? "the maker's number is a later process's" : "the maker has ended");
    const fixture::SharedFolder shared;
    const fs::path folder = shared.path();
    const auto sweptWhilePinned = [&]() -> int {
      pid_t maker = 0;
      const fs::path leftover = leftoverOfAnEndedMaker(folder, maker);
      if (leftover.empty()) return kNoLeftover;
      WaitingProcess pin(pinning(leftover));
      if (pin.answer() != "pinned") return kNotPinned;
      std::unique_ptr<WaitingProcess> later;
      if (numberTaken) {
        if (!waitUntilOlderThanTheMargin(leftover)) return kNotOlder;
        later = processNumbered(maker);
        if (!later || later->answer() != "waiting") return kNotNumbered;
      }
      if (!replace(folder / "settings.ini", "one")) return kNotWritten;
      return namesIn(folder) == std::vector<std::string>{"settings.ini"} ? kRemoved : kNotRemoved;
    };
    EXPECT_EQ(numberTaken ? inOwnPidNamespace(sweptWhilePinned) : sweptWhilePinned(), kRemoved);
  }
}

// In a folder others may write in, the sweep removes nothing but this user's
// own regular files: not another user's temporaries, even under this user's
// names, not a link, not a file that has another name too.
TEST_F(TemporaryFileTest, TheSweepLeavesAnotherUsersFilesAndLinksAlone) {
  const fixture::SharedFolder shared;
  const fs::path folder = shared.path();
  std::string othersOwn;
  ASSERT_EQ(fixture::asOtherUser([&] {
              HeldTemporary temporary;
              int error = 0;
              if (!temporary.create(folder.string(), TemporaryKind::Replacement, error)) return 1;
              _exit(0);  // ends without removing it
            }),
            0);
  for (const auto& name : namesIn(folder)) othersOwn = name;
  ASSERT_FALSE(othersOwn.empty());
  const std::string owner = std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-";
  const fs::path underMyName = folder / (".qrn-save-" + owner + "aaaaaaaaaaaa");
  ASSERT_TRUE(fixture::fileAsOtherUser(underMyName, "his"));
  const fs::path mine = shared.privateFolder() / "kept";
  write(mine, "mine");
  const fs::path myLink = folder / (".qrn-save-" + owner + "bbbbbbbbbbbb");
  fs::create_symlink(mine, myLink);
  const fs::path hardLinked = folder / (".qrn-save-" + owner + "cccccccccccc");
  fs::create_hard_link(mine, hardLinked);
  const auto before = namesIn(folder);

  ASSERT_TRUE(replace(folder / "settings.ini", "new"));
  std::vector<std::string> expected = before;
  expected.push_back("settings.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(folder), expected);
  EXPECT_EQ(contents(underMyName), "his");
  EXPECT_EQ(contents(mine), "mine");
}

TEST_F(TemporaryFileTest, AKilledReplacementLeavesTheOldOrTheNewFileAndTheNextLeavesNoTemporary) {
  const fs::path target = folder_ / "settings.ini";
  const std::string old(3000, 'o'), replacement(5000, 'n');
  write(target, old);
  const fixture::KillRun run =
      fixture::killAtEveryCall([&] { return replace(target, replacement); },
                               [&](int k) {
                                 SCOPED_TRACE(k);
                                 const std::string now = contents(target);
                                 EXPECT_TRUE(now == old || now == replacement);
                                 ASSERT_TRUE(replace(target, now));
                                 EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
                                 write(target, old);
                               });
  EXPECT_TRUE(run.succeeded);
  EXPECT_GT(run.killPoints, 5);
  EXPECT_EQ(contents(target), replacement);
  EXPECT_EQ(namesIn(folder_), std::vector<std::string>{"settings.ini"});
}

// The temporary folder's scratch compound files: held while their storage
// lives, gone on its release, and removed by the next one when their maker
// was killed.
TEST_F(TemporaryFileTest, AScratchStorageIsHeldWhileOpenAndSweptAfterAKill) {
  const fixture::ScopedVariable tmpdir("TMPDIR", folder_.string());
  constexpr DWORD kScratch = STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
  {
    CComPtr<IStorage> scratch;
    ASSERT_EQ(StgCreateDocfile(nullptr, kScratch, 0, &scratch), S_OK);
    const auto names = namesIn(folder_);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(isOwnTemporaryName(names[0])) << names[0];
    // Another process's sweep leaves it: it is held.
    EXPECT_EQ(fixture::inChildProcess([&] {
                sweepTemporaries(folder_.string());
                return 0;
              }),
              0);
    EXPECT_EQ(namesIn(folder_), names);
    EXPECT_EQ(scratch->Commit(STGC_DEFAULT), S_OK);
  }
  EXPECT_TRUE(namesIn(folder_).empty());
  EXPECT_EQ(fixture::inChildProcess([&] {
              IStorage* leaked = nullptr;
              if (StgCreateDocfile(nullptr, kScratch, 0, &leaked) != S_OK) return 1;
              raise(SIGKILL);
              return 2;
            }),
            100 + SIGKILL);
  const auto left = namesIn(folder_);
  EXPECT_EQ(left.size(), 1u);
  {
    CComPtr<IStorage> next;
    ASSERT_EQ(StgCreateDocfile(nullptr, kScratch, 0, &next), S_OK);
    const auto names = namesIn(folder_);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_NE(names, left);
  }
  EXPECT_TRUE(namesIn(folder_).empty());
}

}  // namespace
