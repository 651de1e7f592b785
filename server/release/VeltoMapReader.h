#pragma once
// Reader of a release's build map file: a sequence of GUID-tagged records,
// each aligned to 16 bytes, holding the release identity, feature lists,
// excluded question codes, firmware variable names and the exported setup
// forms. Load builds the form model (GetGroupList), which lives as long as
// the reader.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Guid.h"
#include "platform/HResult.h"
#include "server/release/FormsDatabase.h"
#include "server/release/MFGroupList.h"

class CVeltoMapReader {
 public:
  CVeltoMapReader();
  virtual ~CVeltoMapReader();
  CVeltoMapReader(const CVeltoMapReader&) = delete;
  CVeltoMapReader& operator=(const CVeltoMapReader&) = delete;

  // *result -1 when the file holds a header, an identity and a forms export
  // record, else 0. E_POINTER, E_INVALIDARG (empty path, cannot open), E_UNEXPECTED.
  static HRESULT IsValidMapFile(LPCWSTR path, VARIANT_BOOL* result);
  // The format revision from the first header record; 0 for a short header.
  static HRESULT GetMapFileVersion(LPCWSTR path, DWORD* version);

  // S_OK, or QRN_S_UNKNOWN_FEATURES (success) when a qualified feature is not
  // one this tool knows. Failures leave the reader not loaded, without a model.
  HRESULT Load(LPCWSTR path, LPCWSTR language);
  bool IsLoaded() const { return loaded_; }
  // Load's answer without its form model, for the questions about a
  // release's features: every record is read, the forms export's tables
  // parsed and their choices counted, and the nesting of its forms held to
  // the model's limits, as Load does, with its refusals, but no model is
  // built (the reader stays not loaded). The feature getters answer after it
  // as after a load.
  HRESULT CheckRelease(LPCWSTR path, LPCWSTR language);

  const std::u16string& GetBiosId() const { return biosId_; }
  const std::u16string& GetBuildDate() const { return buildDate_; }
  // Null until an identity record was read.
  const std::u16string* GetIdentityText() const { return identityText_ ? &*identityText_ : nullptr; }
  const std::u16string& GetLanguage() const { return language_; }
  // Null before a successful load; owned by the reader.
  CMFGroupList* GetGroupList() const { return groups_.get(); }
  DWORD GetVariablePackCount() const;
  LONG GetHideableCount();
  LONG GetLockableCount();

  // 1 when either feature record contributed a GUID, else 0.
  LONG HasGuidLists() const { return featurePairs_.empty() && features_.empty() ? 0 : 1; }
  // E_FAIL before a load or check; *result 1 when the compatibility feature is listed.
  HRESULT HasCompatibilityGuid(LONG* result) const;
  // E_FAIL before a load or check; *result -1 when the fan-control feature is listed.
  HRESULT HasThermalGuid(LONG* result) const;

  const std::vector<std::u16string>& GetExcludedCodes() const { return excludedCodes_; }
  const std::vector<CVariableName>& GetVariableNames() const { return variableNames_; }
  const std::vector<GUID>& GetFeaturePairList() const { return featurePairs_; }
  const std::vector<GUID>& GetFeatureList() const { return features_; }
  const CFormsDatabase& GetFormsDatabase() const { return *forms_; }

  // Diagnostic: writes the map file bytes to "RawMFdmp.TXT" while a load runs; else nothing.
  void DumpRawMapFile() const;

 private:
  // Load, or with !buildModel CheckRelease.
  HRESULT Read(LPCWSTR path, LPCWSTR language, bool buildModel);
  HRESULT ReadRecord(std::span<const std::uint8_t> record, bool& unknownFeature);
  HRESULT ReadIdentity(std::span<const std::uint8_t> record);
  HRESULT ReadExcludedQuestions(std::span<const std::uint8_t> record);
  HRESULT ReadVariableNames(std::span<const std::uint8_t> record);
  void ReadFeaturePairs(std::span<const std::uint8_t> record, bool& unknownFeature);
  void ReadFeatures(std::span<const std::uint8_t> record);
  HRESULT Walk(bool& unknownFeature);

  std::u16string path_;
  bool loaded_ = false;
  // Set by a successful load or check: the feature lists are the release's.
  bool featuresRead_ = false;
  std::u16string biosId_;
  std::u16string buildDate_;
  std::optional<std::u16string> identityText_;
  std::u16string language_ = u"eng";
  std::vector<std::u16string> excludedCodes_;
  std::vector<CVariableName> variableNames_;
  std::unique_ptr<CMFGroupList> groups_;
  // The map file, held only while Load walks it.
  const std::vector<std::uint8_t>* mapFile_ = nullptr;
  std::optional<std::vector<std::uint8_t>> exportCopy_;
  std::unique_ptr<CFormsDatabase> forms_;
  LONG hideableCount_ = -1;
  LONG lockableCount_ = -1;
  std::vector<GUID> featurePairs_;
  std::vector<GUID> features_;
};
