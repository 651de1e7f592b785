#include "server/release/MapFile.h"

#include <cstring>

#include "server/release/ReleaseFile.h"
#include "server/typelib/ServerErrors.h"

namespace {
constexpr char kMarker[] = "$AboutThisBIOSBu";
constexpr std::size_t kBlock = 16;
constexpr std::size_t kTagSize = 24;
}  // namespace

CMapFile::CMapFile()
    : about_(std::make_unique<CAboutBIOSBuild>()),
      strings_(std::make_unique<CBIOSStringUs>()),
      controls_(std::make_unique<CCntrlDatabaseLst>()),
      checksum_(std::make_unique<CEOFChecksum>()),
      tokens_(std::make_unique<CNVStorageTknLst>()),
      templates_(std::make_unique<CSetupEngTemplate>()),
      portable_(std::make_unique<CPortableCMOS>()),
      languages_(std::make_unique<CBIOSLanguageInfo>()),
      splash_(std::make_unique<CSplashBIOSInfo>()) {}

HRESULT CMapFile::FindSection(ByteCursor& in, const char* name) {
  const std::size_t nameLength = std::strlen(name);
  while (in.remaining() > 0) {
    const std::size_t at = in.position();
    std::uint8_t byte = 0;
    in.u8(byte);
    if (byte != '$') continue;
    std::span<const std::uint8_t> rest;
    if (!in.bytes(kTagSize - 1, rest)) return QRN_E_LEGACY_MAP_SECTION;
    // The tag's name ends at its first NUL.
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != 0) ++length;
    if (length == nameLength && std::memcmp(rest.data(), name, length) == 0) return S_OK;
    in.seek(at + 1);
  }
  return QRN_E_LEGACY_MAP_SECTION;
}

HRESULT CMapFile::Load(LPCWSTR path) {
  loaded_ = false;
  if (!about_ || !strings_ || !controls_ || !checksum_ || !tokens_ || !templates_ || !portable_ ||
      !languages_ || !splash_)
    return E_OUTOFMEMORY;
  auto file = std::make_shared<std::vector<std::uint8_t>>();
  switch (path ? readReleaseFile(path, *file) : ReleaseFileRead::kCannotOpen) {
    case ReleaseFileRead::kOk:
      break;
    case ReleaseFileRead::kCannotOpen:
      return QRN_E_LEGACY_MAP_OPEN;
    default:
      return E_FAIL;
  }
  file_ = file;
  std::size_t scanStart = 0;
  for (std::size_t at = 0;; at += kBlock) {
    if (file->size() - at < kBlock) return QRN_E_LEGACY_MAP_SECTION;
    if (std::memcmp(file->data() + at, kMarker, kBlock) == 0) {
      scanStart = at + kBlock;
      break;
    }
  }
  strings_->SetFile(file);
  struct Step {
    const char* name;
    CSectionBase* section;
  };
  const Step steps[] = {{nullptr, about_.get()},
                        {"NVStorageTokenList", tokens_.get()},
                        {"ControlDatabaseList", controls_.get()},
                        {"SetupEngineTemplate", templates_.get()},
                        {"PortableCMOSInfo", portable_.get()},
                        {"SplashBIOSInfo", splash_.get()},
                        {"BIOSLanguageInfo", languages_.get()},
                        {"BIOSStringUs", strings_.get()},
                        {"EndOfFileCheckSum", checksum_.get()}};
  for (const Step& step : steps) {
    ByteCursor in(*file);
    in.seek(scanStart);
    // The identity's tag was found as the marker; its last 8 bytes remain.
    HRESULT hr = step.name ? FindSection(in, step.name) : (in.skip(kTagSize - kBlock) ? S_OK : E_FAIL);
    if (SUCCEEDED(hr)) hr = step.section->Read(in);
    if (FAILED(hr)) return hr;
  }
  loaded_ = true;
  return S_OK;
}
