#pragma once
// The report's output file: wide text converted to Windows-1252 with CR LF
// line ends, written by the one file write (platform/files/FileReplacement.h)
// into a temporary beside the file and renamed over it when the text is done,
// so that a write that fails, or a process killed while it writes, leaves the
// old report whole. A text the code page cannot hold fails that write, and
// what was written before it still becomes the report.

#include <functional>
#include <string>
#include <string_view>

#include "platform/HResult.h"
#include "platform/Types.h"

class ReportWriter {
 public:
  // Writes into the open temporary `fd`, which it does not close.
  explicit ReportWriter(int fd) : fd_(fd) {}

  HRESULT write(std::u16string_view text);
  // A piece formatted into the fixed 300-character buffer: a longer one fails.
  HRESULT writeBounded(std::u16string_view text);
  // Writes what is left; false with `error` (an errno value) when a write to
  // the file failed, this one or an earlier one.
  bool finish(int& error);

  static constexpr std::size_t kLineBuffer = 300;

 private:
  bool flushPending();

  int fd_;
  int error_ = 0;        // the errno value of the write that failed
  std::string pending_;  // converted bytes not yet written
};

// Writes the report `text` writes to `path`: E_FAIL, with nothing written, for
// a file or folder that is read-only (also to a privileged caller) or that
// cannot take the temporary, and E_ACCESSDENIED for a link that the kernel
// would not follow; E_FAIL when a write fails, with the old file left as it
// was; else what `text` answered.
HRESULT writeReportFile(LPCOLESTR path, const std::function<HRESULT(ReportWriter& out)>& text);
