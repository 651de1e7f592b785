// QRNSEGUI: the program's entry point; everything else lives in qrn_gui.

#include <QApplication>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(qrn::gui::loadString(qrn::gui::IDS_REGISTRY_KEY));
  QApplication::setApplicationName(qrn::gui::loadString(qrn::gui::IDS_APP_NAME));
  return 0;
}
