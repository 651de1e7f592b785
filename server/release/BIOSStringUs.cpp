/*
 * Reads the fixed fields, then notes where the string table starts instead of loading it.
 * GetString goes back to the file's bytes for each lookup, so it needs both SetFile and a
 * successful Read before it.
 */
#include "server/release/BIOSStringUs.h"

#include "platform/TextCodec.h"
#include "server/release/LegacyText.h"

HRESULT CBIOSStringUs::Read(ByteCursor& in) {
  const HRESULT hr = ReadWords(in);
  if (FAILED(hr)) return hr;
  std::span<const std::uint8_t> four, two;
  const bool ok = in.u32le(values_[0]) && in.u32le(values_[1]) && in.bytes(4, four) && in.bytes(2, two) &&
                  in.u16le(word_) && in.u32le(values_[2]) && in.u32le(values_[3]) && in.u32le(values_[4]) &&
                  in.u32le(values_[5]);
  if (!ok) return E_FAIL;
  text4_.assign(four.begin(), four.end());
  text2_.assign(two.begin(), two.end());
  // GetString seeks to this position in the whole file, so Read's cursor must count from the start
  // of that same file.
  tableStart_ = in.position();
  hasTable_ = true;
  return S_OK;
}

std::u16string CBIOSStringUs::CleanUp(const std::string& bytes) {
  std::string text = bytes;
  // Code page 437's one half and one quarter.
  const std::size_t fraction = text.find_first_of("\xAB\xAC");
  // Whatever follows the fraction is dropped: "1\xAB MB" becomes "1.5".
  if (fraction != std::string::npos)
    text = text.substr(0, fraction) + (text[fraction] == '\xAB' ? ".5" : ".25");
  const bool driveLabel =
      text.find("IDE Master") != std::string::npos || text.find("IDE Slave") != std::string::npos;
  if (driveLabel && text.find(':') != std::string::npos) {
    const std::size_t cut = text.find(" :");
    if (cut != std::string::npos) {
      // Keeps the space before the colon, which the loop then strips: "IDE Master : None" becomes
      // "IDE Master".
      text.erase(cut + 1);
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
  }
  return ansiToUtf16(text);
}

HRESULT CBIOSStringUs::GetString(WORD index, std::u16string* out) const {
  if (!out) return E_POINTER;
  out->clear();
  if (!hasTable_ || !file_) return E_FAIL;
  if (index == 0xFFFF) return S_FALSE;
  ByteCursor in(*file_);
  WORD offset = 0;
  std::string bytes;
  // Offsets count from the table's start: index 3 reads its offset at tableStart_ + 6.
  if (!in.seek(tableStart_ + 2 * static_cast<std::size_t>(index)) || !in.u16le(offset) ||
      !in.seek(tableStart_ + offset) || !readLegacyBytes(in, bytes))
    return E_FAIL;
  *out = CleanUp(bytes);
  return out->empty() ? S_FALSE : S_OK;
}
