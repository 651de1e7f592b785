#pragma once
// Record kinds of the build map file and the feature GUID tables.

#include <array>

#include "platform/Guid.h"

namespace map_record {
constexpr GUID kHeaderA = makeGuid("22C29A5A-6951-4173-99C2-E583333C3538");
constexpr GUID kHeaderB = makeGuid("775F0955-ABD8-478B-90DD-BA74207B6BB1");
constexpr GUID kIdentity = makeGuid("5B62D397-1394-4242-A30D-046B3EA8C719");
constexpr GUID kFormsExport = makeGuid("11193550-9CF9-43F4-8D98-5FE57A62DF75");
constexpr GUID kExcludedQuestions = makeGuid("0CF3C7E3-941A-4F4A-A382-806EF7FAE177");
constexpr GUID kVariableNames = makeGuid("3FB438B3-5A3D-44BE-BD7C-B22C3518992D");
constexpr GUID kFeaturePairs = makeGuid("622D3A72-ABF1-4D81-900D-29E645140CDB");
constexpr GUID kFeatures = makeGuid("864A2702-A95D-487D-8015-F638CE897608");

constexpr GUID kCompatibilityFeature = makeGuid("63B5A056-5F45-4B6B-BA70-386D41FA630D");
constexpr GUID kFanControlFeature = makeGuid("6614C966-375E-499E-8357-B5F9E31F6373");
constexpr std::array<GUID, 5> kKnownFeatures = {
    kCompatibilityFeature, makeGuid("68641CCE-D7CD-4DB7-80FB-C02CCC6CA75E"),
    makeGuid("2A210870-CEF6-4D29-84EE-5C4CBB248BEA"), kFanControlFeature,
    makeGuid("49F44EC4-2CEB-4B95-ACBD-C245D7225FCF")};
constexpr std::array<GUID, 3> kKnownQualifiers = {makeGuid("DE331F4E-154D-4860-9EBB-3F596F9639E1"),
                                                  makeGuid("6E53467A-55EA-4986-9215-D07511CBFEA0"),
                                                  makeGuid("AF24596C-9AC5-4F3E-9CF9-D6B898C2BA22")};

constexpr std::size_t kHeadSize = 20;
constexpr std::size_t kAlignment = 16;
}  // namespace map_record
