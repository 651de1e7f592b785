#pragma once
// The media run behind the Generate Media sheet's OK: the DOS tool, the
// server's INI, batch and autoexec files, the flash utility and the flash
// image with its parts, copied to the destination with a progress dialog.
// A Retry at the disk prompt starts the run again from its first step.

#include <QString>
#include <memory>
#include <optional>

#include "gui/output/media/BiosFileUtil.h"
#include "platform/Types.h"

class QWidget;

namespace qrn::gui {

class MediaFormatter;
class MediaProbe;
class ProgressDialog;
class AppContext;

struct MediaSeams {
  MediaProbe& probe;
  MediaFormatter& formatter;
};

// What the sheet's pages hold when OK is pressed.
struct MediaRequest {
  QString destination;  // ends with a separator
  bool copyTool = false;
  QString chosenToolPath;
  bool createBatch = false;
  // The checked component boxes (disabled ones count).
  bool bom = false, cmos = false, envctl = false, smbios = false, splash = false;

  bool optionsShown = false;
  QString prefix = QStringLiteral("qUarnex");
  bool copyUtility = false;
  QString utilityPath, utilityName;
  bool copyBios = false;
  QString biosPath, biosName;
  LONG commandMask = 0;
};

class MediaGeneration {
 public:
  enum class Outcome {
    Succeeded,  // 168 shown
    Failed,     // 200 shown
    Cancelled,  // cancelled at the disk prompt: no message
    Ended,      // a refused destination (205), no document or a server failure (183)
    // A name a DOS machine could not open from the medium, or a part of the image
    // missing: its box shown, nothing written.
    PrefixRefused,
    ImageRefused,
  };

  MediaGeneration(AppContext& app, MediaSeams seams, QWidget* owner);
  ~MediaGeneration();

  Outcome run(const MediaRequest& request);
  // Runs begun, a Retry's included.
  int runs() const { return runs_; }

 private:
  // Thrown out of a copy by the disk prompt's answer.
  enum class Interrupt { Retry, Cancel };

  Outcome runOnce(const MediaRequest& request);
  // The prefix and the image's names (its parts' too when they are copied, and
  // that each part is there to copy), checked before the first write; the
  // outcome after a refusal's box.
  std::optional<Outcome> refuseNames(const MediaRequest& request);
  // The path of the first part of the chain read by refuseNames that `folder` lacks or
  // that cannot be read; none when every part is there.
  std::optional<QString> firstUnreadablePart(const QString& folder) const;
  Outcome end(Outcome outcome, int messageId = 0, unsigned style = 0);
  // One file to the destination under `targetName`; false after its message.
  // Throws Interrupt for the disk prompt's Retry or Cancel.
  bool copyOne(const QString& source, const QString& targetName);
  bool copyOptionsFiles(const MediaRequest& request);
  bool copyFlashImage(const MediaRequest& request);
  void step();
  int box(const QString& text, unsigned style, const QString& caption = {});

  AppContext& app_;
  MediaSeams seams_;
  QWidget* owner_;
  QString destination_;
  std::unique_ptr<ProgressDialog> progress_;
  // Read by refuseNames when a modules release's image is copied: the parts copied are those checked.
  bool modulesRelease_ = false;
  std::optional<BiosFileUtil> chain_;
  int runs_ = 0;
};

}  // namespace qrn::gui
