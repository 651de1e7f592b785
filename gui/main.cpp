// QRNSEGUI: the program's entry point; everything else lives in qrn_gui.

#include <QApplication>

#include "gui/app/AppServices.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/frame/MainWindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(qrn::gui::loadString(qrn::gui::IDS_REGISTRY_KEY));
  QApplication::setApplicationName(qrn::gui::loadString(qrn::gui::IDS_APP_NAME));
  qrn::gui::QtAppServices services(QApplication::applicationDirPath());
  qrn::gui::MainWindow window(services.services());
  window.show();
  return QApplication::exec();
}
