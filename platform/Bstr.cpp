#include "platform/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);

// Every BSTR comes from here: the byte count, the bytes, then at least one
// whole zero unit (three zero bytes for odd counts) so the text stays terminated.
BSTR allocateBytes(const void* source, UINT byteCount) {
  if (byteCount > std::numeric_limits<std::uint32_t>::max() - 16) return nullptr;
  const std::size_t total = kPrefixBytes + std::size_t{byteCount} + 3 + (byteCount & 1);
  auto* block = static_cast<unsigned char*>(std::calloc(total, 1));
  if (!block) return nullptr;
  const std::uint32_t length = byteCount;
  std::memcpy(block, &length, kPrefixBytes);
  if (source && byteCount) std::memcpy(block + kPrefixBytes, source, byteCount);
  return reinterpret_cast<BSTR>(block + kPrefixBytes);
}

unsigned char* blockOf(BSTR bstr) { return reinterpret_cast<unsigned char*>(bstr) - kPrefixBytes; }

std::size_t textLength(const OLECHAR* psz) {
  std::size_t n = 0;
  while (psz[n]) ++n;
  return n;
}

bool fitsAsBytes(std::size_t units) { return units <= (std::numeric_limits<std::uint32_t>::max() - 16) / 2; }

// Replaces *pbstr only once the new string exists, so the source may point into the old one.
INT replace(BSTR* pbstr, BSTR fresh) {
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}
}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  const std::size_t units = textLength(psz);
  if (!fitsAsBytes(units)) return nullptr;
  return allocateBytes(psz, static_cast<UINT>(units * 2));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
  if (!fitsAsBytes(cch)) return nullptr;
  return allocateBytes(pch, cch * 2);
}

BSTR SysAllocStringByteLen(const char* psz, UINT cb) { return allocateBytes(psz, cb); }

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  if (!psz) {
    SysFreeString(*pbstr);
    *pbstr = nullptr;
    return TRUE;
  }
  return replace(pbstr, SysAllocString(psz));
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch) {
  if (!pbstr) return FALSE;
  return replace(pbstr, SysAllocStringLen(psz, cch));
}

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(blockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  std::uint32_t length = 0;
  std::memcpy(&length, blockOf(bstr), kPrefixBytes);
  return length;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / 2; }
