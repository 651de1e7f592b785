/*
 * Builds the batch text in one pass, sending the flash, install and report steps through the same
 * start, marker and end helpers into a DosText. A step leaves its marker file before its command
 * runs, so a run begun again after a reboot jumps past it, and the closing DEL lines let a later
 * run start afresh. The autoexec functions work apart from this: one looks for a live call, the
 * other appends one without looking, so the check has to come first.
 */
#include "server/workspace/BatchTexts.h"

#include <algorithm>

#include "platform/TextCodec.h"
#include "server/typelib/SubsystemMask.h"

namespace {

constexpr char kDosEndOfFile = '\x1A';
constexpr std::string_view kMarkerText = "This temporary file can be deleted.";
constexpr std::string_view kFlashMarker = "TempInstall.txt";
constexpr std::string_view kInstallMarker = "TempReport.txt";
constexpr std::string_view kReportMarker = "Temp.txt";

// Lines as a text-mode write puts them: every "\n" becomes CR LF.
class DosText {
 public:
  // Pieces must hold bare "\n": a "\r\n" passed in would come out as CR CR LF.
  DosText& operator<<(std::string_view piece) {
    for (const char c : piece) {
      if (c == '\n') text_ += '\r';
      text_ += c;
    }
    return *this;
  }
  // Moves the text out, so it is the last call on the object.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Changes A to Z only, whatever the locale; code page bytes above 127 stay as they are.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

bool callsBatchFile(std::string_view line) {
  const std::string lower = lowerAscii(line);
  return lower.find("qrn.bat") != std::string::npos && lower.find("rem ") == std::string::npos &&
         lower.find("::") == std::string::npos;
}

// One step's opening lines: skip to its end label once its marker exists,
// else make the marker.
void stepStart(DosText& out, std::string_view marker, std::string_view label) {
  out << "IF EXIST " << marker << " GOTO " << label << "End\n";
}
void stepMarker(DosText& out, std::string_view marker) {
  out << "echo " << kMarkerText << " > " << marker << " \n";
}
void stepEnd(DosText& out, std::string_view label) { out << ":" << label << "End\n\n"; }

}  // namespace

std::string batchFileText(const BatchFileRequest& request) {
  const std::string base = utf16ToAnsi(request.baseName);
  // With base "A" this is "-log=A.log"; without the log bit it is empty and leaves just a spare
  // blank in the command lines.
  const std::string log = request.commandMask & kBatchCommandLog ? "-log=" + base + ".log" : std::string();
  const bool report = (request.commandMask & kBatchCommandReport) != 0;
  const LONG mask = request.subsystemMask;
  DosText out;
  out << "@echo off\n"
      << "\n"
      << ":: TAVIX(R) QUARNEL\n"
      << ":: System-generated batch file\n"
      << "\n";

  stepStart(out, kFlashMarker, "Bios");
  out << ":Bios\n";
  // Comes before the flash command, and is written even when there is no image, so the step counts
  // as done either way.
  stepMarker(out, kFlashMarker);
  if (!request.biosName.empty())
    out << "quarnex flash -bio=" << utf16ToAnsi(request.biosName) << " " << log << " \n";
  stepEnd(out, "Bios");

  out << "::Install\n";
  stepStart(out, kInstallMarker, "Install");
  stepMarker(out, kInstallMarker);
  // Any nonzero mask writes the line; the three bits tested only add their switches.
  if (mask != 0) {
    out << "quarnex install " << (mask & SUB_SYS_MASK_CMOS ? "-config " : "")
        << (mask & SUB_SYS_MASK_SMBIOS ? "-smbios " : "") << (mask & SUB_SYS_MASK_ENVCTL ? "-therm " : "")
        << "-ini=" << base << ".ini " << log << " -reboot \n";
  }
  stepEnd(out, "Install");

  out << "::Report\n";
  stepStart(out, kReportMarker, "Report");
  stepMarker(out, kReportMarker);
  if (report) out << "quarnex report -txt=" << base << ".txt \n";
  stepEnd(out, "Report");
  out << "::End\n";
  for (const std::string_view marker : {kFlashMarker, kInstallMarker, kReportMarker})
    out << "DEL " << marker << " \n";
  return out.take();
}

bool autoexecCallsBatchFile(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further "\n", end is npos and substr takes the rest, so an unfinished last line is
    // checked too.
    if (callsBatchFile(text.substr(0, end))) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

std::string autoexecWithCall(std::string_view text) {
  if (!text.empty() && text.back() == kDosEndOfFile) text.remove_suffix(1);
  DosText addition;
  // The leading line end closes a last line that had none, so the addition cannot run into it.
  addition << "\n@echo off\n\n"
           << "\n:: Call Tavix(R) Quarnel batch file.\n\n"
           << "Call qrn.bat \n";
  std::string whole(text);
  // The old text is joined on unconverted; only the addition passes through DosText.
  whole += addition.take();
  return whole;
}
