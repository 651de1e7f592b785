#pragma once
// The six component check boxes that the create dialog and the add/remove
// dialog share: one group box, the boxes named by their control ids and laid
// out in the same grid, each with the server's mask property of its bit.

#include <QString>
#include <array>
#include <utility>

#include "gui/common/ServerMask.h"

class QCheckBox;
class QGroupBox;

namespace qrn::gui {

struct ComponentBoxes {
  static constexpr int kSetupId = 1024;
  static constexpr int kSmbiosId = 1025;
  static constexpr int kFanControlId = 1026;
  static constexpr int kSplashId = 1027;
  static constexpr int kBomId = 1028;
  static constexpr int kModulesId = 1117;

  // The group box titled `title`, for the caller's layout to take.
  explicit ComponentBoxes(const QString& title);

  // Each box with its mask property, in the order the mask is built.
  std::array<std::pair<QCheckBox*, ServerMaskProperty>, 6> bits() const;

  QGroupBox* group = nullptr;
  QCheckBox* setup = nullptr;
  QCheckBox* smbios = nullptr;
  QCheckBox* fanControl = nullptr;
  QCheckBox* bom = nullptr;
  QCheckBox* splash = nullptr;
  QCheckBox* modules = nullptr;
};

}  // namespace qrn::gui
