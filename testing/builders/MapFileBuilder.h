#pragma once
// Writes a build map file one record at a time: each record is its GUID, its
// size and its body, padded to the next multiple of 16. Record offsets are
// kept so that tests can cut the file at every record boundary.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Guid.h"

namespace fixture {

inline constexpr GUID kHeaderRecord = makeGuid("22C29A5A-6951-4173-99C2-E583333C3538");
inline constexpr GUID kHeaderRecordB = makeGuid("775F0955-ABD8-478B-90DD-BA74207B6BB1");
inline constexpr GUID kIdentityRecord = makeGuid("5B62D397-1394-4242-A30D-046B3EA8C719");
inline constexpr GUID kFormsExportRecord = makeGuid("11193550-9CF9-43F4-8D98-5FE57A62DF75");
inline constexpr GUID kExcludedRecord = makeGuid("0CF3C7E3-941A-4F4A-A382-806EF7FAE177");
inline constexpr GUID kVariableNamesRecord = makeGuid("3FB438B3-5A3D-44BE-BD7C-B22C3518992D");
inline constexpr GUID kFeaturePairsRecord = makeGuid("622D3A72-ABF1-4D81-900D-29E645140CDB");
inline constexpr GUID kFeaturesRecord = makeGuid("864A2702-A95D-487D-8015-F638CE897608");

inline constexpr GUID kCompatibilityFeature = makeGuid("63B5A056-5F45-4B6B-BA70-386D41FA630D");
inline constexpr GUID kFanControlFeature = makeGuid("6614C966-375E-499E-8357-B5F9E31F6373");
inline constexpr GUID kOtherKnownFeature = makeGuid("68641CCE-D7CD-4DB7-80FB-C02CCC6CA75E");
inline constexpr GUID kKnownQualifier = makeGuid("DE331F4E-154D-4860-9EBB-3F596F9639E1");

struct VariableNameSpec {
  GUID guid{};
  std::u16string name;
};

class MapFileBuilder {
 public:
  // A header of 32 bytes carrying the format revision.
  MapFileBuilder& header(std::uint32_t revision, const GUID& kind = kHeaderRecord);
  // A header of 28 bytes, without a revision.
  MapFileBuilder& shortHeader(const GUID& kind = kHeaderRecord);
  MapFileBuilder& identity(const std::string& biosId, std::array<std::uint8_t, 4> bcdDate,
                           const std::string& text = "");
  MapFileBuilder& formsExport(const std::vector<std::uint8_t>& hiiExport);
  // Codes of two characters each; count overrides the count field.
  MapFileBuilder& excludedQuestions(const std::vector<std::u16string>& codes,
                                    std::optional<std::uint32_t> count = {});
  MapFileBuilder& variableNames(const std::vector<VariableNameSpec>& names);
  MapFileBuilder& featurePairs(const std::vector<std::pair<GUID, GUID>>& pairs);
  MapFileBuilder& features(const std::vector<GUID>& guids);
  // Any record; sizeField overrides the size written in its head.
  MapFileBuilder& record(const GUID& guid, const std::vector<std::uint8_t>& body,
                         std::optional<std::uint32_t> sizeField = {});
  // Bytes appended as they are, after the last record.
  MapFileBuilder& raw(const std::vector<std::uint8_t>& bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Where each record starts, in file order.
  const std::vector<std::size_t>& recordOffsets() const { return offsets_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> offsets_;
};

}  // namespace fixture
