#pragma once
// "Options" (dialog 196) of the Generate Media sheet: the common prefix of
// the INI, log and report names, the release's flash image, the flash utility
// and the batch file's command bits. It initialises on its first show; the
// files page reads it only when it has been shown.

#include <QString>
#include <QWidget>

#include "platform/Types.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qrn::gui {

class AppContext;

class GenerateFloppyOptionsPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 196;
  static constexpr int kPrefixId = 1111;
  static constexpr int kBiosFileId = 1099;
  static constexpr int kBiosPathId = 1030;
  static constexpr int kBiosBrowseId = 1101;
  static constexpr int kLoggingId = 1106;
  static constexpr int kReportId = 1107;
  static constexpr int kCopyUtilityId = 1114;
  static constexpr int kMaxPrefix = 8;
  static constexpr LONG kCommandLog = 1;
  static constexpr LONG kCommandReport = 2;
  // A .bio smaller than this is no flash image.
  static constexpr qint64 kMinBiosBytes = 60000;

  explicit GenerateFloppyOptionsPage(AppContext& app, QWidget* parent = nullptr);

  bool pageShown() const { return pageShown_; }
  void clearPageShown() { pageShown_ = false; }

  QString commonPrefix() const;
  bool copyBiosFile() const;
  const QString& biosFilePath() const { return biosFilePath_; }
  const QString& biosFileName() const { return biosFileName_; }
  bool copyFlashUtility() const;
  const QString& flashUtilityPath() const { return flashUtilityPath_; }
  const QString& flashUtilityName() const { return flashUtilityName_; }
  LONG commandMask() const { return commandMask_; }

  // The prefix check of focus loss: false after its message, with the edit
  // reset to "qUarnex", this page made current and the edit's text selected.
  bool checkPrefix();
  // The message id for a prefix (0 when it is valid).
  static int prefixProblem(const QString& prefix);

  void onInitDialog();
  void browseBiosFile();
  // After the media run refused a name: this page made current with the
  // prefix edit (or else the BIOS file field) focused and its text selected.
  void focusRefusedName(bool prefix);

  // The release's modules question of the active workspace (225 when it fails).
  static bool isFlexAvailable(AppContext& app, QWidget* owner);

 signals:
  // The sheet makes this page its current one.
  void activateRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  void onBiosFileClicked();
  void updateCommandMask();
  void onCopyUtilityClicked();
  void takeBiosFileFromField();
  // A refused file leaves the field as it was when the stored file was taken.
  void refuseBiosFile(const QString& message);

  AppContext& app_;
  QLineEdit* prefix_ = nullptr;
  QCheckBox* biosFile_ = nullptr;
  QLineEdit* biosPath_ = nullptr;
  QPushButton* biosBrowse_ = nullptr;
  QCheckBox* logging_ = nullptr;
  QCheckBox* report_ = nullptr;
  QCheckBox* copyUtility_ = nullptr;

  bool pageShown_ = false;
  bool checkingPrefix_ = false;
  QString mapFilePath_;
  QString biosFilePath_;
  QString biosFileName_;
  QString biosFieldText_;  // the field's text when the stored file was taken
  QString utilityFolder_;
  QString flashUtilityPath_;
  QString flashUtilityName_;
  LONG commandMask_ = 0;
};

}  // namespace qrn::gui
