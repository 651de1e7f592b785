// QRNSEGUI: the program's entry point; everything else lives in qrn_gui.

#include <QApplication>
#include <QStringList>
#include <optional>

#include "gui/app/QrnApp.h"
#include "gui/app/QtAppServices.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/ComRuntime.h"

int main(int argc, char** argv) {
  using namespace qrn::gui;
  QApplication application(argc, argv);
  QApplication::setOrganizationName(loadString(IDS_REGISTRY_KEY));
  QApplication::setApplicationName(loadString(IDS_APP_NAME));
  QtAppServices services(QApplication::applicationDirPath());
  const QString fileToOpen = QApplication::arguments().value(1);

  // The guard runs first, so a second copy builds nothing before it hands over or refuses.
  SingleInstance guard;
  if (const std::optional<int> exitCode = startOrEnd(guard, fileToOpen, services.services().prompter))
    return *exitCode;

  if (FAILED(CoInitialize(nullptr))) return 1;
  int result = 1;
  {
    QrnApp app(services.services(), QApplication::applicationDirPath());
    app.listenTo(guard);
    if (app.initInstance(fileToOpen)) {
      result = QApplication::exec();
      if (app.startupFailed()) result = 1;
    }
    app.exitInstance();
  }
  CoUninitialize();
  return result;
}
