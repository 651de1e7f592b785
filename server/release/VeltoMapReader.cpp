#include "server/release/VeltoMapReader.h"

#include <algorithm>
#include <cstdio>

#include "platform/ByteCursor.h"
#include "platform/TextCodec.h"
#include "platform/files/FileReplacement.h"
#include "server/release/BcdDate.h"
#include "server/release/MapRecordGuids.h"
#include "server/release/ReleaseFile.h"
#include "server/typelib/ServerErrors.h"

namespace {

using namespace map_record;

enum class WalkEnd { kEnd, kStopped, kZeroSize, kDoesNotFit };

// Visits each record head from offset 0 while at least a head's worth of
// bytes remains. A record must hold its head and end inside the file.
template <typename Visit>
WalkEnd walkRecords(std::span<const std::uint8_t> file, Visit visit) {
  std::size_t offset = 0;
  while (file.size() - offset >= kHeadSize) {
    ByteCursor head(file.subspan(offset, kHeadSize));
    GUID guid{};
    DWORD size = 0;
    head.guid(guid);
    head.u32le(size);
    if (size == 0) return WalkEnd::kZeroSize;
    if (size < kHeadSize || size > file.size() - offset) return WalkEnd::kDoesNotFit;
    if (!visit(file.subspan(offset, size), guid)) return WalkEnd::kStopped;
    // Sizes fit in the file, so raising one to the alignment cannot wrap.
    const std::size_t next =
        offset + (static_cast<std::size_t>(size) + kAlignment - 1) / kAlignment * kAlignment;
    if (next >= file.size()) break;
    offset = next;
  }
  return WalkEnd::kEnd;
}

bool isHeader(const GUID& guid) { return guid == kHeaderA || guid == kHeaderB; }

template <std::size_t N>
bool inTable(const std::array<GUID, N>& table, const GUID& guid) {
  return std::find(table.begin(), table.end(), guid) != table.end();
}

// 8-bit text of at most `width` bytes, ending at the first NUL.
std::u16string ansiField(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return ansiToUtf16(std::string(field.begin(), end));
}

HRESULT readMapFile(LPCWSTR path, std::vector<std::uint8_t>& bytes) {
  if (!path || !*path) return E_INVALIDARG;
  switch (readReleaseFile(path, bytes)) {
    case ReleaseFileRead::kOk:
      return S_OK;
    case ReleaseFileRead::kCannotOpen:
      return E_INVALIDARG;
    default:
      return E_UNEXPECTED;
  }
}

}  // namespace

CVeltoMapReader::CVeltoMapReader() : forms_(std::make_unique<CFormsDatabase>()) {}

CVeltoMapReader::~CVeltoMapReader() = default;

HRESULT CVeltoMapReader::IsValidMapFile(LPCWSTR path, VARIANT_BOOL* result) {
  if (!path || !result) return E_POINTER;
  std::vector<std::uint8_t> file;
  const HRESULT hr = readMapFile(path, file);
  if (FAILED(hr)) return hr;
  bool header = false, identity = false, forms = false;
  const WalkEnd end = walkRecords(file, [&](std::span<const std::uint8_t>, const GUID& guid) {
    header = header || isHeader(guid);
    identity = identity || guid == kIdentity;
    forms = forms || guid == kFormsExport;
    return true;
  });
  // A record that runs past the end makes the file incomplete, whatever came before.
  *result = end != WalkEnd::kDoesNotFit && header && identity && forms ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CVeltoMapReader::GetMapFileVersion(LPCWSTR path, DWORD* version) {
  if (!path || !version) return E_POINTER;
  VARIANT_BOOL valid = VARIANT_FALSE;
  HRESULT hr = IsValidMapFile(path, &valid);
  if (FAILED(hr)) return hr;
  if (!valid) return E_UNEXPECTED;
  std::vector<std::uint8_t> file;
  hr = readMapFile(path, file);
  if (FAILED(hr)) return hr;
  bool found = false;
  walkRecords(file, [&](std::span<const std::uint8_t> record, const GUID& guid) {
    if (!isHeader(guid)) return true;
    found = true;
    ByteCursor c(record);
    DWORD revision = 0;
    *version = record.size() >= 32 && c.seek(28) && c.u32le(revision) ? revision : 0;
    return false;
  });
  return found ? S_OK : E_UNEXPECTED;
}

HRESULT CVeltoMapReader::Load(LPCWSTR path, LPCWSTR language) { return Read(path, language, true); }

HRESULT CVeltoMapReader::CheckRelease(LPCWSTR path, LPCWSTR language) { return Read(path, language, false); }

HRESULT CVeltoMapReader::Read(LPCWSTR path, LPCWSTR language, bool buildModel) {
  // A second load starts from scratch.
  groups_.reset();
  loaded_ = false;
  featuresRead_ = false;
  biosId_.clear();
  buildDate_.clear();
  identityText_.reset();
  excludedCodes_.clear();
  variableNames_.clear();
  exportCopy_.reset();
  featurePairs_.clear();
  features_.clear();
  hideableCount_ = lockableCount_ = -1;
  forms_ = std::make_unique<CFormsDatabase>();

  language_ = language ? language : u"";
  path_ = path ? path : u"";
  if (path_.empty() || language_.empty()) return E_INVALIDARG;
  std::vector<std::uint8_t> file;
  HRESULT hr = readMapFile(path, file);
  if (FAILED(hr)) return hr;

  bool unknownFeature = false;
  mapFile_ = &file;
  hr = Walk(unknownFeature);
  mapFile_ = nullptr;
  if (FAILED(hr)) return hr;

  groups_ = std::make_unique<CMFGroupList>();
  static constexpr BYTE kNoBytes = 0;
  const BYTE* exportData = exportCopy_ ? (exportCopy_->empty() ? &kNoBytes : exportCopy_->data()) : nullptr;
  const std::size_t exportSize = exportCopy_ ? exportCopy_->size() : 0;
  hr = forms_->SetLanguage(language_);
  if (SUCCEEDED(hr)) hr = forms_->AddExcludedQuestions(excludedCodes_);
  if (SUCCEEDED(hr)) hr = forms_->AddVariableNames(variableNames_);
  if (SUCCEEDED(hr))
    hr = buildModel ? forms_->ParseExport(exportData, exportSize, groups_.get())
                    : forms_->CheckExport(exportData, exportSize);
  if (FAILED(hr) || !buildModel) groups_.reset();
  if (FAILED(hr)) return hr;
  loaded_ = buildModel;
  featuresRead_ = true;
  return unknownFeature ? QRN_S_UNKNOWN_FEATURES : S_OK;
}

HRESULT CVeltoMapReader::Walk(bool& unknownFeature) {
  HRESULT failure = S_OK;
  const WalkEnd end = walkRecords(*mapFile_, [&](std::span<const std::uint8_t> record, const GUID&) {
    failure = ReadRecord(record, unknownFeature);
    return SUCCEEDED(failure);
  });
  if (FAILED(failure)) return failure;
  return end == WalkEnd::kZeroSize || end == WalkEnd::kDoesNotFit ? E_UNEXPECTED : S_OK;
}

HRESULT CVeltoMapReader::ReadRecord(std::span<const std::uint8_t> record, bool& unknownFeature) {
  const GUID guid = guidFromBytes(record.data());
  if (isHeader(guid)) return record.size() >= 28 ? S_OK : E_UNEXPECTED;
  if (guid == kIdentity) return ReadIdentity(record);
  if (guid == kFormsExport) {
    exportCopy_.emplace(record.begin() + kHeadSize, record.end());
    return S_OK;
  }
  if (guid == kExcludedQuestions) return ReadExcludedQuestions(record);
  if (guid == kVariableNames) return ReadVariableNames(record);
  if (guid == kFeaturePairs) ReadFeaturePairs(record, unknownFeature);
  if (guid == kFeatures) ReadFeatures(record);
  return S_OK;
}

HRESULT CVeltoMapReader::ReadIdentity(std::span<const std::uint8_t> record) {
  if (record.size() < 71) return E_UNEXPECTED;
  biosId_ = ansiField(record.subspan(20, 32));
  identityText_ = ansiField(record.subspan(59, 12));
  return FormatBcdDate(record.data() + 52, &buildDate_);
}

HRESULT CVeltoMapReader::ReadExcludedQuestions(std::span<const std::uint8_t> record) {
  ByteCursor c(record);
  DWORD count = 0;
  if (!c.seek(28) || !c.u32le(count) || count > c.remaining() / 4) return E_UNEXPECTED;
  for (DWORD i = 0; i < count; ++i) {
    WORD first = 0, second = 0;
    c.u16le(first);
    c.u16le(second);
    excludedCodes_.push_back({static_cast<char16_t>(first), static_cast<char16_t>(second)});
  }
  return S_OK;
}

HRESULT CVeltoMapReader::ReadVariableNames(std::span<const std::uint8_t> record) {
  ByteCursor c(record.subspan(kHeadSize));
  while (c.remaining() > 0) {
    CVariableName entry;
    if (!c.guid(entry.guid) || !c.utf16z(entry.name)) return E_UNEXPECTED;
    c.skip(std::min<std::size_t>(1, c.remaining()));  // one byte after each name, not used
    variableNames_.push_back(std::move(entry));
  }
  return S_OK;
}

void CVeltoMapReader::ReadFeaturePairs(std::span<const std::uint8_t> record, bool& unknownFeature) {
  featurePairs_.clear();
  ByteCursor c(record.subspan(kHeadSize));
  for (std::size_t n = c.remaining() / 32; n > 0; --n) {
    GUID feature{}, qualifier{};
    c.guid(feature);
    c.guid(qualifier);
    if (!inTable(kKnownQualifiers, qualifier)) continue;
    featurePairs_.push_back(feature);
    if (!inTable(kKnownFeatures, feature)) unknownFeature = true;
  }
}

void CVeltoMapReader::ReadFeatures(std::span<const std::uint8_t> record) {
  features_.clear();
  ByteCursor c(record.subspan(kHeadSize));
  for (std::size_t n = c.remaining() / 16; n > 0; --n) {
    GUID feature{};
    c.guid(feature);
    if (inTable(kKnownFeatures, feature)) features_.push_back(feature);
  }
}

DWORD CVeltoMapReader::GetVariablePackCount() const {
  DWORD count = 0;
  forms_->GetVariablePackCount(&count);
  return count;
}

LONG CVeltoMapReader::GetHideableCount() {
  if (hideableCount_ < 0 && groups_) hideableCount_ = groups_->CountHideable();
  return std::max<LONG>(hideableCount_, 0);
}

LONG CVeltoMapReader::GetLockableCount() {
  if (lockableCount_ < 0 && groups_) lockableCount_ = groups_->CountLockable();
  return std::max<LONG>(lockableCount_, 0);
}

HRESULT CVeltoMapReader::HasCompatibilityGuid(LONG* result) const {
  if (!result) return E_POINTER;
  if (!featuresRead_) return E_FAIL;
  *result =
      std::find(featurePairs_.begin(), featurePairs_.end(), kCompatibilityFeature) != featurePairs_.end() ? 1
                                                                                                          : 0;
  return S_OK;
}

HRESULT CVeltoMapReader::HasThermalGuid(LONG* result) const {
  if (!result) return E_POINTER;
  if (!featuresRead_) return E_FAIL;
  *result = std::find(features_.begin(), features_.end(), kFanControlFeature) != features_.end() ? -1 : 0;
  return S_OK;
}

void CVeltoMapReader::DumpRawMapFile() const {
  if (!mapFile_) return;
  std::string text = "   RAW QRN MAPFILE DATA\r\n   ====================\r\n";
  const std::size_t count = std::min<std::size_t>(mapFile_->size(), 100000);
  char piece[32];
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 32 == 0) {
      std::snprintf(piece, sizeof piece, "\r\n\r\n\r\n%05zX: ", i);
      text += piece;
    } else if (i % 16 == 0) {
      text += "  ";
    } else if (i % 2 == 0) {
      text += " ";
    }
    std::snprintf(piece, sizeof piece, "%02X", (*mapFile_)[i]);
    text += piece;
  }
  int error = 0;
  replaceFile("RawMFdmp.TXT", text, error);
}
