#pragma once
// "Generate Media": the files and options pages in tabs with OK and Cancel.
// OK runs the media generation; an invalid common prefix, or a name the run
// refuses before it writes, keeps the sheet open on its Options tab instead.

#include <QDialog>
#include <optional>

#include "gui/output/media/MediaGeneration.h"

class QTabWidget;

namespace qrn::gui {

class GenerateFloppyFilesPage;
class GenerateFloppyOptionsPage;
class AppContext;

class GenerateFloppyPropertySheet : public QDialog {
  Q_OBJECT

 public:
  GenerateFloppyPropertySheet(AppContext& app, MediaSeams seams, QWidget* parent = nullptr);

  GenerateFloppyFilesPage& filesPage() const { return *files_; }
  GenerateFloppyOptionsPage& optionsPage() const { return *options_; }
  QTabWidget& tabs() const { return *tabs_; }
  // How the last OK's media generation ended; none before one ran.
  std::optional<MediaGeneration::Outcome> outcome() const { return outcome_; }

  void accept() override;
  void done(int result) override;

 private:
  QTabWidget* tabs_ = nullptr;
  GenerateFloppyOptionsPage* options_ = nullptr;
  GenerateFloppyFilesPage* files_ = nullptr;
  std::optional<MediaGeneration::Outcome> outcome_;
};

// Runs the sheet for the open workspace with the real destination probe and formatter.
void runGenerateMedia(AppContext& app);

}  // namespace qrn::gui
