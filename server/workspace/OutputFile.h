#pragma once
// Where the workspace's output files land: paths joined with "/", and the
// outputs' answer to a link they do not follow. They are written by
// replaceFile (platform/files/FileReplacement.h).

#include <string>
#include <string_view>

#include "platform/HResult.h"
#include "platform/files/PosixFile.h"

// folder + "/" + fileName (the folder may use "/" or "\").
std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName);

// An output's answer to a failed write: E_ACCESSDENIED for a link of another
// user's on the way (kLinkNotFollowed), else `otherwise`.
HRESULT outputFailure(int error, HRESULT otherwise);

// Whether the path holds such a link, which no output writes through; when
// it does, the failure is noted naming the link.
bool isLinkNotFollowed(const std::string& nativePath);
