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
// CannotOpen also answers a path that is no regular file or a file larger
// than IniLimits::FileSize; the bytes are empty unless the answer is Ok.
ReadResult ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& bytes);

// Whether a save could create the file or replace the one there, without
// touching it: an existing file must be a regular file the caller may write,
// a missing one needs a folder the caller may write in. A file or folder
// whose owner write bit is clear is read-only, also to a privileged caller.
bool CanCreateFile(std::string_view path);

enum class WriteResult { Ok, CannotOpen, WriteFailed };
// Writes the bytes as they are to a new file beside the old one and renames
// it over the old one, so that a failed write leaves the old file whole.
// CannotOpen when CanCreateFile refuses the path.
WriteResult WriteWholeFile(std::string_view path, std::string_view bytes);
}  // namespace IniFileSystem
