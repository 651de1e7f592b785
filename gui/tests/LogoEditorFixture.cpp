/*
 * Drives the boot-logo editor against a real logo module. SetUp creates a workspace from a release
 * with modules and walks its optional modules for the logo; a test can then write one-colour
 * pictures, run the editor with a script, and read the result from the module or from the drawn
 * preview. The single picture colour is what lets badgeIn tell the badge from its surroundings.
 */
#include "LogoEditorFixture.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include "gui/common/ComHelpers.h"
#include "gui/logo/LogoEditor.h"
#include "gui/logo/SplashDlg.h"
#include "gui/logo/SplashWnd.h"
#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/imaging/JpegTestSupport.h"

namespace gui_test {

using qrn::gui::SplashDlg;

void LogoEditorFixture::SetUp() {
  AppFixture::SetUp();
  makeApp();
  pictureFolder = qstr(folder() / "pictures");
  QDir().mkpath(pictureFolder);
  ASSERT_TRUE(SUCCEEDED(server.CoCreateInstance(CLSID_Server)));
  const QString releaseFile = release(Release::ModulesWithLogo);
  ASSERT_TRUE(SUCCEEDED(server->NewWorkspace(SUB_SYS_MASK_FLEX, qrn::gui::toBstr(releaseFile), &workspace)));
  CComPtr<IFlex> flex;
  ASSERT_TRUE(SUCCEEDED(workspace->get_Flex(&flex)) && flex);
  CComPtr<IFlexModuleList> list;
  ASSERT_TRUE(SUCCEEDED(flex->get_OptionalModuleList(&list)) && list);
  CComPtr<IFlexModule> module;
  // GetNext runs once more after the logo is found, before the condition ends the loop. Releasing
  // module at the end of each pass empties it, so its address can be passed again without losing a
  // reference.
  for (list->GetFirst(&module); module && !logo; list->GetNext(&module)) {
    MODULE_TYPE type{};
    if (SUCCEEDED(module->get_Type(&type)) && type == QRN_MOD_TYPE_LOGO) {
      CComQIPtr<IFlexLogoModule> asLogo(module.p);
      logo = asLogo.p;
    }
    module.Release();
  }
  ASSERT_TRUE(logo) << "the modules release has no logo module";
}

// The logo reference goes before its workspace is closed. The checks cover a SetUp that stopped
// early, when server or workspace may still be null.
void LogoEditorFixture::TearDown() {
  logo.Release();
  if (server && workspace) server->CloseWorkspace(workspace);
  workspace.Release();
  server.Release();
  prompter.verifyAllAsked();
  AppFixture::TearDown();
}

QString LogoEditorFixture::picture(const QString& name, int width, int height, const char* format) {
  const QString path = pictureFolder + '/' + name;
  if (qstrcmp(format, "JPEG") == 0) {
    // Our own encoder: Qt's JPEG plugin would bring in a second JPEG library.
    jpegtest::Picture rgb{width, height, 3, {}};
    for (int i = 0; i < width * height; ++i)
      rgb.pixels.insert(rgb.pixels.end(), {static_cast<std::uint8_t>(kPictureColour.red()),
                                           static_cast<std::uint8_t>(kPictureColour.green()),
                                           static_cast<std::uint8_t>(kPictureColour.blue())});
    EXPECT_TRUE(
        jpegtest::writeFile(path.toStdString(), jpegtest::encode(rgb, CImageJpegCodecProcessor::modeMedium)))
        << path.toStdString();
    return path;
  }
  const bool oneBit = qstrcmp(format, "BMP") == 0;
  QImage image(width, height, oneBit ? QImage::Format_Mono : QImage::Format_RGB32);
  if (oneBit) {
    // Index 0 of the palette is the picture colour, so fill(0) paints the whole image in it.
    image.setColorTable({kPictureColour.rgb(), qRgb(255, 255, 255)});
    image.fill(0);
  } else {
    image.fill(kPictureColour);
  }
  EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
  return path;
}

// The script is queued before the editor starts and is captured by reference, so it must have run
// before this returns, which verifyAllRun checks.
void LogoEditorFixture::runEditor(const std::function<void(SplashDlg&)>& script) {
  dialogs.expectDialog(QStringLiteral("qrn::gui::SplashDlg"), [&script](QDialog& dialog) {
    script(static_cast<SplashDlg&>(dialog));
    return dialog.result();
  });
  qrn::gui::runLogoEditor(*app, logo, nullptr);
  dialogs.verifyAllRun();
}

void LogoEditorFixture::command(SplashDlg& editor, int id) {
  for (QMenu* menu : editor.menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
  QAction* action = editor.action(id);
  ASSERT_TRUE(action) << id;
  EXPECT_TRUE(action->isEnabled()) << id;
  action->trigger();
}

void LogoEditorFixture::open(SplashDlg& editor, const QString& path) {
  prompter.expectOpenFile(path);
  command(editor, SplashDlg::ID_FILE_OPEN_GRAPHICS);
}

// RGB32 pixels read back with full alpha, so badgeIn can compare them directly with opaque QRgb
// values.
QImage LogoEditorFixture::grab(SplashDlg& editor) {
  return editor.preview()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect LogoEditorFixture::badgeIn(const QImage& image) {
  QRect found;
  const QRgb picture = kPictureColour.rgb(), black = qRgb(0, 0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Joining one-pixel rectangles grows a bounding box: pixels (10, 5) and (14, 8) give x 10, y
      // 5, width 5, height 4. With no such pixel the result is a null rectangle.
      if (pixel != picture && pixel != black) found |= QRect(x, y, 1, 1);
    }
  return found;
}

LONG LogoEditorFixture::logoValue(HRESULT (IFlexLogoModule::*getter)(LONG*)) {
  LONG value = -1;
  EXPECT_EQ(((*logo).*getter)(&value), S_OK);
  return value;
}

bool LogoEditorFixture::displayBadge() {
  VARIANT_BOOL shown = VARIANT_FALSE;
  EXPECT_EQ(logo->get_DisplayBadge(&shown), S_OK);
  // VARIANT_TRUE is -1, not 1, so the comparison is with VARIANT_FALSE.
  return shown != VARIANT_FALSE;
}

}  // namespace gui_test
