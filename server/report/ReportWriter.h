#pragma once
// The report's output file: wide text converted to Windows-1252 with CR LF
// line ends. A text the code page cannot hold fails the write; what was
// written before stays in the file.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/HResult.h"
#include "platform/Types.h"

class ReportWriter {
 public:
  ReportWriter() = default;
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Creates or empties the file; E_FAIL when it cannot be opened or is
  // refused as read-only (file or folder), with nothing written.
  HRESULT open(LPCOLESTR path);
  HRESULT write(std::u16string_view text);
  // A piece formatted into the fixed 300-character buffer: a longer one fails.
  HRESULT writeBounded(std::u16string_view text);
  // Flushes, checks the stream's error flag and closes.
  HRESULT close();

  static constexpr std::size_t kLineBuffer = 300;

 private:
  // Notes the failed call's errno for the caller (platform/FileFailure.h); answers E_FAIL.
  HRESULT failed(int error);

  std::FILE* file_ = nullptr;
  std::string path_;  // native
};
