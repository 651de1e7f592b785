#pragma once
// The POSIX side of the platform's file-backed objects: errno to the
// platform's error codes, whole-file reads, the rule for the links a write
// follows and for what it may write, and the calls the one way to write a
// file (replaceFile, FileReplacement.h) is made of.

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/HResult.h"
#include "platform/files/NativePath.h"

// The platform's (Win32) error number for an errno value.
DWORD win32ErrorFromErrno(int error);

// The structured-storage code (STG_E_...) for an errno value.
HRESULT storageErrorFromErrno(int error);

// The errno values of readWholeFile's own refusals, made before any byte is read.
inline constexpr int kNotARegularFile = ENXIO;  // a folder answers EISDIR
inline constexpr int kFileOverLimit = EOVERFLOW;

// The errno value of a write refused because its path is a link the kernel
// would not follow either (resolveLinks): the platform's access denied.
inline constexpr int kLinkNotFollowed = ENOLINK;

// The most any caller reads whole unless it names a smaller limit.
inline constexpr std::uint64_t kWholeFileReadCeiling = std::uint64_t{1} << 30;

// Reads the whole file; false with `error` (an errno value) on failure. Only a
// regular file is read (a FIFO cannot block the read, a device cannot feed it
// without end), and only when it holds at most `maxBytes`.
bool readWholeFile(const std::string& path, std::vector<BYTE>& bytes, int& error,
                   std::uint64_t maxBytes = kWholeFileReadCeiling);

// True for the errno values of a file that cannot be opened at all (missing,
// not allowed, a folder, a bad name, refused by readWholeFile), as against one
// that fails while read.
bool isCannotOpenError(int error);

// The file a path names once its symbolic links are followed (a link to a
// missing file names that file); the path itself when it is not a link.
// False with `error` for a loop of links or one that cannot be read, and
// with kLinkNotFollowed for a link the kernel would not follow
// (fs.protected_symlinks): one in a sticky folder that others may write,
// owned neither by the caller nor by the folder's owner, which another user
// may have planted there to have the caller write over a file of its choice.
bool resolveLinks(const std::string& path, std::string& file, int& error);

// 0 when a whole-file write may create or replace the file at the native
// path (its links followed as resolveLinks does), else the errno value of
// the refusal: ENOENT or ENOTDIR for a missing folder, EACCES for a folder or
// file that may not be written, EISDIR or kNotARegularFile for a target that
// is no regular file, resolveLinks' own errors. A file or folder
// whose owner write bit is clear is read-only also to a privileged caller,
// who would otherwise replace it silently.
int fileWriteRefusal(const std::string& path);

// True for the errno values with which a file system that keeps no Unix
// permission bits (FAT, many FUSE mounts) refuses to set them.
bool isModeUnsupportedError(int error);

// Gives the open, written file `fd` its permission bits and flushes it to the
// disk; false with `error` (an errno value) when that fails. Modes are best
// effort: a file system without them refuses fchmod (isModeUnsupportedError)
// or the flush of such a file (EINVAL), and the content is no worse for it.
bool settleWrittenFile(int fd, mode_t mode, int& error);

// Writes all `size` bytes to `fd`, again after a short or interrupted write;
// false with errno set when a write fails.
bool writeFully(int fd, const void* bytes, std::size_t size);
