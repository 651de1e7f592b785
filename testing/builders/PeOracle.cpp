/*
 * Runs external tools on an executable and turns their output into plain structures. For pefile, a
 * Python script is written to a temporary file, run through the shell, and its line-based report
 * parsed back; for wrestool, standard output is the resource itself. Both go through run, which
 * returns the output and hands the exit status back separately, so callers must test the status
 * before using the text.
 */
#include "testing/builders/PeOracle.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "testing/TempFile.h"

namespace fixture {
namespace {

// Debian's modules belong to the system interpreter.
constexpr const char* kPython = "/usr/bin/python3";

// Prints "checksum ok|bad", each warning as "warning <text>", then one
// "resource <type> <name> <language> <hex>" line per resource.
constexpr const char* kPefileScript = R"(import sys
try:
    import pefile
except ImportError:
    print('missing pefile'); sys.exit(3)
pe = pefile.PE(sys.argv[1])
good = pe.OPTIONAL_HEADER.CheckSum == 0 or pe.verify_checksum()
print('checksum ' + ('ok' if good else 'bad'))
for w in pe.get_warnings():
    print('warning ' + w.replace('\n', ' '))
def key(e):
    return str(e.name) if e.name is not None else str(e.id)
entries = pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(pe, 'DIRECTORY_ENTRY_RESOURCE') else []
for t in entries:
    for n in t.directory.entries:
        for l in n.directory.entries:
            d = pe.get_data(l.data.struct.OffsetToData, l.data.struct.Size)
            print('resource %s %s %d %s' % (key(t), key(n), l.id, d.hex()))
)";

// Inside single quotes the shell treats everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Reads to the end of the output before pclose, so the command is not cut off by a closed pipe.
// Appending by length keeps zero bytes, which raw resources contain. A command that did not exit
// normally, for example one ended by a signal, gives -1.
std::string run(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

std::vector<std::uint8_t> fromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  out.reserve(hex.size() / 2);
  // Two digits make a byte, so "4d5a" gives 0x4D and 0x5A; the bound i + 1 leaves out an unpaired
  // last digit.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

PeOracleView pefileView(const std::filesystem::path& exe) {
  // A named local, because the file has to exist until run returns. The length leaves out the
  // literal's closing zero.
  const TempFile script(
      std::vector<std::uint8_t>(kPefileScript, kPefileScript + std::char_traits<char>::length(kPefileScript)),
      "pe_view.py");
  int status = 0;
  // Standard error is merged in so that a Python traceback ends up in the exception's message.
  const std::string output = run(std::string(kPython) + " " + shellQuote(script.path().string()) + " " +
                                     shellQuote(exe.string()) + " 2>&1",
                                 status);
  // 3 is the script's own exit code for a failed import, so it is tested before the general
  // failure.
  if (status == 3) throw std::runtime_error("python3-pefile is not installed");
  if (status != 0) throw std::runtime_error("pefile refused " + exe.string() + ": " + output);
  PeOracleView view;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "checksum") {
      std::string verdict;
      fields >> verdict;
      view.checksumValid = verdict == "ok";
    } else if (kind == "warning") {
      // Cuts off "warning " (8 characters) instead of reading a field, as the text itself has
      // spaces. The script has already replaced line breaks, so one line is one warning.
      view.warnings += line.substr(8) + "\n";
    } else if (kind == "resource") {
      PeOracleResource r;
      std::string hex;
      // A resource without data prints no digits; the last read then fails, hex stays empty and so
      // does the data.
      fields >> r.type >> r.name >> r.language >> hex;
      r.data = fromHex(hex);
      view.resources.push_back(std::move(r));
    }
  }
  return view;
}

std::vector<std::uint8_t> wrestoolExtract(const std::filesystem::path& exe, const std::string& type,
                                          const std::string& name, unsigned language) {
  int status = 0;
  // The shell's own lookup tells a missing tool apart from a missing resource, which would
  // otherwise both end in the error below.
  run("command -v wrestool >/dev/null 2>&1", status);
  if (status != 0) throw std::runtime_error("wrestool (icoutils) is not installed");
  // Standard error is dropped here, since any message mixed in would corrupt the extracted bytes.
  const std::string output =
      run("wrestool -x --raw " + shellQuote("--type=" + type) + " " + shellQuote("--name=" + name) + " " +
              shellQuote("--language=" + std::to_string(language)) + " " + shellQuote(exe.string()) +
              " 2>/dev/null",
          status);
  // Empty output counts as not found whatever the exit status, so a resource of zero bytes throws
  // too.
  if (status != 0 || output.empty())
    throw std::runtime_error("wrestool found no " + type + "/" + name + " in " + exe.string());
  const std::vector<std::uint8_t> bytes(output.begin(), output.end());
  return bytes;
}

}  // namespace fixture
