#pragma once
// Writes flash images of the module engine's format from a short
// description: header, fixed firmware, module table, variable table, then
// each module's payload and user data. Offsets, sizes and the CRC are
// computed; the Breaks say how to spoil the result on purpose.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Guid.h"

namespace fixture {

struct FlashModuleSpec {
  GUID handle{};
  std::uint32_t kind = 3;  // 0 logo, 1 language, 2 badge, other ordinary
  bool defaultSelected = false;
  // The stored selection; unset stores the default.
  std::optional<bool> selected;
  bool locked = false;
  bool userUpdateable = true;
  bool payloadLeftOut = false;
  std::vector<GUID> required;
  std::uint32_t payloadSize = 0;
  std::uint32_t userMax = 0;
  std::vector<std::uint8_t> userData;
  std::int32_t badgeX = 0;
  std::int32_t badgeY = 0;
  bool badgeShown = false;
  std::u16string shortDescription;
  std::u16string longDescription;

  bool storedSelected() const { return selected.value_or(defaultSelected); }
};

struct FlashVariableSpec {
  GUID vendor{};
  std::u16string name;
  std::uint32_t maxSize = 0;
  std::vector<std::uint8_t> contents;
};

struct FlashImageSpec {
  std::string identity = "QRN-TEST-BOARD 1.00";
  std::uint32_t capacity = 1u << 20;
  std::uint32_t fixedSize = 0x10000;
  bool moduleImage = true;
  bool variableStore = true;
  std::vector<FlashModuleSpec> modules;
  std::vector<FlashVariableSpec> variables;
  // Part chain: 0xFF marks the last part; otherwise nextPart names the next one.
  std::uint8_t lastPart = 0xFF;
  std::string nextPart;

  struct Breaks {
    bool badCrc = false;
    bool badMagic = false;
    std::optional<std::uint32_t> version;
    // Header fields written as given instead of as computed.
    std::optional<std::uint32_t> flags, moduleCount, moduleTable, variableCount, variableTable, totalSize;
    // Keep only the first bytes (after the CRC was computed).
    std::optional<std::size_t> truncateTo;
  } breaks;
};

// The image bytes.
std::vector<std::uint8_t> buildFlashImage(const FlashImageSpec& spec);

// The byte of a payload or of the fixed firmware at `offset`: a pattern that
// differs between modules, so a test sees which payload landed where.
std::uint8_t flashFillByte(const GUID& owner, std::size_t offset);

}  // namespace fixture
