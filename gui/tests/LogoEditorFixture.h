#pragma once
// The boot-logo editor's tests: the real server's workspace made from the
// modules release, its logo module, and pictures written at test time.

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

#include "AppHarness.h"
#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {
class SplashDlg;
}

namespace gui_test {

class LogoEditorFixture : public AppFixture {
 public:
  static inline const QColor kPictureColour{30, 160, 60};

  // Runs a menu command as the user does: its menu opens first, refreshing the states.
  static void command(qrn::gui::SplashDlg& editor, int id);
  // The preview as drawn now.
  static QImage grab(qrn::gui::SplashDlg& editor);
  // Where the badge is in a grabbed preview: the pixels that are neither the
  // picture's colour nor black.
  static QRect badgeIn(const QImage& image);

 protected:
  void SetUp() override;
  void TearDown() override;

  // A picture of one colour in the test's picture folder: `format` "BMP" (1 bit
  // a pixel, so that the largest frame fits the module's user data), "BMP24"
  // (24 bits) or "JPEG".
  QString picture(const QString& name, int width, int height, const char* format = "BMP");
  // Runs the editor on the logo module; `script` drives it while it is shown.
  void runEditor(const std::function<void(qrn::gui::SplashDlg&)>& script);
  // Opens a picture through the editor's file dialog.
  void open(qrn::gui::SplashDlg& editor, const QString& path);
  LONG logoValue(HRESULT (IFlexLogoModule::*getter)(LONG*));
  bool displayBadge();

  CComPtr<IServer> server;
  CComPtr<IWorkspace> workspace;
  CComPtr<IFlexLogoModule> logo;
  QString pictureFolder;
};

}  // namespace gui_test
