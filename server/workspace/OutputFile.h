#pragma once
// Where the workspace's output files land: paths joined with "/", the
// whole-file write that refuses a read-only target and leaves the old file
// whole when it fails, and the outputs' answer to a link they do not follow.

#include <string>
#include <string_view>

#include "platform/HResult.h"
#include "platform/files/PosixFile.h"

// folder + "/" + fileName (the folder may use "/" or "\").
std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName);

// Replaces the file with `bytes` once fileWriteRefusal allows it; on failure the
// old file (if any) is left as it was, `error` holds the errno value and the
// failure is noted (FileFailure.h) naming the file, or the link not followed.
bool writeOutputFile(const std::string& nativePath, std::string_view bytes, int& error);

// An output's answer to a failed write: E_ACCESSDENIED for a link of another
// user's on the way (kLinkNotFollowed), else `otherwise`.
HRESULT outputFailure(int error, HRESULT otherwise);

// Whether the path holds such a link, which no output writes through; when
// it does, the failure is noted naming the link.
bool isLinkNotFollowed(const std::string& nativePath);
