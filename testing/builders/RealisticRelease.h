#pragma once
// A release shaped like a real one, small enough to know by heart:
//
//   Main            Language (one-of, also offered in Boot: merged), Quiet Boot (checkbox)
//     Advanced      Hyper-Threading (greyed out by control byte 0x30),
//                   Fan Threshold (numeric; its suppress test reads Language's byte: dropped)
//       CPU         Turbo (checkbox, hidden by control byte 0x31)
//         Chipset   Memory Remap (also referred to from Advanced: placed under CPU)
//     Boot          Boot Order (ordered list of 3 out of HDD, CD, USB, Network),
//                   Debug Mode (excluded by its question code "DM")
//   Power           Wake on LAN (second data table, same package, no strings of its own)
//   Loop A <-> Loop B  refer only to each other: left out
//
// Map records: header (revision 2), identity, both feature records, an unknown
// record kind, excluded codes, variable names and the forms export.

#include <cstdint>
#include <string>
#include <vector>

#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/StringTokens.h"

namespace fixture {

struct RealisticRelease {
  static constexpr GUID kPackage = makeGuid("9E0C30BC-3F06-4BA6-8288-09179B855DBE");
  static constexpr GUID kSetupStore = makeGuid("A04A27F4-DF00-4D42-B552-39511302113D");
  static constexpr GUID kExtraStore = makeGuid("4599D26F-1A11-49B8-B91F-858745CFF824");
  static constexpr GUID kUnknownRecord = makeGuid("0D8039FF-49E8-4CC1-A9CB-9F8E8C8F1E1B");
  static constexpr std::uint16_t kLockControlByte = 0x30;
  static constexpr std::uint16_t kHideControlByte = 0x31;

  RealisticRelease();

  StringTokens strings;
  IfrBuilder mainForms;
  IfrBuilder extraForms;
  bool withVariableNames = true;
  bool withExcludedCodes = true;
  // The identity record's BIOS ID; a later release of the board names another.
  std::string biosId = "QRN.86A.0042.2007.0805";

  DataTableSpec mainTable() const;
  DataTableSpec extraTable() const;
  std::vector<std::uint8_t> formsExport() const;
  MapFileBuilder map() const;
  std::vector<std::uint8_t> bytes() const { return map().bytes(); }
};

}  // namespace fixture
