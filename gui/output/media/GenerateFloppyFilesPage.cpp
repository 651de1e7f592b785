/*
 * Shows the page for the destination, the batch file and its components, and starts the media
 * generation. onInitDialog sets the destination and reads the workspace's subsystem mask, which
 * decides the component boxes that can be ticked; it has to run before the batch box is used,
 * since that box's handler relies on the stored mask. The click handlers keep the boxes, folder
 * and tool path in step with the user. request gathers this state with the options page's values,
 * and onOK hands it to a MediaGeneration.
 */
#include "gui/output/media/GenerateFloppyFilesPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/document/QrnDoc.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "gui/output/media/MediaControls.h"
#include "gui/output/media/MediaTools.h"

namespace qrn::gui {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr char16_t kToolNotFound[] = u"Quarnex.exe not found in the specified directory";

}  // namespace

GenerateFloppyFilesPage::GenerateFloppyFilesPage(AppContext& app, GenerateFloppyOptionsPage& options,
                                                 MediaSeams seams, QWidget* parent)
    : QWidget(parent), app_(app), options_(options), seams_(seams) {
  setObjectName(QString::number(kDialogId));
  setupUi();
}

void GenerateFloppyFilesPage::setupUi() {
  auto* layout = new QVBoxLayout(this);
  auto* destination = new QGroupBox(QStringLiteral("Destination"));
  auto* destinationRow = new QHBoxLayout(destination);
  destinationEdit_ = new QLineEdit;
  destinationEdit_->setObjectName(QString::number(kDestinationId));
  destinationEdit_->setReadOnly(true);
  browse_ = new QPushButton(QStringLiteral("Browse..."));
  browse_->setObjectName(QString::number(kBrowseId));
  destinationRow->addWidget(destinationEdit_);
  destinationRow->addWidget(browse_);
  layout->addWidget(destination);

  auto* batch = new QGroupBox(QStringLiteral("Generate Batch File"));
  auto* batchLayout = new QVBoxLayout(batch);
  createBatch_ = checkBoxWithId(kCreateBatchId, QStringLiteral("Create Batch File"));
  batchLayout->addWidget(createBatch_);
  auto* componentGroup = new QGroupBox(QStringLiteral("Install Components"));
  auto* grid = new QGridLayout(componentGroup);
  setup_ = checkBoxWithId(kSetupId, QStringLiteral("BIOS Settings"));
  smbios_ = checkBoxWithId(kSmbiosId, QStringLiteral("SMBIOS"));
  fanControl_ = checkBoxWithId(kFanControlId, QStringLiteral("Tavix Zephrane"));
  splash_ = checkBoxWithId(kSplashId, QStringLiteral("Splash"));
  bom_ = checkBoxWithId(kBomId, QStringLiteral("BOM"));
  grid->addWidget(setup_, 0, 0);
  grid->addWidget(smbios_, 1, 0);
  grid->addWidget(fanControl_, 0, 1);
  grid->addWidget(splash_, 1, 1);
  grid->addWidget(bom_, 2, 0);
  batchLayout->addWidget(componentGroup);
  layout->addWidget(batch);

  auto* spaceRow = new QHBoxLayout;
  spaceRow->addWidget(new QLabel(QStringLiteral("Space Available:")));
  space_ = new QLabel;
  space_->setObjectName(QString::number(kSpaceId));
  spaceRow->addWidget(space_, 1);
  layout->addLayout(spaceRow);

  copyTool_ = checkBoxWithId(kCopyToolId, QStringLiteral("Copy qUarnex.exe to disk"));
  layout->addWidget(copyTool_);
  layout->addStretch();

  // setChecked does not emit clicked, so the code can set the boxes without starting these
  // handlers.
  connect(browse_, &QPushButton::clicked, this, &GenerateFloppyFilesPage::browse);
  connect(createBatch_, &QCheckBox::clicked, this, &GenerateFloppyFilesPage::onCreateBatchClicked);
  connect(copyTool_, &QCheckBox::clicked, this, &GenerateFloppyFilesPage::onCopyToolClicked);
}

// Picks the text by the free space. From one megabyte up, both figures are cut to whole megabytes,
// so 1,572,864 free bytes show as 1 MB; below that both are shown as fractions. Zero free with
// zero total means there is no drive, while a full volume with a non-zero total still takes the
// fractional text.
QString GenerateFloppyFilesPage::spaceText(const std::optional<MediaSpace>& space) {
  if (!space) return loadString(IDS_SPACE_UNKNOWN);
  if (space->freeBytes >= static_cast<std::uint64_t>(kMegabyte)) {
    const auto whole = [](std::uint64_t bytes) { return static_cast<unsigned>(bytes / (1024u * 1024u)); };
    return formatText(QStringLiteral("%u MB Available"), {whole(space->freeBytes)}) + u'/' +
           formatText(QStringLiteral("%u MB Total"), {whole(space->totalBytes)});
  }
  if (space->freeBytes == 0 && space->totalBytes == 0) return loadString(IDS_DRIVE_NOT_AVAILABLE);
  return formatText(loadString(IDS_SPACE_FRACTIONAL_MB),
                    {static_cast<double>(space->freeBytes) / kMegabyte,
                     static_cast<double>(space->totalBytes) / kMegabyte});
}

std::array<std::pair<QCheckBox*, LONG>, 5> GenerateFloppyFilesPage::components() const {
  // The bits as the server answers them, asked each time.
  const CComPtr<IServer> server = app_.server();
  return {{{setup_, serverMask(server, &IServer::get_SUB_SYS_MASK_CMOS)},
           {smbios_, serverMask(server, &IServer::get_SUB_SYS_MASK_SMBIOS)},
           {fanControl_, serverMask(server, &IServer::get_SUB_SYS_MASK_ENVCTL)},
           {splash_, serverMask(server, &IServer::get_SUB_SYS_MASK_SPLASH)},
           {bom_, serverMask(server, &IServer::get_SUB_SYS_MASK_BOM)}}};
}

void GenerateFloppyFilesPage::refreshSpace(const QString& folder) {
  space_->setText(spaceText(seams_.probe.space(folder)));
}

// The destination and its space are filled in before the document is needed, so they show even
// when there is none. The batch and component boxes are disabled first and enabled only after the
// mask has been read, so an early return leaves them off.
void GenerateFloppyFilesPage::onInitDialog() {
  destination_ = defaultMediaDestination();
  destinationEdit_->setText(destination_);
  refreshSpace(destination_);
  for (QCheckBox* component : {createBatch_, setup_, smbios_, fanControl_, splash_, bom_})
    component->setEnabled(false);
  try {
    QrnDoc* document = app_.document();
    if (!document) {
      app_.services().prompter.messageBox(this, QStringLiteral("Error Occurred"), MB_ICONSTOP);
      return;
    }
    workspace_ = document->workspace();
    if (!workspace_) return;
    // Hidden boxes still take part below: one whose bit is set gets ticked and reaches request.
    splash_->hide();
    bom_->hide();
    check(workspace_->get_SubsystemMask(&workspaceMask_));
    // A bit held by the workspace both enables and ticks its box. If the bits were 1, 2 and 4, a
    // mask of 5 would tick the first and third.
    for (const auto& [component, bit] : components()) {
      const bool held = (workspaceMask_ & bit) != 0;
      component->setEnabled(held);
      component->setChecked(held);
    }
    createBatch_->setEnabled(true);
    createBatch_->setChecked(true);
    copyTool_->setEnabled(true);
    // Ticked at the start only if the tool is found without asking the user.
    copyTool_->setChecked(dosToolFromProductKey().has_value());
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
}

void GenerateFloppyFilesPage::browse() {
  const QString folder =
      app_.services().prompter.chooseFolder(this, loadString(IDS_CHOOSE_DIRECTORY), destinationEdit_->text());
  if (!folder.isEmpty()) {
    // The edit shows the folder as chosen, while destination_ keeps it with a trailing separator.
    destinationEdit_->setText(folder);
    destination_ = withTrailingSeparator(folder);
  }
  // Runs after a cancel too, so the space is queried again for the folder already shown.
  refreshSpace(destinationEdit_->text());
}

// Unticking disables the components but leaves their ticks, so ticking again brings back the
// earlier choice. Only components in the workspace mask are enabled again.
void GenerateFloppyFilesPage::onCreateBatchClicked() {
  if (!createBatch_->isChecked()) {
    for (QCheckBox* component : {setup_, smbios_, fanControl_, splash_, bom_}) component->setEnabled(false);
    return;
  }
  try {
    if (!app_.document()) {
      app_.services().prompter.messageBox(this, loadString(IDS_ERROR_APP_CLOSE), MB_ICONERROR);
      return;
    }
    for (const auto& [component, bit] : components()) component->setEnabled((workspaceMask_ & bit) != 0);
  } catch (const ComError&) {
    app_.closeAfterError(this);
  }
}

// Ticking needs a tool to copy, looked for in this order: the user's earlier pick if it still
// exists, the one found through the product key, then a folder the user chooses now. Cancelling,
// or a folder without the tool, unticks the box.
void GenerateFloppyFilesPage::onCopyToolClicked() {
  if (!copyTool_->isChecked()) return;
  if (!chosenToolPath_.isEmpty() && existingFile(chosenToolPath_)) return;
  // This tool is not stored: chosenToolPath_ holds only what the user picked.
  if (dosToolFromProductKey()) return;
  const QString folder = app_.services().prompter.chooseFolder(this, loadString(IDS_LOCATE_CONFIG_TOOL), {});
  if (folder.isEmpty()) {
    copyTool_->setChecked(false);
    return;
  }
  if (const auto tool = dosToolIn(folder)) {
    chosenToolPath_ = *tool;
    return;
  }
  app_.services().prompter.messageBox(this, QString::fromUtf16(kToolNotFound), MB_ICONEXCLAMATION);
  copyTool_->setChecked(false);
  chosenToolPath_.clear();
}

MediaRequest GenerateFloppyFilesPage::request() const {
  MediaRequest r;
  r.destination = destination_;
  r.copyTool = copyTool_->isChecked();
  r.chosenToolPath = chosenToolPath_;
  r.createBatch = createBatch_->isChecked();
  r.bom = bom_->isChecked();
  r.cmos = setup_->isChecked();
  r.envctl = fanControl_->isChecked();
  r.smbios = smbios_->isChecked();
  r.splash = splash_->isChecked();
  // The options page sets itself up on its first show. Until then its values are left out and the
  // request keeps its defaults for them.
  r.optionsShown = options_.pageShown();
  if (r.optionsShown) {
    r.prefix = options_.commonPrefix();
    r.copyUtility = options_.copyFlashUtility();
    r.utilityPath = options_.flashUtilityPath();
    r.utilityName = options_.flashUtilityName();
    r.copyBios = options_.copyBiosFile();
    r.biosPath = options_.biosFilePath();
    r.biosName = options_.biosFileName();
    r.commandMask = options_.commandMask();
  }
  return r;
}

// The request is built at the moment of OK, so the run gets the latest state of both pages.
MediaGeneration::Outcome GenerateFloppyFilesPage::onOK() {
  MediaGeneration generation(app_, seams_, this);
  return generation.run(request());
}

}  // namespace qrn::gui
