/*
 * Edits the boot logo of one module: a graphics file is decoded into the preview, a badge is
 * placed over it, and updateBiosFile passes the result to the module. A new session calls
 * ResetState, which drops the module, and then SetLogoModule. openGraphicsFile goes through load
 * and acceptPicture, which fit the window to the picture's size class; the badge handlers then
 * show, hide or move the badge. pictureLoaded_, badgeShown_, modified_ and code_ carry the state
 * between handlers, and refreshMenuStates turns them into enabled and checked entries whenever a
 * menu opens.
 */
#include "gui/logo/SplashDlg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ApplicationIcon.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/logo/PrompterImageChooser.h"
#include "gui/logo/SplashCustomDlg.h"
#include "gui/logo/SplashWnd.h"
#include "imaging/codecs/ImageCodecManager.h"
#include "imaging/codecs/ImageDibCodecProcessor.h"
#include "imaging/codecs/ImageJpegCodecProcessor.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/ImageVideoManager.h"
#include "server/typelib/ServerErrors.h"

namespace qrn::gui {

namespace {

// Box styles the shared table does not name.
constexpr unsigned kMbSetForeground = 0x10000;
constexpr unsigned kMbTopmost = 0x40000;

// The largest frame the firmware shows.
constexpr LONG kLargestWidth = 1024, kLargestHeight = 768;

const QString& generalLoadMessage() {
  static const QString text =
      QStringLiteral("Unexpected error while loading the file.  Image format may be unsupported.");
  return text;
}

// Chooses the message for a failed SetImage call; codes not listed here are reported as an
// internal error.
int failureMessageOf(HRESULT hr) {
  switch (hr) {
    case E_UNEXPECTED:
      return IDS_IMAGE_INVALID_SAVE;
    case QRN_E_LOGO_IMAGE_TOO_LARGE:
      return IDS_IMAGE_TOO_BIG;
    case QRN_E_BAD_LOGO_IMAGE:
      return IDS_INVALID_IMAGE_FORMAT;
    default:
      return IDS_INTERNAL_ERROR;
  }
}

}  // namespace

SplashDlg::SplashDlg(AppContext& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      menuBar_(new QMenuBar(this)),
      preview_(new SplashWnd(this)),
      videoManager_(std::make_unique<CImageVideoManager>()) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(tr("Customize BIOS Splash Screen"));
  // A window of its own (it has no parent), so it does not take the main window's icon.
  setWindowIcon(applicationIcon());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar_);
  layout->addWidget(preview_, 0, Qt::AlignLeft | Qt::AlignTop);
  // The menu bar hands the keyboard back to the widget that had it; without one
  // it keeps it, and Escape would never reach the dialog again.
  preview_->setFocusPolicy(Qt::StrongFocus);
  // The window always takes the size its content asks for, so giving the preview another fixed
  // size in fitWindow resizes the whole dialog.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  buildMenus();

  const QSize start = SplashWnd::frameSizeOf(SplashWnd::kClassSmall);
  preview_->setFixedSize(start);
  preview_->SetFrameRect(0, 0, start.width(), start.height());
}

SplashDlg::~SplashDlg() = default;

void SplashDlg::paintEvent(QPaintEvent*) {
  // The background is black; the menus keep their own colours.
  QPainter(this).fillRect(rect(), Qt::black);
}

void SplashDlg::buildMenus() {
  // Files each action in actions_ under its command id, which is also its object name.
  // refreshMenuStates dereferences these entries without a check, so every id it uses has to be
  // added here before its first call.
  const auto add = [this](QMenu* menu, int id, const QString& text, bool checkable, auto handler) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, handler);
    actions_[id] = action;
  };
  QMenu* file = menuBar_->addMenu(tr("&File"));
  add(file, ID_FILE_OPEN_GRAPHICS, tr("&Open Graphics File..."), false, [this] { openGraphicsFile(); });
  add(file, ID_FILE_UPDATE_BIOS, tr("&Update BIOS File"), false, [this] { updateBiosFile(); });
  file->addSeparator();
  add(file, ID_FILE_EXIT, tr("E&xit"), false, [this] { exitEditor(); });

  QMenu* badge = menuBar_->addMenu(tr("&Badge"));
  add(badge, ID_BADGE_DISPLAY, tr("&Display Badge"), true, [this] { toggleBadge(); });
  QMenu* location = badge->addMenu(tr("&Edit Badge Location"));
  add(location, ID_BADGE_UPPER_LEFT, tr("Upper &Left"), true, [this] { placeBadgeInCorner(kCodeUpperLeft); });
  add(location, ID_BADGE_UPPER_RIGHT, tr("Upper &Right"), true,
      [this] { placeBadgeInCorner(kCodeUpperRight); });
  add(location, ID_BADGE_LOWER_LEFT, tr("Lower L&eft"), true, [this] { placeBadgeInCorner(kCodeLowerLeft); });
  add(location, ID_BADGE_LOWER_RIGHT, tr("Lower R&ight"), true,
      [this] { placeBadgeInCorner(kCodeLowerRight); });
  add(location, ID_BADGE_CUSTOM, tr("&Custom..."), true, [this] { customBadgePosition(); });

  // The states follow the editor's as each menu opens.
  for (QMenu* menu : {file, badge, location})
    connect(menu, &QMenu::aboutToShow, this, [this] { refreshMenuStates(); });
  refreshMenuStates();
}

void SplashDlg::refreshMenuStates() {
  // Updating needs a picture and a change since the last update. The location entries below also
  // need the badge to be shown, and the one matching code_ carries the check mark.
  actions_[ID_FILE_UPDATE_BIOS]->setEnabled(pictureLoaded_ && modified_);
  actions_[ID_BADGE_DISPLAY]->setEnabled(pictureLoaded_);
  // Qt flips a checkable action by itself when it is clicked; setting the mark from the state here
  // brings the two back in line at the next opening.
  actions_[ID_BADGE_DISPLAY]->setChecked(badgeShown_);
  const std::pair<int, int> corners[] = {{ID_BADGE_UPPER_LEFT, kCodeUpperLeft},
                                         {ID_BADGE_UPPER_RIGHT, kCodeUpperRight},
                                         {ID_BADGE_LOWER_LEFT, kCodeLowerLeft},
                                         {ID_BADGE_LOWER_RIGHT, kCodeLowerRight},
                                         {ID_BADGE_CUSTOM, kCodeCustom}};
  for (const auto& [id, code] : corners) {
    actions_[id]->setEnabled(pictureLoaded_ && badgeShown_);
    actions_[id]->setChecked(code_ == code);
  }
}

QAction* SplashDlg::action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

// Returns the editor's own state to that of a new session, with no picture and the badge in the
// upper left. It also releases the module, so SetLogoModule has to come after it. The preview is
// not touched.
void SplashDlg::ResetState() {
  logo_.Release();
  pictureLoaded_ = false;
  badgeShown_ = false;
  modified_ = false;
  picturePath_.clear();
  pictureWidth_ = pictureHeight_ = 0;
  code_ = kCodeUpperLeft;
  windowFitted_ = false;
  customDialog_.reset();
}

void SplashDlg::SetLogoModule(IFlexLogoModule* module) { logo_ = module; }

void SplashDlg::message(int stringId, unsigned style) {
  app_.services().prompter.messageBox(this, loadString(stringId), style);
}

void SplashDlg::repaintLastBadgeArea() { preview_->update(preview_->GetLastBadgeArea()); }

void SplashDlg::openGraphicsFile() {
  const bool wasLoaded = pictureLoaded_;
  if (!load()) {
    // After a failed or cancelled load the earlier picture still counts as loaded; only the
    // fitting is marked as due, so the next accepted picture sizes the window again.
    windowFitted_ = false;
    update();
    return;
  }
  update();
  if (wasLoaded) {
    preview_->update();
    // A new picture can bring another frame size, which moves the corners, so a badge in a corner
    // is placed again. A custom position stays as entered.
    if (badgeShown_ && code_ >= kCodeUpperLeft && code_ <= kCodeLowerRight) placeBadgeInCorner(code_);
  }
  pictureLoaded_ = true;
  modified_ = true;
  // load has just fitted the window; clearing the flag makes the next picture fit it anew.
  windowFitted_ = false;
}

// Runs one pass of choosing and decoding. The codecs, the size limit and the chooser must be set
// before Process, and the folder object must live across it so that the library works on the
// application's JPEG folder.
bool SplashDlg::load() {
  CImageCodecManager manager;
  manager.RegisterCodec(RUNTIME_CLASS(CImageDibCodecProcessor));
  manager.RegisterCodec(RUNTIME_CLASS(CImageJpegCodecProcessor));
  manager.SetPath({});
  // Refused from its header, before a picture of any size is decoded.
  manager.SetLargestPicture(kLargestWidth, kLargestHeight);
  PrompterImageChooser chooser(app_.services().prompter, this);
  manager.SetFileChooser(&chooser);
  ScopedJpegFolder folder(app_.settings().jpegDefaultDir);

  const int result = manager.Process();
  // Cancelling the file choice is no error and shows no message.
  if (result == CImageCodecProcessor::resultCancelled) return false;
  // A picture over the limit gets the size message here and then the general one below.
  // acceptPicture's own size refusal leads to the same pair.
  if (result != CImageCodecProcessor::resultDone &&
      manager.GetStatus() == CImageCodecProcessor::statusTooLarge)
    refuseTooLarge();
  if (result != CImageCodecProcessor::resultDone || !acceptPicture(manager)) {
    app_.services().prompter.messageBox(this, generalLoadMessage(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  picturePath_ = QString::fromStdU16String(manager.GetPath());
  return true;
}

// Takes the decoded picture from the manager and gives it to the preview. An output that is no
// image buffer, or one without any area, is refused before the editor's size fields or the preview
// change.
bool SplashDlg::acceptPicture(CImageCodecManager& manager) {
  // Only the first picture counts; a file holding more is shown by its first.
  std::unique_ptr<CObject> output(manager.DetachOutput(0));
  auto* buffer = dynamic_cast<CImageBuffer*>(output.get());
  if (!buffer || buffer->GetWidth() <= 0 || buffer->GetHeight() <= 0) return false;
  const int width = buffer->GetWidth(), height = buffer->GetHeight();
  // Checks the decoded size as well as the header: 1024x768 passes, while 1025x768 or 1024x769 is
  // refused.
  if (width > kLargestWidth || height > kLargestHeight) {
    refuseTooLarge();
    return false;
  }
  pictureWidth_ = width;
  pictureHeight_ = height;
  preview_->SetPictureSize(width, height);
  // Ownership moves from the CObject pointer to one of the buffer's own type. Without the release,
  // both pointers would delete the same object.
  output.release();
  preview_->SetPicture(std::unique_ptr<CImageBuffer>(buffer));
  if (!windowFitted_) fitWindow();
  preview_->update();
  return true;
}

void SplashDlg::refuseTooLarge() {
  message(IDS_GRAPHICS_TOO_LARGE, MB_OK | MB_ICONWARNING | kMbTopmost | kMbSetForeground);
}

void SplashDlg::fitWindow() {
  // The client area is exactly the frame (no border), so the position drawn
  // is the position the firmware uses.
  const int sizeClass = SplashWnd::sizeClassOf(pictureWidth_, pictureHeight_);
  preview_->SetSizeClass(sizeClass);
  const QSize frame = SplashWnd::frameSizeOf(sizeClass);
  preview_->setFixedSize(frame);
  preview_->SetFrameRect(0, 0, frame.width(), frame.height());
  // The layout has to take in the preview's new fixed size before adjustSize computes the window's
  // size from it.
  layout()->activate();
  adjustSize();
  preview_->show();
  windowFitted_ = true;
}

void SplashDlg::toggleBadge() {
  badgeShown_ = !badgeShown_;
  if (badgeShown_) {
    preview_->ShowBadge(true);
  } else {
    preview_->ShowBadge(false);
    // The badge's pixels are still on the screen, so the area it last covered is repainted from
    // the picture.
    repaintLastBadgeArea();
    update();
  }
  modified_ = true;
}

// Also shows the badge, and marks the logo as changed even when the corner is the same as before.
// The old badge area is queued for repainting before the placement changes, so no copy of the
// badge stays behind.
void SplashDlg::placeBadgeInCorner(int code) {
  repaintLastBadgeArea();
  update();
  // Placement indices start at 0 for the upper left, so the corner codes must stay consecutive and
  // in the order of the preview's indices.
  const int index = code - kCodeUpperLeft;
  const QRect client = code == kCodeUpperLeft ? preview_->GetLastBadgeArea() : preview_->rect();
  preview_->SetPlacement(index, client.left(), client.top(), client.left() + client.width(),
                         client.top() + client.height(), 0, 0);
  preview_->ShowBadge(true);
  code_ = code;
  modified_ = true;
}

void SplashDlg::customBadgePosition() {
  repaintLastBadgeArea();
  // The custom choice and the change are recorded before the dialog runs, so they hold even if it
  // is cancelled; the badge then keeps its current placement.
  code_ = kCodeCustom;
  customDialog_.reset();
  customDialog_ = std::make_unique<SplashCustomDlg>(app_.services().prompter, this);
  modified_ = true;
  preview_->ShowBadge(true);
  // The dialog hands this rectangle back to SetPlacement on OK. The edits start from the badge's
  // current position.
  customDialog_->setTarget(preview_, SplashWnd::kCustom, preview_->GetLastBadgeArea());
  const QPoint position = preview_->GetBadgePosition();
  customDialog_->setPosition(position.x(), position.y());
  if (app_.services().dialogs.run(*customDialog_) == -1)
    app_.services().prompter.messageBox(this, QStringLiteral("Error creating dialog"), MB_OK);
  preview_->update();
  update();
}

void SplashDlg::updateBiosFile() {
  modified_ = false;
  try {
    // Thrown outside the inner try, so a missing module is not translated by failureMessageOf.
    if (!logo_) throw ComError(E_POINTER);
    try {
      check(logo_->SetImage(toBstr(picturePath_), pictureWidth_, pictureHeight_));
    } catch (const ComError& error) {
      message(failureMessageOf(error.code()), MB_OK | MB_ICONERROR);
      // If the module refuses the image, none of the badge settings are written.
      return;
    }
    logo_->put_DisplayBadge(badgeShown_ ? VARIANT_TRUE : VARIANT_FALSE);
    // The maxima are the frame of the picture's size class, the same one the preview uses, so the
    // module can relate the badge position to it.
    const QSize maxima = SplashWnd::frameSizeOf(SplashWnd::sizeClassOf(pictureWidth_, pictureHeight_));
    logo_->put_BadgeLocXMax(maxima.width());
    logo_->put_BadgeLocYMax(maxima.height());
    // A hidden badge leaves the module's stored position as it was.
    if (badgeShown_) {
      const QPoint position = preview_->GetBadgePosition();
      logo_->put_BadgeLocX(position.x());
      logo_->put_BadgeLocY(position.y());
    }
  } catch (const std::exception&) {
    message(IDS_IMAGE_INVALID_SAVE, MB_OK | MB_ICONERROR);
  }
}

void SplashDlg::exitEditor() {
  try {
    if (modified_) {
      setResult(kExitResult);
      // The window is hidden before the question appears, so the box gets no parent. Yes updates
      // the module first; either answer then closes the editor.
      hide();
      const int answer = app_.services().prompter.messageBox(nullptr, loadString(IDS_SAVE_SPLASH_CHANGES),
                                                             MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL,
                                                             loadString(IDS_APP_NAME));
      if (answer == IDYES) updateBiosFile();
    }
    accept();
  } catch (const std::exception&) {
    // An exception on the way out must not escape into Qt's event handling, so it is passed to the
    // application and the dialog ends as rejected.
    app_.closeAfterError(this);
    reject();
  }
}

}  // namespace qrn::gui
