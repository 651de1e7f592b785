#pragma once
// The About box (dialog 100): package version from the product key (1067),
// the server's version (1065), the module engine's version or "unavailable"
// (1127) and the support text (1129).

#include <QDialog>

#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 100;
  static constexpr int kPackageVersionId = 1067;
  static constexpr int kServerVersionId = 1065;
  static constexpr int kEngineVersionId = 1127;
  static constexpr int kSupportTextId = 1129;

  // A failed server version read raises ComError: the About command then shows
  // its error and closes the application. A failed engine version reads "unavailable".
  explicit AboutDialog(IServer* server, QWidget* parent = nullptr);
};

}  // namespace qrn::gui
