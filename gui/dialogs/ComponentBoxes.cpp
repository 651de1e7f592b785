/*
 * Creates the boxes, lays them out in a group and pairs each with a server getter. Nothing here
 * asks the server: bits() hands out pointers to the getters, and the caller runs those it needs
 * through serverMask.
 */
#include "gui/dialogs/ComponentBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

namespace qrn::gui {
namespace {

QCheckBox* box(int id, const QString& text) {
  auto* check = new QCheckBox(text);
  check->setObjectName(QString::number(id));
  return check;
}

}  // namespace

ComponentBoxes::ComponentBoxes(const QString& title)
    : group(new QGroupBox(title)),
      setup(box(kSetupId, QStringLiteral("BIOS Settings"))),
      smbios(box(kSmbiosId, QStringLiteral("SMBIOS"))),
      fanControl(box(kFanControlId, QStringLiteral("Tavix® Zephrane"))),
      bom(box(kBomId, QStringLiteral("BOM"))),
      splash(box(kSplashId, QStringLiteral("Splash"))),
      modules(box(kModulesId, QStringLiteral("Flex Modules"))) {
  // Adding a box to the group's layout makes the group its parent, so the group deletes the boxes;
  // the group itself has no parent until a caller's layout takes it.
  auto* grid = new QGridLayout(group);
  grid->addWidget(setup, 0, 0);
  grid->addWidget(smbios, 1, 0);
  grid->addWidget(fanControl, 0, 1);
  grid->addWidget(modules, 1, 1);
  grid->addWidget(bom, 2, 0);
  grid->addWidget(splash, 2, 1);
}

std::array<std::pair<QCheckBox*, ServerMaskProperty>, 6> ComponentBoxes::bits() const {
  return {{{bom, &IServer::get_SUB_SYS_MASK_BOM},
           {setup, &IServer::get_SUB_SYS_MASK_CMOS},
           {fanControl, &IServer::get_SUB_SYS_MASK_ENVCTL},
           {smbios, &IServer::get_SUB_SYS_MASK_SMBIOS},
           {splash, &IServer::get_SUB_SYS_MASK_SPLASH},
           {modules, &IServer::get_SUB_SYS_MASK_FLEX}}};
}

}  // namespace qrn::gui
