#pragma once
// Where the workspace's output files land: paths joined with "/", and the
// whole-file write that refuses a read-only target and leaves the old file
// whole when it fails.

#include <string>
#include <string_view>

#include "platform/PosixFile.h"

// folder + "/" + fileName (the folder may use "/" or "\").
std::u16string outputPathIn(std::u16string_view folder, std::u16string_view fileName);

// Replaces the file with `bytes` once fileWriteRefusal allows it; on failure the
// old file (if any) is left as it was and `error` holds the errno value.
bool writeOutputFile(const std::string& nativePath, std::string_view bytes, int& error);
