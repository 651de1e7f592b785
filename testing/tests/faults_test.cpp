// The fault support itself: every interposed call is counted from a library
// the program loads later, killAtCall kills at the call it names and no other,
// and a refused call answers the errno it was asked to.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/faults/CrashPoints.h"
#include "testing/faults/InterposedCalls.h"
#include "testing/faults/SyscallFaults.h"

namespace {

namespace fs = std::filesystem;

#define QRN_ROW_NAME(name, ...) #name,
constexpr const char* kInterposedCalls[] = {QRN_INTERPOSED_CALLS(QRN_ROW_NAME, QRN_ROW_NAME)};
#undef QRN_ROW_NAME

// A folder in the test main's temporary home, which no other run shares.
fs::path freshFolder(const std::string& name) {
  const fs::path folder = fs::path(std::getenv("HOME")) / "faults-test" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(InterposedCalls, EachIsCountedFromALibraryLoadedLater) {
  void* const probe = dlopen(QRN_FAULTS_PROBE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  using ProbeCall = int(const char*, const char*, int (*)());
  auto* const probeCall = reinterpret_cast<ProbeCall*>(dlsym(probe, "qrn_probe_call"));
  ASSERT_NE(probeCall, nullptr) << dlerror();
  for (const char* call : kInterposedCalls) {
    SCOPED_TRACE(call);
    // umask is no crash point; it has a count of its own.
    int (*const counter)() = std::string_view(call) == "umask" ? fixture::umaskCalls : fixture::countedCalls;
    EXPECT_EQ(probeCall(call, freshFolder(call).c_str(), counter), 1)
        << "-1: the probe library makes no such call; 0: the call did not reach the program's definition";
  }
  dlclose(probe);
  fs::remove_all(fs::path(std::getenv("HOME")) / "faults-test");
}

TEST(CrashPoints, KillAtCallKillsBeforeThatCallAndNoOther) {
  constexpr int kCalls = 4;
  for (int k = 0; k <= kCalls + 1; ++k) {
    SCOPED_TRACE("k = " + std::to_string(k));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Each write of a byte into the pipe is one counted call.
    const int code = fixture::inChildProcess([&] {
      fixture::killAtCall(k);
      for (int i = 0; i < kCalls; ++i) write(ends[1], "x", 1);
      return fixture::countedCalls();
    });
    close(ends[1]);
    char bytes[kCalls + 1];
    const ssize_t written = read(ends[0], bytes, sizeof bytes);
    close(ends[0]);
    if (k == 0 || k > kCalls) {
      EXPECT_EQ(code, kCalls) << "the run was not to be killed";
      EXPECT_EQ(written, kCalls);
    } else {
      EXPECT_EQ(code, 100 + SIGKILL);
      EXPECT_EQ(written, k - 1) << "the calls before the k-th ran, the k-th did not";
    }
  }
}

// Each refusal the product's tests use, on a file, and the fsync of a folder.
TEST(ScopedCallFailure, RefusedCallAnswersTheErrnoAskedFor) {
  const fs::path folder = freshFolder("refusals");
  const int file = open((folder / "file").c_str(), O_RDWR | O_CREAT, 0600);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(file, 0);
  ASSERT_GE(dir, 0);
  const auto call = [](fixture::FaultyCall which, int fd) {
    errno = 0;
    return which == fixture::FaultyCall::Fchmod ? fchmod(fd, 0600) : fsync(fd);
  };
  struct Case {
    std::string name;
    fixture::FaultyCall call;
    int error;
    int fd;
    bool refused;
  };
  std::vector<Case> cases;
  for (const fixture::CallRefusal& refusal : fixture::destinationRefusals())
    cases.push_back({refusal.name, refusal.call, refusal.error, file, true});
  cases.push_back({"FolderFlushOfAFolder", fixture::FaultyCall::FolderFsync, EIO, dir, true});
  cases.push_back({"FolderFlushOfAFile", fixture::FaultyCall::FolderFsync, EIO, file, false});
  cases.push_back({"FlushOfAFolder", fixture::FaultyCall::Fsync, ENOSPC, dir, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      fixture::ScopedCallFailure failure(c.call, c.error);
      const int answer = call(c.call, c.fd);
      const int error = errno;
      if (c.refused) {
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(error, c.error) << strerror(error);
      } else {
        EXPECT_EQ(answer, 0) << strerror(error);
      }
      EXPECT_EQ(failure.refusals(), c.refused ? 1 : 0);
    }
    EXPECT_EQ(call(c.call, c.fd), 0) << "the call is refused after its failure ended: " << strerror(errno);
  }
  close(file);
  close(dir);
  fs::remove_all(folder);
}

}  // namespace
