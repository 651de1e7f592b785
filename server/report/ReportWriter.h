#pragma once
// The report's output file: wide text converted to Windows-1252 with CR LF
// line ends, written into a temporary beside the file and renamed over it on
// close, so that a write that fails, or a process killed while it writes,
// leaves the old report whole. A text the code page cannot hold fails that
// write, and what was written before it still becomes the report.

#include <string>
#include <string_view>

#include "platform/HResult.h"
#include "platform/Types.h"
#include "platform/files/FileReplacement.h"

class ReportWriter {
 public:
  // Refuses (E_FAIL) a file or folder that is read-only, also to a privileged
  // caller, or that cannot take the temporary, and (E_ACCESSDENIED) a link
  // that the kernel would not follow, with nothing written.
  HRESULT open(LPCOLESTR path);
  HRESULT write(std::u16string_view text);
  // A piece formatted into the fixed 300-character buffer: a longer one fails.
  HRESULT writeBounded(std::u16string_view text);
  // Writes what is left and makes the file the report; E_FAIL when a write
  // failed before, or this one does, with the old file left as it was.
  HRESULT close();

  static constexpr std::size_t kLineBuffer = 300;

 private:
  bool flushPending();
  // Notes the failed call's errno for the caller (platform/files/FileFailure.h); answers E_FAIL.
  HRESULT failed(int error);

  FileReplacement file_;
  std::string path_;  // native
  bool open_ = false;
  bool failed_ = false;
  std::string pending_;  // converted bytes not yet written
};
