/*
 * Carries out one Generate Media request against a destination folder. run repeats runOnce until
 * it returns an outcome or the user cancels; within a pass, names are checked first, then come the
 * DOS tool, the server's files, and the utility and flash image. Every file copied here goes
 * through copyOne, which probes the medium and leaves the pass by throwing Interrupt when it is
 * not ready. An ordinary copy failure is only remembered, so the remaining steps still run, while
 * a ComError ends the pass and posts the application's close.
 */
#include "gui/output/media/MediaGeneration.h"

#include <QFile>
#include <QFileInfo>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/common/WriteFailure.h"
#include "gui/document/QrnDoc.h"
#include "gui/output/media/BiosFileUtil.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "gui/output/media/MediaControls.h"
#include "gui/output/media/MediaFileCopy.h"
#include "gui/output/media/MediaFormatter.h"
#include "gui/output/media/MediaProbe.h"
#include "gui/output/media/MediaTools.h"
#include "gui/output/media/MediumNames.h"
#include "gui/output/media/ProgressDialog.h"

namespace qrn::gui {

MediaGeneration::MediaGeneration(AppContext& app, MediaSeams seams, QWidget* owner)
    : app_(app), seams_(seams), owner_(owner) {}

MediaGeneration::~MediaGeneration() = default;

int MediaGeneration::box(const QString& text, unsigned style, const QString& caption) {
  return app_.services().prompter.messageBox(owner_, text, style, caption);
}

MediaGeneration::Outcome MediaGeneration::run(const MediaRequest& request) {
  // A Retry starts over from the first step: a loop, never a run inside a run.
  for (;;) {
    try {
      return runOnce(request);
    } catch (Interrupt interrupt) {
      // The interrupted pass leaves its progress dialog behind; it goes before a retry, whose name
      // checks may show a box before a new dialog exists. On Retry control falls out of the
      // handler and the loop starts again.
      progress_.reset();
      if (interrupt == Interrupt::Cancel) return Outcome::Cancelled;
    }
  }
}

void MediaGeneration::step() {
  if (progress_) progress_->stepIt();
}

MediaGeneration::Outcome MediaGeneration::end(Outcome outcome, int messageId, unsigned style) {
  // The progress dialog is destroyed before the closing message appears. A message id of 0 shows
  // no box, as when the document has no workspace.
  progress_.reset();
  if (messageId) box(loadString(messageId), style);
  return outcome;
}

MediaGeneration::Outcome MediaGeneration::runOnce(const MediaRequest& request) {
  ++runs_;
  destination_ = withTrailingSeparator(request.destination);
  // This comes before the progress dialog and before anything touches the destination, so a
  // refusal leaves the medium unchanged.
  if (const auto refused = refuseNames(request)) return *refused;
  progress_ = std::make_unique<ProgressDialog>(owner_);
  progress_->show();
  bool failed = false;
  try {
    if (request.copyTool) {
      // The tool found through the product key wins; the path chosen by the user is only the
      // fallback. With neither, the pass goes on to the other files but ends as Failed.
      std::optional<QString> tool = dosToolFromProductKey();
      if (!tool) tool = existingFile(request.chosenToolPath);
      if (!tool)
        failed = true;
      else if (!copyOne(*tool, QString::fromLatin1(kDosToolName)))
        failed = true;
    } else if (seams_.probe.check(destination_).state != MediaState::Ready) {
      // Without a copy of its own the destination must be ready as it is.
      return end(Outcome::Ended, IDS_DISK_ERROR, MB_ICONSTOP);
    }
    step();

    QrnDoc* document = app_.document();
    if (!document) return end(Outcome::Ended, IDS_ERROR_APP_CLOSE, MB_ICONSTOP);
    CComPtr<IWorkspace> workspace = document->workspace();
    if (!workspace) return end(Outcome::Ended);

    CComPtr<IServer> server = app_.server();
    // One bit set is built from the checked components and given to both the INI dump and the
    // batch dump, so the two agree on what is included.
    LONG mask = 0;
    if (request.bom) mask |= serverMask(server, &IServer::get_SUB_SYS_MASK_BOM);
    if (request.cmos) mask |= serverMask(server, &IServer::get_SUB_SYS_MASK_CMOS);
    if (request.envctl) mask |= serverMask(server, &IServer::get_SUB_SYS_MASK_ENVCTL);
    if (request.smbios) mask |= serverMask(server, &IServer::get_SUB_SYS_MASK_SMBIOS);
    if (request.splash) mask |= serverMask(server, &IServer::get_SUB_SYS_MASK_SPLASH);

    const CComBSTR folder = toBstr(destination_), prefix = toBstr(request.prefix);
    // Drops any file failure recorded earlier, so the line added to the error box below belongs to
    // this pass.
    forgetFileFailure();
    check(workspace->DumpIniToFloppy(folder, prefix, mask));
    step();
    if (request.createBatch) {
      check(workspace->ModifyAutoexecBatFile(folder));
      // Options that were not shown contribute nothing to the batch file: an empty image name and
      // a command mask of 0.
      const CComBSTR biosName = toBstr(request.optionsShown ? request.biosName : QString());
      check(workspace->DumpBatchToFloppy(folder, prefix, biosName, mask,
                                         request.optionsShown ? request.commandMask : 0));
    }
    step();

    // An Interrupt thrown in here is not a ComError, so it passes the handler below and reaches
    // run.
    if (!copyOptionsFiles(request)) failed = true;
  } catch (const ComError&) {
    progress_.reset();
    box(withFailureLine(loadString(IDS_ERROR_APP_CLOSE), takeFileFailure()), MB_ICONERROR);
    app_.postClose();
    return Outcome::Ended;
  }
  if (failed) return end(Outcome::Failed, IDS_COPY_FLOPPY_FAILED, MB_ICONSTOP);
  return end(Outcome::Succeeded, IDS_FILES_COPIED, MB_ICONINFORMATION);
}

std::optional<MediaGeneration::Outcome> MediaGeneration::refuseNames(const MediaRequest& request) {
  // Results of an earlier pass must not survive: copyFlashImage trusts both members, and a stale
  // chain would make it copy another image's parts.
  modulesRelease_ = false;
  chain_.reset();
  if (const int problem = GenerateFloppyOptionsPage::prefixProblem(request.prefix)) {
    box(loadString(problem), MB_ICONSTOP);
    return Outcome::PrefixRefused;
  }
  if (!request.optionsShown) return std::nullopt;
  // The image's name reaches the medium as a copy or in the batch file's flash line.
  const bool copied = request.copyBios && !request.biosPath.isEmpty();
  // With copying off but a batch file wanted, the image's own name is still checked;
  // modulesRelease_ then stays false and no chain is read. With neither, there is nothing to
  // check.
  if (!copied && !(request.createBatch && !request.biosName.isEmpty())) return std::nullopt;
  const QString source = existingFile(request.biosPath).value_or(request.biosPath);
  modulesRelease_ = copied && GenerateFloppyOptionsPage::isFlexAvailable(app_, owner_);
  if (modulesRelease_) chain_ = partChainOf(source);
  if (const auto refused = firstRefusedImageFile(source, request.biosName, chain_ ? &*chain_ : nullptr)) {
    box(refusedImageFileText(*refused), MB_ICONSTOP);
    return Outcome::ImageRefused;
  }
  // A medium with only some of the parts would flash half an image.
  if (const auto missing = firstUnreadablePart(folderOf(source))) {
    box(formatText(loadString(IDS_MISSING_BIOS_FILE), {*missing}), MB_ICONSTOP);
    return Outcome::ImageRefused;
  }
  return std::nullopt;
}

std::optional<QString> MediaGeneration::firstUnreadablePart(const QString& folder) const {
  if (!modulesRelease_ || !chain_) return std::nullopt;
  for (const std::string& stored : chain_->partNames()) {
    const QString name = partNameText(stored);
    // An empty name has its own message when the parts are copied.
    if (name.isEmpty()) return std::nullopt;
    const auto part = existingFileIn(folder, name);
    // Opening the part tests that it can be read, not just that it exists; the temporary QFile
    // closes it again at once.
    if (!part || !QFile(*part).open(QIODevice::ReadOnly)) return folder + name;
  }
  return std::nullopt;
}

bool MediaGeneration::copyOptionsFiles(const MediaRequest& request) {
  if (!request.optionsShown) {
    // Nothing is copied, but the progress bar still advances past this stage.
    for (int i = 0; i < 4; ++i) step();
    return true;
  }
  bool ok = true;
  if (request.copyUtility && !request.utilityPath.isEmpty())
    ok = copyOne(request.utilityPath, request.utilityName);
  step();
  // The image is tried even when the utility failed, and its success does not clear that earlier
  // failure.
  if (request.copyBios && !request.biosPath.isEmpty() && !copyFlashImage(request)) ok = false;
  step();
  step();
  return ok;
}

bool MediaGeneration::copyFlashImage(const MediaRequest& request) {
  const QString source = existingFile(request.biosPath).value_or(request.biosPath);
  // The image itself goes first; if it fails, no parts are attempted.
  if (!copyOne(source, request.biosName)) {
    // The file as found on disk: the stored path is lower-cased.
    box(formatText(loadString(IDS_FAILURE_COPYING_BIOS), {source}), MB_ICONSTOP);
    return false;
  }
  if (!modulesRelease_ || !chain_) return true;

  const BiosFileUtil& chain = *chain_;
  const QString folder = folderOf(source);
  bool ok = true;
  // A missing or failed part is reported and the loop goes on, so each such part gets its own box.
  // If the second of three fails, the third is still copied and the result is false. An empty name
  // stops the loop at once.
  for (const std::string& stored : chain.partNames()) {
    const QString name = partNameText(stored);
    if (name.isEmpty()) {
      box(loadString(IDS_INVALID_BIOS_NO_COPY), MB_ICONSTOP);
      return false;
    }
    const auto part = existingFileIn(folder, name);
    if (!part) {
      box(formatText(loadString(IDS_MISSING_BIOS_FILE), {folder + name}), MB_ICONSTOP);
      ok = false;
      continue;
    }
    if (!copyOne(*part, name)) {
      box(formatText(loadString(IDS_FAILURE_COPYING_BIOS), {name}), MB_ICONSTOP);
      ok = false;
    }
  }
  // A chain that ends anywhere but at a last part leaves the image incomplete on the medium.
  switch (chain.chainEnd()) {
    case BiosFileUtil::ChainEnd::Complete:
      return ok;
    case BiosFileUtil::ChainEnd::MissingPart:
      return false;
    case BiosFileUtil::ChainEnd::Unreadable:
    case BiosFileUtil::ChainEnd::RefusedName:
      box(loadString(IDS_INVALID_BIOS_NO_COPY), MB_ICONSTOP);
      return false;
  }
  // Reached only if the chain end holds a value outside the cases above; it counts as a failure.
  return false;
}

bool MediaGeneration::copyOne(const QString& source, const QString& targetName) {
  // The medium is probed again for each file, since it can be removed between two copies.
  const MediaCheck media = seams_.probe.check(destination_);
  if (media.state == MediaState::Unrecognized) {
    seams_.formatter.offerFormat(owner_, destination_);
  } else if (media.state == MediaState::NotReady) {
    const int answer = box(loadString(IDS_DISK_NOT_DETECTED), MB_RETRYCANCEL | MB_ICONWARNING);
    // Throwing unwinds through the callers up to run, whichever file was being copied. Files
    // already written stay on the medium, so after a Retry they meet the overwrite question below.
    throw answer == IDRETRY ? Interrupt::Retry : Interrupt::Cancel;
  }
  const QString target = destination_ + targetName;
  if (QFileInfo::exists(target)) {
    const int answer = box(formatText(loadString(IDS_FILE_EXISTS_OVERWRITE), {target}),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, loadString(IDS_CONFIRM_FILE_REPLACE));
    // A kept file counts as copied.
    if (answer != IDYES) return true;
  }
  const CopyResult result = copyMediaFile(source, target);
  if (result.ok()) return true;
  box(withFailureLine(formatText(loadString(copyFailureMessageId(result)), {source, target}),
                      copyFailureOf(result, source, target)),
      MB_ICONSTOP);
  return false;
}

}  // namespace qrn::gui
