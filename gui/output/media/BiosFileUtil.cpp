/*
 * Follows a flash image's chain of part files, reading only the head of each part. The path
 * overload supplies a reader that finds files without regard to case; the reader overload walks
 * the chain, checking each stored name and listing it before that part is read. Both end in
 * finish, which keeps the reason and gives the caller just success or failure.
 */
#include "gui/output/media/BiosFileUtil.h"

#include <algorithm>
#include <fstream>

#include "gui/output/media/FileLookup.h"
#include "platform/ByteCursor.h"
#include "platform/TextCodec.h"

namespace qrn::gui {
namespace {

// Follows the letters of Windows-1252: 0xE9 becomes 0xC9, 0x9A becomes 0x8A, and 0xFF becomes
// 0x9F. 0xF7 is the division sign and has no case.
char upperAnsiChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<char>(byte - 0x20);
  switch (byte) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
      return static_cast<char>(byte - 0x10);
    case 0xFF:
      return static_cast<char>(0x9F);
    default:
      return c;
  }
}

// The base name (without folder and extension) of a UTF-8 file name, in the 8-bit code page.
std::string ansiBaseName(const std::string& fileName) {
  const std::string stem = std::filesystem::path(fileName).stem().string();
  return utf16ToAnsi(utf8ToUtf16(stem));
}

std::optional<std::vector<std::uint8_t>> readHead(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(BiosFileUtil::kHeadBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short part keeps only the bytes read, so a field beyond its end fails in the cursor instead
  // of reading as zeros.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

}  // namespace

std::string upperAnsi(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upperAnsiChar);
  return text;
}

HRESULT BiosFileUtil::ReadPartChain(const std::filesystem::path& firstPart) {
  const std::filesystem::path folder = firstPart.parent_path();
  const std::string firstName = firstPart.filename().string();
  // names_ is empty only during the first read: the walk clears it at the start and lists each
  // later name before reading it.
  return ReadPartChain(firstName, [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    // The first part by its own path; the others by their stored (8-bit) names in its folder.
    const auto file = name == firstName && names_.empty()
                          ? findFileNoCase(firstPart)
                          : findInFolderNoCase(folder, utf16ToUtf8(ansiToUtf16(name)));
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return readHead(*file);
  });
}

HRESULT BiosFileUtil::ReadPartChain(const std::string& firstName, const PartReader& read) {
  names_.clear();
  const std::string base = upperAnsi(ansiBaseName(firstName));
  // The first name starts the list, so a part that names it again ends the chain as a loop.
  std::vector<std::string> seen{upperAnsi(utf16ToAnsi(utf8ToUtf16(firstName)))};
  std::optional<std::vector<std::uint8_t>> part = read(firstName);
  if (!part) return finish(ChainEnd::Unreadable);
  for (;;) {
    ByteCursor cursor(*part);
    std::uint8_t last = 0;
    if (!cursor.seek(kLastPartOffset) || !cursor.u8(last)) return finish(ChainEnd::Unreadable);
    if (last == kLastPart) return finish(ChainEnd::Complete);
    // A name cut short by the end of the file is what was read of it.
    std::string next;
    if (cursor.seek(kNextNameOffset)) {
      std::uint8_t byte = 0;
      while (next.size() < kNextNameSize && cursor.u8(byte) && byte != 0)
        next.push_back(static_cast<char>(byte));
    }
    // The name must contain the first part's base name: after REL1.BIO, REL1A.BI1 passes and
    // OTHER.BI1 is refused.
    next = upperAnsi(next);
    // A folder in the name would reach files outside the release's folder.
    if (next.empty() || next.find_first_of("/\\") != std::string::npos ||
        next.find(base) == std::string::npos)
      return finish(ChainEnd::RefusedName);
    if (std::find(seen.begin(), seen.end(), next) != seen.end()) return finish(ChainEnd::RefusedName);
    // The first part counts too, so at most 254 following names are listed.
    if (seen.size() >= kMaxParts) return finish(ChainEnd::RefusedName);
    seen.push_back(next);
    // Listed before the read, so a missing part's name stays as the last entry.
    names_.push_back(next);
    part = read(next);
    if (!part) return finish(ChainEnd::MissingPart);
  }
}

HRESULT BiosFileUtil::finish(ChainEnd end) {
  end_ = end;
  return end == ChainEnd::Complete ? S_OK : E_FAIL;
}

}  // namespace qrn::gui
