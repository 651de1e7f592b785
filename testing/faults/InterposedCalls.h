#pragma once
// The one table of the C library's calls that a program linking
// qrn_syscall_faults defines itself (InterposedCalls.cpp). testing/CMakeLists.txt
// reads the names of its rows for the linker's export flags, so that every
// library of the program, those it loads later included, reaches these
// definitions too; InterposedCalls.cpp does not build when the names CMake read
// differ from the table's.
//
// CALL(name, result, parameters, arguments, qualifier, before)
//   qualifier: noexcept where the C library declares the call so.
//   before: run first (BeforeCall.h); true when the call is refused, errno
//   set: it then answers -1 (a null pointer) without reaching the C library.
// OPEN(name, parameters, arguments): one of open's family, whose `mode` is
//   read from the arguments after `flags` when the flags say it was passed;
//   a crash point.

// clang-format off
#define QRN_INTERPOSED_CALLS(CALL, OPEN)                                                                     \
  CALL(fchmod, int, (int fd, mode_t mode), (fd, mode), noexcept, refusedFchmod())                            \
  CALL(fsync, int, (int fd), (fd), , refusedFsync(fd))                                                       \
  CALL(umask, mode_t, (mode_t mask), (mask), noexcept, countedUmask())                                       \
  OPEN(open, (const char* path, int flags, ...), (path, flags, mode))                                        \
  OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))                                      \
  OPEN(openat, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))                  \
  OPEN(openat64, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))                \
  CALL(creat, int, (const char* path, mode_t mode), (path, mode), , crashPoint())                            \
  CALL(mkstemp, int, (char* pattern), (pattern), , crashPoint())                                             \
  CALL(mkostemp, int, (char* pattern, int flags), (pattern, flags), , crashPoint())                          \
  CALL(mkdtemp, char*, (char* pattern), (pattern), noexcept, crashPoint())                                   \
  CALL(write, ssize_t, (int fd, const void* bytes, size_t count), (fd, bytes, count), , crashPoint())        \
  CALL(pwrite, ssize_t, (int fd, const void* bytes, size_t count, off_t at), (fd, bytes, count, at), ,       \
       crashPoint())                                                                                         \
  CALL(pwrite64, ssize_t, (int fd, const void* bytes, size_t count, off_t at), (fd, bytes, count, at), ,     \
       crashPoint())                                                                                         \
  CALL(writev, ssize_t, (int fd, const struct iovec* parts, int count), (fd, parts, count), , crashPoint())  \
  CALL(copy_file_range, ssize_t, (int from, off_t* fromAt, int to, off_t* toAt, size_t count, unsigned flags),\
       (from, fromAt, to, toAt, count, flags), , crashPoint())                                               \
  CALL(sendfile, ssize_t, (int to, int from, off_t* at, size_t count), (to, from, at, count), noexcept,      \
       crashPoint())                                                                                         \
  CALL(fdatasync, int, (int fd), (fd), , crashPoint())                                                       \
  CALL(ftruncate, int, (int fd, off_t length), (fd, length), noexcept, crashPoint())                         \
  CALL(rename, int, (const char* from, const char* to), (from, to), noexcept, crashPoint())                  \
  CALL(renameat, int, (int fromFolder, const char* from, int toFolder, const char* to),                      \
       (fromFolder, from, toFolder, to), noexcept, crashPoint())                                             \
  CALL(renameat2, int, (int fromFolder, const char* from, int toFolder, const char* to, unsigned flags),     \
       (fromFolder, from, toFolder, to, flags), noexcept, crashPoint())                                      \
  CALL(link, int, (const char* from, const char* to), (from, to), noexcept, crashPoint())                    \
  CALL(linkat, int, (int fromFolder, const char* from, int toFolder, const char* to, int flags),             \
       (fromFolder, from, toFolder, to, flags), noexcept, crashPoint())                                      \
  CALL(symlink, int, (const char* target, const char* path), (target, path), noexcept, crashPoint())         \
  CALL(unlink, int, (const char* path), (path), noexcept, crashPoint())                                      \
  CALL(unlinkat, int, (int folder, const char* path, int flags), (folder, path, flags), noexcept,            \
       crashPoint())                                                                                         \
  CALL(rmdir, int, (const char* path), (path), noexcept, crashPoint())                                       \
  CALL(mkdir, int, (const char* path, mode_t mode), (path, mode), noexcept, crashPoint())                    \
  CALL(flock, int, (int fd, int operation), (fd, operation), noexcept, crashPoint())                         \
  CALL(close, int, (int fd), (fd), , crashPoint())                                                           \
  CALL(fopen, FILE*, (const char* path, const char* mode), (path, mode), , crashPoint())                     \
  CALL(fopen64, FILE*, (const char* path, const char* mode), (path, mode), , crashPoint())                   \
  CALL(fwrite, size_t, (const void* bytes, size_t size, size_t count, FILE* file), (bytes, size, count, file),\
       , crashPoint())                                                                                       \
  CALL(fflush, int, (FILE* file), (file), , crashPoint())                                                    \
  CALL(fclose, int, (FILE* file), (file), , crashPoint())
// clang-format on
