// The program's own file-system calls, which the dynamic linker prefers to
// the C library's for every caller, the program's libraries included. Each
// counts itself as a crash point (CrashPoints.h) and then passes the call on.
// (Only the headers whose declarations these definitions must match are
// included; the rest are declared here, so none can clash.)

#include "testing/faults/CrashPoints.h"

#include <dlfcn.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>

#include "testing/faults/CrashPointCount.h"

namespace {

std::atomic<int> killAt{0};
std::atomic<int> counted{0};

template <typename Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Whether open's optional third argument, the new file's mode, was passed.
bool takesMode(int flags) {
  constexpr int kCreate = 0100;          // O_CREAT
  constexpr int kTemporary = 020000000;  // __O_TMPFILE
  return (flags & kCreate) != 0 || (flags & kTemporary) == kTemporary;
}

}  // namespace

namespace fixture {

void killAtCall(int k) {
  counted = 0;
  killAt = k;
}

int countedCalls() { return counted.load(); }

void countCrashPoint() {
  const int n = ++counted;
  const int at = killAt.load();
  if (at != 0 && n >= at) raise(SIGKILL);
}

}  // namespace fixture

using fixture::countCrashPoint;

// open's optional third argument, read only when the flags say it was passed.
#define QRN_READ_MODE(flags, mode) \
  mode_t mode = 0;                 \
  if (takesMode(flags)) {          \
    va_list args;                  \
    va_start(args, flags);         \
    mode = va_arg(args, mode_t);   \
    va_end(args);                  \
  }

#define QRN_PASS_ON(name, type, ...)          \
  static auto* const next = real<type>(name); \
  countCrashPoint();                          \
  return next(__VA_ARGS__)

extern "C" {

int open(const char* path, int flags, ...) {
  QRN_READ_MODE(flags, mode);
  QRN_PASS_ON("open", int(const char*, int, mode_t), path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  QRN_READ_MODE(flags, mode);
  QRN_PASS_ON("open64", int(const char*, int, mode_t), path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  QRN_READ_MODE(flags, mode);
  QRN_PASS_ON("openat", int(int, const char*, int, mode_t), folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  QRN_READ_MODE(flags, mode);
  QRN_PASS_ON("openat64", int(int, const char*, int, mode_t), folder, path, flags, mode);
}

int creat(const char* path, mode_t mode) { QRN_PASS_ON("creat", int(const char*, mode_t), path, mode); }

int mkstemp(char* pattern) { QRN_PASS_ON("mkstemp", int(char*), pattern); }

int mkostemp(char* pattern, int flags) { QRN_PASS_ON("mkostemp", int(char*, int), pattern, flags); }

char* mkdtemp(char* pattern) { QRN_PASS_ON("mkdtemp", char*(char*), pattern); }

ssize_t write(int fd, const void* bytes, size_t count) {
  QRN_PASS_ON("write", ssize_t(int, const void*, size_t), fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at) {
  QRN_PASS_ON("pwrite", ssize_t(int, const void*, size_t, off_t), fd, bytes, count, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t at) {
  QRN_PASS_ON("pwrite64", ssize_t(int, const void*, size_t, off_t), fd, bytes, count, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  QRN_PASS_ON("writev", ssize_t(int, const struct iovec*, int), fd, parts, count);
}

ssize_t copy_file_range(int from, off_t* fromAt, int to, off_t* toAt, size_t count, unsigned flags) {
  QRN_PASS_ON("copy_file_range", ssize_t(int, off_t*, int, off_t*, size_t, unsigned), from, fromAt, to, toAt,
              count, flags);
}

ssize_t sendfile(int to, int from, off_t* at, size_t count) {
  QRN_PASS_ON("sendfile", ssize_t(int, int, off_t*, size_t), to, from, at, count);
}

int fdatasync(int fd) { QRN_PASS_ON("fdatasync", int(int), fd); }

int ftruncate(int fd, off_t length) { QRN_PASS_ON("ftruncate", int(int, off_t), fd, length); }

int rename(const char* from, const char* to) noexcept {
  QRN_PASS_ON("rename", int(const char*, const char*), from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  QRN_PASS_ON("renameat", int(int, const char*, int, const char*), fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  QRN_PASS_ON("renameat2", int(int, const char*, int, const char*, unsigned), fromFolder, from, toFolder, to,
              flags);
}

int link(const char* from, const char* to) { QRN_PASS_ON("link", int(const char*, const char*), from, to); }

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  QRN_PASS_ON("linkat", int(int, const char*, int, const char*, int), fromFolder, from, toFolder, to, flags);
}

int symlink(const char* target, const char* path) {
  QRN_PASS_ON("symlink", int(const char*, const char*), target, path);
}

int unlink(const char* path) { QRN_PASS_ON("unlink", int(const char*), path); }

int unlinkat(int folder, const char* path, int flags) {
  QRN_PASS_ON("unlinkat", int(int, const char*, int), folder, path, flags);
}

int rmdir(const char* path) { QRN_PASS_ON("rmdir", int(const char*), path); }

int mkdir(const char* path, mode_t mode) { QRN_PASS_ON("mkdir", int(const char*, mode_t), path, mode); }

int flock(int fd, int operation) { QRN_PASS_ON("flock", int(int, int), fd, operation); }

int close(int fd) { QRN_PASS_ON("close", int(int), fd); }

FILE* fopen(const char* path, const char* mode) {
  QRN_PASS_ON("fopen", FILE * (const char*, const char*), path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  QRN_PASS_ON("fopen64", FILE * (const char*, const char*), path, mode);
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* file) {
  QRN_PASS_ON("fwrite", size_t(const void*, size_t, size_t, FILE*), bytes, size, count, file);
}

int fflush(FILE* file) { QRN_PASS_ON("fflush", int(FILE*), file); }

int fclose(FILE* file) { QRN_PASS_ON("fclose", int(FILE*), file); }

}  // extern "C"
