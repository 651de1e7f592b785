#pragma once
// Where the workspace's output files land: paths joined with "/", the test
// that a target may be written, and the whole-file write that leaves the old
// file whole when it fails.

#include <string>
#include <string_view>

// folder + "/" + fileName (the folder may use "/" or "\").
std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName);

// 0 when a file may be written at the native path, else the errno value of
// the refusal: ENOENT or ENOTDIR for a missing folder, EACCES for a folder or
// file that may not be written, EISDIR or ENXIO for a target that is no
// regular file. A file or folder whose owner write bit is clear is read-only
// also to a privileged caller, which would otherwise replace it silently.
int outputRefusal(const std::string& nativePath);

// Replaces the file with `bytes` once outputRefusal allows it; on failure the
// old file (if any) is left as it was and `error` holds the errno value.
bool writeOutputFile(const std::string& nativePath, std::string_view bytes, int& error);
