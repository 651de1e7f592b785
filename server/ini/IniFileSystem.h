#pragma once
// File access of the INI parser. Paths come as 8-bit (Windows-1252) text and
// may separate folders with "\" or "/"; they are turned into native paths here.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace IniFileSystem {
std::filesystem::path NativePath(std::string_view ansiPath);
// The path up to and including its last separator; empty when it has none.
std::string_view FolderPart(std::string_view path);
// The text after the last separator.
std::string_view FileNamePart(std::string_view path);
// A file name without its extension (the text before its last ".").
std::string_view BaseName(std::string_view fileName);

// An empty folder is the current folder.
bool FolderExists(std::string_view folder);
bool PathExists(std::string_view path);
// Bytes an unprivileged caller may still write on the folder's file system.
bool FreeBytesAvailable(std::string_view folder, ULONGLONG& bytes);

enum class ReadResult { Ok, CannotOpen, ReadFailed };
// On ReadFailed the bytes read until the failure are kept.
ReadResult ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& bytes);

enum class WriteResult { Ok, CannotOpen, WriteFailed };
// Creates or truncates the file and writes the bytes as they are.
WriteResult WriteWholeFile(std::string_view path, std::string_view bytes);
}  // namespace IniFileSystem
