#include "imaging/core/Archive.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/ByteCursor.h"

namespace {

// Guards against a hostile count asking for gigabytes before the data runs out.
constexpr DWORD kMaxTextUnits = 1u << 24;
// The step in which long runs of bytes are read.
constexpr UINT kReadStep = 1u << 20;

}  // namespace

void CArchive::RequireStoring() const {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
}

void CArchive::RequireLoading() const {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly);
}

void CArchive::Write(const void* bytes, UINT count) {
  RequireStoring();
  file_->Write(bytes, count);
}

void CArchive::Read(void* bytes, UINT count) {
  RequireLoading();
  if (file_->Read(bytes, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::ReadBytes(std::vector<BYTE>& bytes, ULONGLONG count) {
  RequireLoading();
  bytes.clear();
  while (bytes.size() < count) {
    const std::size_t done = bytes.size();
    const UINT step = static_cast<UINT>(std::min<ULONGLONG>(count - done, kReadStep));
    bytes.resize(done + step);
    if (file_->Read(bytes.data() + done, step) != step)
      AfxThrowArchiveException(CArchiveException::endOfFile);
  }
}

void CArchive::WriteUnsigned(ULONGLONG v, int bytes) {
  ByteWriter out;
  for (int i = 0; i < bytes; ++i) out.u8(static_cast<BYTE>(v >> (8 * i)));
  Write(out.data().data(), static_cast<UINT>(bytes));
}

ULONGLONG CArchive::ReadUnsigned(int bytes) {
  BYTE raw[8] = {};
  Read(raw, static_cast<UINT>(bytes));
  ByteCursor in(raw, static_cast<std::size_t>(bytes));
  ULONGLONG v = 0;
  for (int i = 0; i < bytes; ++i) {
    BYTE b = 0;
    in.u8(b);
    v |= static_cast<ULONGLONG>(b) << (8 * i);
  }
  return v;
}

CArchive& CArchive::operator<<(BYTE v) {
  WriteUnsigned(v, 1);
  return *this;
}
CArchive& CArchive::operator<<(WORD v) {
  WriteUnsigned(v, 2);
  return *this;
}
CArchive& CArchive::operator<<(LONG v) {
  WriteUnsigned(static_cast<DWORD>(v), 4);
  return *this;
}
CArchive& CArchive::operator<<(DWORD v) {
  WriteUnsigned(v, 4);
  return *this;
}
CArchive& CArchive::operator<<(ULONGLONG v) {
  WriteUnsigned(v, 8);
  return *this;
}
CArchive& CArchive::operator<<(double v) {
  WriteUnsigned(std::bit_cast<ULONGLONG>(v), 8);
  return *this;
}

CArchive& CArchive::operator<<(const std::u16string& text) {
  *this << static_cast<DWORD>(text.size());
  for (char16_t c : text) *this << static_cast<WORD>(c);
  return *this;
}

CArchive& CArchive::operator>>(BYTE& v) {
  v = static_cast<BYTE>(ReadUnsigned(1));
  return *this;
}
CArchive& CArchive::operator>>(WORD& v) {
  v = static_cast<WORD>(ReadUnsigned(2));
  return *this;
}
CArchive& CArchive::operator>>(LONG& v) {
  v = static_cast<LONG>(static_cast<DWORD>(ReadUnsigned(4)));
  return *this;
}
CArchive& CArchive::operator>>(DWORD& v) {
  v = static_cast<DWORD>(ReadUnsigned(4));
  return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& v) {
  v = ReadUnsigned(8);
  return *this;
}
CArchive& CArchive::operator>>(double& v) {
  v = std::bit_cast<double>(ReadUnsigned(8));
  return *this;
}

CArchive& CArchive::operator>>(std::u16string& text) {
  DWORD units = 0;
  *this >> units;
  if (units > kMaxTextUnits) AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<BYTE> raw;
  ReadBytes(raw, static_cast<ULONGLONG>(units) * 2);
  ByteCursor in(raw);
  text.clear();
  text.reserve(units);
  for (WORD c = 0; in.u16le(c);) text.push_back(static_cast<char16_t>(c));
  return *this;
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  const std::string name = cls->m_lpszClassName;
  *this << static_cast<WORD>(name.size());
  Write(name.data(), static_cast<UINT>(name.size()));
}

const CRuntimeClass* CArchive::ReadClass() {
  WORD length = 0;
  *this >> length;
  std::string name(length, '\0');
  if (length) Read(name.data(), length);
  return CRuntimeClass::FromName(name);
}
