#pragma once
// The texts of the DOS boot floppy: the batch file "qrn.bat" that flashes the
// image, installs the settings and writes the report once each across
// reboots, and the lines that make "autoexec.bat" call it. 8-bit text with
// CR LF line ends, as a DOS text file is written.

#include <string>
#include <string_view>

#include "platform/Types.h"

inline constexpr char16_t kBatchFileName[] = u"qrn.bat";
inline constexpr char16_t kAutoexecFileName[] = u"autoexec.bat";

// Command mask bits of the batch file: a log file, a report file.
inline constexpr LONG kBatchCommandLog = 1;
inline constexpr LONG kBatchCommandReport = 2;

// The names are DOS names (platform/DosFileName.h): with them no line is
// longer than the 127 characters DOS reads of a batch line.
struct BatchFileRequest {
  std::u16string_view baseName;  // a DOS base name: <base>.ini, .log, .txt
  std::u16string_view biosName;  // the image to flash, a DOS file name; empty: no flash line
  LONG subsystemMask = 0;        // components to install; 0: no install line
  LONG commandMask = 0;
};

// The whole batch file. Text the code page lacks becomes "?".
std::string batchFileText(const BatchFileRequest& request);

// Whether the text holds a line that calls the batch file: one that, letters
// compared without regard to case, names "qrn.bat" and is no remark (holds
// neither "REM " nor "::").
bool autoexecCallsBatchFile(std::string_view text);

// The text with the call appended; a Ctrl-Z that ends the text is dropped
// first, as an append to a DOS text file does, so the call is not hidden.
std::string autoexecWithCall(std::string_view text);
