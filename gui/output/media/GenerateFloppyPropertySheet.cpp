#include "gui/output/media/GenerateFloppyPropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/common/AppContext.h"
#include "gui/common/ApplicationIcon.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "gui/output/media/MediaFormatter.h"
#include "gui/output/media/MediaProbe.h"

namespace qrn::gui {

GenerateFloppyPropertySheet::GenerateFloppyPropertySheet(AppContext& app, MediaSeams seams, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("GenerateFloppyPropertySheet"));
  setWindowTitle(loadString(IDS_GENERATE_MEDIA));
  // A window of its own (it has no parent), so it does not take the main window's icon.
  setWindowIcon(applicationIcon());
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget;
  options_ = new GenerateFloppyOptionsPage(app);
  files_ = new GenerateFloppyFilesPage(app, *options_, seams);
  tabs_->addTab(files_, QStringLiteral("Files"));
  tabs_->addTab(options_, QStringLiteral("Options"));
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &GenerateFloppyPropertySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GenerateFloppyPropertySheet::reject);
  connect(options_, &GenerateFloppyOptionsPage::activateRequested, this,
          [this] { tabs_->setCurrentWidget(options_); });
  files_->onInitDialog();
}

void GenerateFloppyPropertySheet::accept() {
  // The prefix is checked again here: OK may come without the edit losing the focus.
  if (options_->pageShown() && !options_->checkPrefix()) return;
  outcome_ = files_->onOK();
  // A name or an image part the run refused wrote nothing: the sheet stays open on the field to change.
  if (outcome_ == MediaGeneration::Outcome::PrefixRefused ||
      outcome_ == MediaGeneration::Outcome::ImageRefused) {
    options_->focusRefusedName(outcome_ == MediaGeneration::Outcome::PrefixRefused);
    return;
  }
  QDialog::accept();
}

void GenerateFloppyPropertySheet::done(int result) {
  options_->clearPageShown();
  QDialog::done(result);
}

void runGenerateMedia(AppContext& app) {
  PosixMediaProbe probe;
  PromptingMediaFormatter formatter(app.services().prompter);
  GenerateFloppyPropertySheet sheet(app, {probe, formatter});
  app.services().dialogs.run(sheet);
}

}  // namespace qrn::gui
