#pragma once
// "Customize BIOS Splash Screen" (dialog 212, menu 211): the builder picks
// the boot picture, sees it in the frame of the screen size it fits with the
// maker's badge placed on it, and writes both into the workspace's logo
// module. The preview is the whole client area; everything else is menus.

#include <QDialog>
#include <QString>
#include <map>
#include <memory>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

class CImageCodecManager;
class CImageVideoManager;
class QAction;
class QMenu;
class QMenuBar;

namespace qrn::gui {

class AppContext;
class SplashCustomDlg;
class SplashWnd;

class SplashDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 212;
  static constexpr int kMenuId = 211;
  static constexpr int ID_FILE_OPEN_GRAPHICS = 32825;
  static constexpr int ID_FILE_UPDATE_BIOS = 32838;
  static constexpr int ID_FILE_EXIT = 32839;
  static constexpr int ID_BADGE_DISPLAY = 32842;
  static constexpr int ID_BADGE_UPPER_LEFT = 32844;
  static constexpr int ID_BADGE_UPPER_RIGHT = 32845;
  static constexpr int ID_BADGE_LOWER_LEFT = 32846;
  static constexpr int ID_BADGE_LOWER_RIGHT = 32847;
  static constexpr int ID_BADGE_CUSTOM = 32848;
  // The Exit command's result before it closes with OK.
  static constexpr int kExitResult = 5;

  // Badge position codes.
  enum Code {
    kCodeUpperLeft = 50,
    kCodeUpperRight = 51,
    kCodeLowerLeft = 52,
    kCodeLowerRight = 53,
    kCodeCustom = 55
  };

  explicit SplashDlg(AppContext& app, QWidget* parent = nullptr);
  ~SplashDlg() override;

  // Every member back to its fresh value; the logo module is let go.
  void ResetState();
  // The dialog keeps a reference of its own.
  void SetLogoModule(IFlexLogoModule* module);

  QAction* action(int id) const;
  QMenuBar* menuBar() const { return menuBar_; }
  SplashWnd* preview() const { return preview_; }
  bool pictureLoaded() const { return pictureLoaded_; }
  bool badgeShown() const { return badgeShown_; }
  bool modified() const { return modified_; }
  const QString& picturePath() const { return picturePath_; }
  int pictureWidth() const { return pictureWidth_; }
  int pictureHeight() const { return pictureHeight_; }
  int positionCode() const { return code_; }

  // The commands.
  void openGraphicsFile();
  void updateBiosFile();
  void exitEditor();
  void toggleBadge();
  void placeBadgeInCorner(int code);
  void customBadgePosition();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildMenus();
  void refreshMenuStates();
  bool load();
  bool acceptPicture(CImageCodecManager& manager);
  void refuseTooLarge();
  void fitWindow();
  void repaintLastBadgeArea();
  void message(int stringId, unsigned style);

  AppContext& app_;
  QMenuBar* menuBar_;
  SplashWnd* preview_;
  std::map<int, QAction*> actions_;
  std::unique_ptr<CImageVideoManager> videoManager_;
  std::unique_ptr<SplashCustomDlg> customDialog_;
  CComPtr<IFlexLogoModule> logo_;
  bool pictureLoaded_ = false;
  bool badgeShown_ = false;
  bool modified_ = false;
  QString picturePath_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int code_ = kCodeUpperLeft;
  bool windowFitted_ = false;
};

}  // namespace qrn::gui
