#include "server/setup/Base16.h"

namespace {

constexpr char kFirstLetter = 'A';

int letterValue(char letter) { return letter >= 'A' && letter <= 'P' ? letter - kFirstLetter : -1; }

void encodeInto(const BYTE* pData, std::size_t length, char* pText) {
  for (std::size_t i = 0; i < length; ++i) {
    pText[2 * i] = static_cast<char>(kFirstLetter + (pData[i] >> 4));
    pText[2 * i + 1] = static_cast<char>(kFirstLetter + (pData[i] & 0x0F));
  }
}

}  // namespace

BOOL CBase16::Encode(const BYTE* pData, std::size_t length, char* pText, std::size_t bufferSize,
                     std::size_t* pTextLength) const {
  if (pTextLength) *pTextLength = 2 * length;
  if ((length && !pData) || !pText || bufferSize < 2 * length) return FALSE;
  encodeInto(pData, length, pText);
  return TRUE;
}

BOOL CBase16::Decode(const char* pText, std::size_t length, BYTE* pData, std::size_t bufferSize,
                     std::size_t* pByteCount) const {
  if (pByteCount) *pByteCount = 0;
  if (!pText || !pData || length == 0 || length % 2 != 0 || bufferSize < length / 2) return FALSE;
  for (std::size_t i = 0; i < length; ++i)
    if (letterValue(pText[i]) < 0) return FALSE;
  for (std::size_t i = 0; i < length / 2; ++i)
    pData[i] = static_cast<BYTE>(letterValue(pText[2 * i]) << 4 | letterValue(pText[2 * i + 1]));
  if (pByteCount) *pByteCount = length / 2;
  return TRUE;
}
