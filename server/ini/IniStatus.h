#pragma once
// Status codes that every INI parser operation reports through its out pointer.
// 1 and the positive codes are not failures unless the operation also answers false.

namespace IniStatus {
constexpr int Done = 1;
constexpr int KeyMissing = 2;  // the section exists but the key does not
constexpr int SectionMissing = 3;
constexpr int NotAcceptable = 4;    // not a number or boolean word, a prompt asked as a string, a bad name
constexpr int PromptMalformed = 5;  // a prompt marker without the "$PROMPT$," form
constexpr int FileNameTooLong = 6;  // warning: more than 8 characters before the extension
constexpr int ValueEmpty = 7;
constexpr int NotPrompt = -1;
constexpr int NoMemory = -2;  // also: not enough free disk space for a save
constexpr int ListFailure = -3;
constexpr int NoFileName = -4;
constexpr int FolderMissing = -5;
constexpr int CannotOpenFile = -6;
constexpr int CannotOpenStream = -7;
constexpr int CloseFailed = -8;
}  // namespace IniStatus
