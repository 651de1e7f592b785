#pragma once
// Reader of the legacy map file: '$'-tagged sections of raw bytes found after
// the "$AboutThisBIOSBu" marker block. Each reader owns its file and sections,
// so several can be in use at once.

#include <memory>
#include <string>
#include <vector>

#include "server/release/AboutBIOSBuild.h"
#include "server/release/BIOSLanguageInfo.h"
#include "server/release/BIOSStringUs.h"
#include "server/release/CntrlDatabaseLst.h"
#include "server/release/EOFChecksum.h"
#include "server/release/NVStorageTknLst.h"
#include "server/release/PortableCMOS.h"
#include "server/release/SetupEngTemplate.h"
#include "server/release/SplashBIOSInfo.h"
#include "server/typelib/ServerErrors.h"

class CMapFile {
 public:
  CMapFile();
  virtual ~CMapFile() = default;
  CMapFile(const CMapFile&) = delete;
  CMapFile& operator=(const CMapFile&) = delete;

  // QRN_E_LEGACY_MAP_OPEN, QRN_E_LEGACY_MAP_SECTION (marker, tag or section word), E_FAIL (short section).
  HRESULT Load(LPCWSTR path);
  bool IsLoaded() const { return loaded_; }

  // QRN_E_LEGACY_MAP_NOT_LOADED before a successful load.
  HRESULT GetAboutBIOSBuild(const CAboutBIOSBuild** out) const { return Get(about_, out); }
  HRESULT GetBIOSStringUs(const CBIOSStringUs** out) const { return Get(strings_, out); }
  HRESULT GetCntrlDatabaseLst(const CCntrlDatabaseLst** out) const { return Get(controls_, out); }
  HRESULT GetEOFChecksum(const CEOFChecksum** out) const { return Get(checksum_, out); }
  HRESULT GetNVStorageTknLst(const CNVStorageTknLst** out) const { return Get(tokens_, out); }
  HRESULT GetSetupEngTemplate(const CSetupEngTemplate** out) const { return Get(templates_, out); }
  HRESULT GetPortableCMOS(const CPortableCMOS** out) const { return Get(portable_, out); }
  HRESULT GetBIOSLanguageInfo(const CBIOSLanguageInfo** out) const { return Get(languages_, out); }

  // Moves the cursor past the tag "$<name>"; QRN_E_LEGACY_MAP_SECTION when none follows.
  static HRESULT FindSection(ByteCursor& in, const char* name);

 private:
  template <typename Section>
  HRESULT Get(const std::unique_ptr<Section>& section, const Section** out) const {
    if (!out) return E_POINTER;
    if (!loaded_) return QRN_E_LEGACY_MAP_NOT_LOADED;
    if (!section) return E_FAIL;
    *out = section.get();
    return S_OK;
  }

  std::unique_ptr<CAboutBIOSBuild> about_;
  std::unique_ptr<CBIOSStringUs> strings_;
  std::unique_ptr<CCntrlDatabaseLst> controls_;
  std::unique_ptr<CEOFChecksum> checksum_;
  std::unique_ptr<CNVStorageTknLst> tokens_;
  std::unique_ptr<CSetupEngTemplate> templates_;
  std::unique_ptr<CPortableCMOS> portable_;
  std::unique_ptr<CBIOSLanguageInfo> languages_;
  std::unique_ptr<CSplashBIOSInfo> splash_;
  std::shared_ptr<std::vector<std::uint8_t>> file_;
  bool loaded_ = false;
};
