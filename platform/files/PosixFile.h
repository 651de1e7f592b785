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

// The errno value of a write refused because its path holds a link of
// another user's (resolveLinks): the platform's access denied.
inline constexpr int kLinkNotFollowed = ENOLINK;

// The most any caller reads whole unless it names a smaller limit.
inline constexpr std::uint64_t kWholeFileReadCeiling = std::uint64_t{1} << 30;

// Reads the whole file; false with `error` (an errno value) on failure. Only a
// regular file is read (a FIFO cannot block the read, a device cannot feed it
// without end), and only when it holds at most `maxBytes`.
bool readWholeFile(const std::string& path, std::vector<BYTE>& bytes, int& error,
                   std::uint64_t maxBytes = kWholeFileReadCeiling);
// As readWholeFile, the file `name` of the folder open as `folder` (an O_PATH
// descriptor will do), never through a link (ELOOP).
bool readWholeFileAt(int folder, const std::string& name, std::vector<BYTE>& bytes, int& error,
                     std::uint64_t maxBytes = kWholeFileReadCeiling);

// True for the errno values of a file that cannot be opened at all (missing,
// not allowed, a folder, a bad name, refused by readWholeFile), as against one
// that fails while read.
bool isCannotOpenError(int error);

// The file a path names once its symbolic links are followed, as walkPath
// (PathWalk.h) follows them: every component is judged, and a link is
// followed only when this user (euid) or root owns it, since whoever could
// write in its folder could have planted it to have this user's write
// replace a file of his choice. False with `error`: kLinkNotFollowed for
// another user's link, ELOOP for too many links, ENOENT or ENOTDIR for a
// missing folder on the way.
bool resolveLinks(const std::string& path, std::string& file, int& error);

// 0 when a whole-file write may create or replace the file at the native
// path (its links followed as resolveLinks does), else the errno value of
// the refusal: resolveLinks' own errors, EACCES for a folder or file that may
// not be written, the system's own reason when it refuses the write (EROFS
// on a read-only mount), EISDIR or kNotARegularFile for a target that is no
// regular file. A file or folder whose owner write bit is clear is read-only
// also to a privileged caller, who would otherwise replace it silently.
int fileWriteRefusal(const std::string& path);
// As fileWriteRefusal; `atFault` is the path the refusal is about: the link
// not followed, else `path` itself.
int fileWriteRefusal(const std::string& path, std::string& atFault);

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
