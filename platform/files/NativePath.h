#pragma once
// Platform paths to native ones: the platform writes "\" between folders,
// Linux "/"; both are accepted wherever a path comes in.

#include <string>
#include <string_view>

// A UTF-16 path as a native UTF-8 one.
std::string nativePath(std::u16string_view path);
// A UTF-8 path with either separator as a native one.
std::string nativePath(std::string_view utf8Path);

// The folder of a native path: up to its last "/", "/" for a file at the
// top, "." for a bare name.
std::string folderOfNativePath(const std::string& path);
