/*
 * Shows the options page of the media sheet and keeps what the run takes from it: the file prefix,
 * an optional BIOS file, the logging and report switches, and the flash utility. The page sets
 * itself up on its first show, when the workspace's map file gives the starting folder for both
 * searches. Entries are checked as they are made: the prefix on focus loss, the BIOS file after
 * browsing, the utility when its box is ticked. A refused prefix gives way to the default, a
 * refused BIOS file to the last accepted one.
 */
#include "gui/output/media/GenerateFloppyOptionsPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/document/QrnDoc.h"
#include "gui/output/media/MediaControls.h"
#include "gui/output/media/MediaTools.h"
#include "gui/output/media/MediumNames.h"
#include "platform/DosFileName.h"

namespace qrn::gui {
namespace {

constexpr char16_t kDefaultPrefix[] = u"qUarnex";
constexpr char16_t kBiosFilter[] = u"BIOS Files (*.bio)|*.bio|All Files (*.*)|*.*||";
constexpr char16_t kUtilityNotFound[] = u"Ombrel.exe not found in the specified directory";

}  // namespace

GenerateFloppyOptionsPage::GenerateFloppyOptionsPage(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app) {
  setObjectName(QString::number(kDialogId));
  setupUi();
}

void GenerateFloppyOptionsPage::setupUi() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("Enter a common prefix name for your INI, Log and Report files:")));
  prefix_ = new QLineEdit(QString::fromUtf16(kDefaultPrefix));
  prefix_->setObjectName(QString::number(kPrefixId));
  prefix_->installEventFilter(this);
  layout->addWidget(prefix_);

  biosFile_ = checkBoxWithId(kBiosFileId, QStringLiteral("BIOS File"));
  layout->addWidget(biosFile_);
  auto* biosRow = new QHBoxLayout;
  biosPath_ = new QLineEdit;
  biosPath_->setObjectName(QString::number(kBiosPathId));
  biosPath_->setReadOnly(true);
  biosBrowse_ = new QPushButton(QStringLiteral("Browse..."));
  biosBrowse_->setObjectName(QString::number(kBiosBrowseId));
  biosBrowse_->setEnabled(false);
  biosRow->addWidget(biosPath_);
  biosRow->addWidget(biosBrowse_);
  layout->addLayout(biosRow);

  auto* options = new QGroupBox(QStringLiteral("qUarnex Options"));
  auto* optionsLayout = new QVBoxLayout(options);
  logging_ = checkBoxWithId(kLoggingId, QStringLiteral("Enable Logging"));
  report_ = checkBoxWithId(kReportId, QStringLiteral("Generate Report"));
  optionsLayout->addWidget(logging_);
  optionsLayout->addWidget(report_);
  layout->addWidget(options);

  copyUtility_ = checkBoxWithId(kCopyUtilityId, QStringLiteral("Copy oMbrel.exe to Disk"));
  layout->addWidget(copyUtility_);
  layout->addStretch();

  connect(biosFile_, &QCheckBox::clicked, this, &GenerateFloppyOptionsPage::onBiosFileClicked);
  connect(biosBrowse_, &QPushButton::clicked, this, &GenerateFloppyOptionsPage::browseBiosFile);
  connect(logging_, &QCheckBox::clicked, this, &GenerateFloppyOptionsPage::updateCommandMask);
  connect(report_, &QCheckBox::clicked, this, &GenerateFloppyOptionsPage::updateCommandMask);
  connect(copyUtility_, &QCheckBox::clicked, this, &GenerateFloppyOptionsPage::onCopyUtilityClicked);
}

QString GenerateFloppyOptionsPage::commonPrefix() const { return prefix_->text(); }
bool GenerateFloppyOptionsPage::copyBiosFile() const { return biosFile_->isChecked(); }
bool GenerateFloppyOptionsPage::copyFlashUtility() const { return copyUtility_->isChecked(); }

void GenerateFloppyOptionsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come on each return to the page; setting up again would reset the user's prefix.
  if (!pageShown_) onInitDialog();
}

void GenerateFloppyOptionsPage::onInitDialog() {
  // Set first, so a failure below is not repeated with its message at each later show.
  pageShown_ = true;
  prefix_->setMaxLength(kMaxPrefix);
  prefix_->setText(QString::fromUtf16(kDefaultPrefix));
  biosFile_->setEnabled(true);
  biosPath_->setEnabled(true);
  biosBrowse_->setEnabled(false);
  try {
    QrnDoc* document = app_.document();
    if (!document) {
      app_.services().prompter.messageBox(this, loadString(IDS_ERROR_APP_CLOSE), MB_ICONSTOP);
      return;
    }
    CComBSTR map;
    check(checkPointer(document->workspace().p)->get_MapFilePath(&map));
    mapFilePath_ = toQString(map);
    utilityFolder_ = folderOf(mapFilePath_);
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
  updateCommandMask();
}

// The tests are ordered so that checkPrefix, which can open a message box, runs only for a focus
// loss of the prefix edit. The event is passed on even after a refusal, so the edit finishes its
// own handling.
bool GenerateFloppyOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == prefix_ && event->type() == QEvent::FocusOut && !checkingPrefix_ && !checkPrefix()) {
    // The edit drops its selection when it handles its focus loss, after this filter.
    QTimer::singleShot(0, prefix_, [edit = prefix_] {
      edit->setFocus();
      edit->selectAll();
    });
  }
  return QWidget::eventFilter(watched, event);
}

int GenerateFloppyOptionsPage::prefixProblem(const QString& prefix) {
  // A prefix of spaces alone counts as empty; spaces among other characters are left to the DOS
  // check.
  if (QString(prefix).remove(u' ').isEmpty()) return IDS_PREFIX_EMPTY;
  // The INI, log and report files take the prefix as their DOS base name.
  switch (dosBaseNameProblem(prefix.toStdU16String())) {
    case DosNameProblem::None:
      return 0;
    case DosNameProblem::DeviceName:
      return IDS_PREFIX_DEVICE_NAME;
    default:
      return IDS_PREFIX_BAD_CHARACTER;
  }
}

bool GenerateFloppyOptionsPage::checkPrefix() {
  const int problem = prefixProblem(prefix_->text());
  if (problem == 0) return true;
  // The box takes the focus from the edit: that focus loss is no second check.
  checkingPrefix_ = true;
  app_.services().prompter.messageBox(this, loadString(problem), MB_ICONSTOP);
  prefix_->setText(QString::fromUtf16(kDefaultPrefix));
  // Requested before setFocus, as a widget on a hidden page gets the focus only once it is shown.
  emit activateRequested();
  prefix_->setFocus();
  prefix_->selectAll();
  checkingPrefix_ = false;
  return false;
}

void GenerateFloppyOptionsPage::onBiosFileClicked() {
  const bool on = biosFile_->isChecked();
  biosPath_->setEnabled(on);
  biosBrowse_->setEnabled(on);
}

void GenerateFloppyOptionsPage::updateCommandMask() {
  // Rebuilt from both boxes at each click, so the order of clicks does not matter.
  commandMask_ = (logging_->isChecked() ? kCommandLog : 0) | (report_->isChecked() ? kCommandReport : 0);
}

void GenerateFloppyOptionsPage::browseBiosFile() {
  FileDialogRequest request;
  request.initialFolder = folderOf(mapFilePath_);
  request.initialName = biosPath_->text().left(260);
  request.filter = QString::fromUtf16(kBiosFilter);
  request.defaultSuffix = QStringLiteral("bio");
  const QString chosen = app_.services().prompter.openFile(request);
  if (!chosen.isEmpty()) biosPath_->setText(chosen);
  // The field is checked whatever the dialog answered.
  takeBiosFileFromField();
}

// Stores the chosen file only when all checks pass: the path contains .bio and names an existing
// file, that file opens and has at least kMinBiosBytes, and none of the image's file names is
// refused. Until then the last accepted file stays in force. An empty field is left alone without
// a message.
void GenerateFloppyOptionsPage::takeBiosFileFromField() {
  const QString text = biosPath_->text().left(260).toLower();
  if (text.isEmpty()) return;
  const std::optional<QString> file =
      text.contains(QStringLiteral(".bio")) ? existingFile(text) : std::optional<QString>();
  bool valid = false;
  if (file) {
    QFile bios(*file);
    valid = bios.open(QIODevice::ReadOnly) && bios.size() >= kMinBiosBytes;
  }
  if (!valid) return refuseBiosFile(loadString(IDS_FILE_NOT_EXPECTED_FORMAT));
  // The run copies a modules release's parts too: each needs a name DOS can open.
  const QString name = fileNameOf(text);
  std::optional<BiosFileUtil> chain;
  // The part chain is followed only when DOS accepts the first name and the workspace has flex;
  // otherwise the chosen file is checked alone.
  if (isDosFileName(name.toStdU16String()) && isFlexAvailable(app_, this)) chain = partChainOf(*file);
  if (const auto refused = firstRefusedImageFile(*file, name, chain ? &*chain : nullptr))
    return refuseBiosFile(refusedImageFileText(*refused));
  // These three change together, so a later refusal can restore the field text that matches the
  // stored path.
  biosFilePath_ = text;
  biosFileName_ = name;
  biosFieldText_ = biosPath_->text();
}

void GenerateFloppyOptionsPage::refuseBiosFile(const QString& message) {
  app_.services().prompter.messageBox(this, message, MB_ICONSTOP);
  // What the page shows is what the run uses.
  biosPath_->setText(biosFieldText_);
}

// Points the user at the refused field: true for the prefix, false for the BIOS path.
void GenerateFloppyOptionsPage::focusRefusedName(bool prefix) {
  emit activateRequested();
  QLineEdit* field = prefix ? prefix_ : biosPath_;
  field->setFocus();
  field->selectAll();
}

// A missing document or workspace quietly counts as no flex, while a failed query shows a message
// before giving the same answer.
bool GenerateFloppyOptionsPage::isFlexAvailable(AppContext& app, QWidget* owner) {
  QrnDoc* document = app.document();
  if (!document || !document->workspace()) return false;
  VARIANT_BOOL flex = VARIANT_FALSE;
  if (FAILED(document->workspace()->IsFlexAvailable(&flex))) {
    app.services().prompter.messageBox(owner, loadString(IDS_NO_FLEX_INFORMATION), MB_ICONSTOP);
    return false;
  }
  // VARIANT_TRUE is -1, so the test is made against VARIANT_FALSE.
  return flex != VARIANT_FALSE;
}

// Tries the map file's folder first, then one the user picks, and unticks the box if neither has
// the utility. Unticking by the user leaves the stored path and name as they are, so the box alone
// says whether to copy.
void GenerateFloppyOptionsPage::onCopyUtilityClicked() {
  if (!copyUtility_->isChecked()) return;
  // Asked once, so a failing query shows its message once even when two folders are tried.
  const bool flex = isFlexAvailable(app_, this);
  // Path and name are stored together and only for an existing file, so a failed try leaves the
  // earlier pair untouched.
  const auto take = [&](const QString& folder) {
    const QString name = flashUtilityNameIn(folder, flex);
    const auto file = existingFileIn(folder, name);
    if (!file) return false;
    flashUtilityPath_ = *file;
    flashUtilityName_ = name;
    return true;
  };
  if (take(utilityFolder_)) return;
  const QString folder =
      app_.services().prompter.chooseFolder(this, loadString(IDS_LOCATE_FLASH_TOOL), utilityFolder_);
  if (folder.isEmpty()) {
    copyUtility_->setChecked(false);
    return;
  }
  if (take(folder)) return;
  app_.services().prompter.messageBox(this, QString::fromUtf16(kUtilityNotFound), MB_ICONEXCLAMATION);
  copyUtility_->setChecked(false);
}

}  // namespace qrn::gui
