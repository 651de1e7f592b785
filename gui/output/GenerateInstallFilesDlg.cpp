/*
 * Produces up to three files from the open workspace in one run, each controlled by its own group
 * of boxes. SetDocument sets the groups up from the workspace's subsystem mask, and browse
 * supplies the file names. OnGenerate first checks that the outputs switched on have names, then
 * runs INI, flash image and package in that order and stops at the first failure. Each output's
 * work runs inside generate, which turns an exception into a failing HRESULT after the failure
 * tables have dealt with it.
 */
#include "gui/output/GenerateInstallFilesDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "gui/common/AppContext.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/ServerMask.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "gui/common/WriteFailure.h"
#include "gui/document/QrnDoc.h"
#include "gui/output/PackageScratch.h"
#include "gui/output/UpdatePackage.h"
#include "server/typelib/ServerErrors.h"

namespace qrn::gui {
namespace {

using Dlg = GenerateInstallFilesDlg;

// The success text is formatted into a buffer of 200 characters.
constexpr int kSuccessBuffer = 200;

// Fixed texts and control ids of one group; setupUi builds the group's widgets from it, and browse
// and OnGenerate look up the filter and the missing-name message.
struct OutputText {
  const char* title;
  const char* check;
  const char* components[3];
  int ids[6];  // output, three components, field, Browse
  int missingName;
  const char* filter;
  const char* suffix;
};

// The rows must stay in the order of Which, because the loop index in setupUi is cast to it. The
// third component differs by row, and maskOf has to agree: thermal control for the INI file,
// modules for the other two.
constexpr OutputText kOutputs[3] = {
    {"Settings INI File",
     "Generate INI File",
     {"BIOS Settings", "SMBIOS", "Tavix\u00ae Zephrane"},
     {Dlg::kIniId, Dlg::kIniSetupId, Dlg::kIniSmbiosId, Dlg::kIniFanControlId, Dlg::kIniFileId,
      Dlg::kIniBrowseId},
     IDS_INI_NAME_MISSING,
     "INI Files (*.ini)|*.ini|All Files (*.*)|*.*||",
     "ini"},
    {"Flash Image",
     "Generate BIO File",
     {"BIOS Settings", "SMBIOS", "Flex Modules"},
     {Dlg::kBioId, Dlg::kBioSetupId, Dlg::kBioSmbiosId, Dlg::kBioModulesId, Dlg::kBioFileId,
      Dlg::kBioBrowseId},
     IDS_BIO_NAME_MISSING,
     "BIO Files (*.bio)|*.bio|All Files (*.*)|*.*||",
     "bio"},
    {"Custom BIOS Update",
     "Generate Custom BIOS Update",
     {"BIOS Settings", "SMBIOS", "Flex Modules"},
     {Dlg::kPackageId, Dlg::kPackageSetupId, Dlg::kPackageSmbiosId, Dlg::kPackageModulesId,
      Dlg::kPackageFileId, Dlg::kPackageBrowseId},
     IDS_CBU_NAME_MISSING,
     "Custom BIOS Update Files (*.exe)|*.exe|All Files (*.*)|*.*||",
     "exe"},
};

QString idName(int id) { return QString::number(id); }

// The cast lets any widget be passed; `checked` matters only for a check box.
void setShown(QWidget* widget, bool enabled, bool checked) {
  widget->setVisible(true);
  widget->setEnabled(enabled);
  if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setChecked(checked);
}

void disableAndUncheck(QCheckBox* box) {
  box->setChecked(false);
  box->setEnabled(false);
}

}  // namespace

GenerateInstallFilesDlg::GenerateInstallFilesDlg(AppContext& app, QWidget* parent)
    : QDialog(parent), app_(app) {
  setupUi();
}

GenerateInstallFilesDlg::~GenerateInstallFilesDlg() = default;

void GenerateInstallFilesDlg::setupUi() {
  setObjectName(idName(kDialogId));
  setWindowTitle(QStringLiteral("Generate Installation Files"));
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    const OutputText& text = kOutputs[i];
    Output& output = outputs_[i];
    auto* group = new QGroupBox(QString::fromUtf8(text.title));
    auto* grid = new QGridLayout(group);
    output.on = new QCheckBox(QString::fromUtf8(text.check));
    output.on->setObjectName(idName(text.ids[0]));
    grid->addWidget(output.on, 0, 0, 1, 3);
    for (int c = 0; c < 3; ++c) {
      output.components[c] = new QCheckBox(QString::fromUtf8(text.components[c]));
      output.components[c]->setObjectName(idName(text.ids[1 + c]));
      grid->addWidget(output.components[c], 1, c);
    }
    output.file = new QLineEdit;
    output.file->setObjectName(idName(text.ids[4]));
    // The path can only come from browse, which keeps the shown text in step with output.name, the
    // value the generators use.
    output.file->setReadOnly(true);
    output.browse = new QPushButton(QStringLiteral("Browse..."));
    output.browse->setObjectName(idName(text.ids[5]));
    auto* row = new QHBoxLayout;
    row->addWidget(output.file);
    row->addWidget(output.browse);
    grid->addLayout(row, 2, 0, 1, 3);
    layout->addWidget(group);
    const Which which = static_cast<Which>(i);
    // clicked is emitted for user clicks but not for setChecked, so filling the boxes in
    // onInitDialog does not run toggled. `which` is captured by value because it ends with the
    // loop pass.
    connect(output.on, &QCheckBox::clicked, this, [this, which] { toggled(which); });
    connect(output.browse, &QPushButton::clicked, this, [this, which] { browse(which); });
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  generate_ = new QPushButton(QStringLiteral("OK"));
  generate_->setObjectName(idName(kGenerateId));
  generate_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("2"));
  buttons->addWidget(generate_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(generate_, &QPushButton::clicked, this, &GenerateInstallFilesDlg::OnGenerate);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// With a null document only the attempted flag is reset; the controls stay as they are.
void GenerateInstallFilesDlg::SetDocument(QrnDoc* document) {
  document_ = document;
  onInitDialog();
}

// Tells whether a flash image was started since the last setup, not whether it succeeded.
int GenerateInstallFilesDlg::GetBioAttempted(bool* attempted) const {
  *attempted = bioAttempted_;
  return 1;
}

// Null without a document, so callers test the result or pass it through checkPointer.
CComPtr<IWorkspace> GenerateInstallFilesDlg::workspace() const {
  return document_ ? document_->workspace() : CComPtr<IWorkspace>();
}

LONG GenerateInstallFilesDlg::bit(ServerMaskProperty property) const {
  return serverMask(app_.server().p, property);
}

void GenerateInstallFilesDlg::error(const QString& text) {
  app_.services().prompter.messageBox(this, text, MB_ICONERROR);
}

void GenerateInstallFilesDlg::onInitDialog() {
  bioAttempted_ = false;
  if (!document_) return;
  try {
    LONG w = 0;
    // Each bit in w stands for a subsystem the workspace holds; the bit values themselves are
    // asked of the server, not fixed here.
    check(checkPointer(workspace().p)->get_SubsystemMask(&w));
    const LONG cmos = bit(&IServer::get_SUB_SYS_MASK_CMOS), smbios = bit(&IServer::get_SUB_SYS_MASK_SMBIOS);
    const LONG envctl = bit(&IServer::get_SUB_SYS_MASK_ENVCTL), flex = bit(&IServer::get_SUB_SYS_MASK_FLEX);
    Output& ini = outputs_[Ini];
    Output& bio = outputs_[Bio];
    Output& package = outputs_[Package];
    const bool hasFlex = (w & flex) != 0;

    // The flash image and the package need the modules component.
    if (hasFlex) {
      for (Output* o : {&bio, &package}) {
        o->on->setEnabled(true);
        o->on->setChecked(true);
        o->browse->setEnabled(true);
        // A name chosen earlier in this dialog survives a new setup and is shown again.
        o->file->setText(o->name);
      }
    } else {
      for (Output* o : {&bio, &package}) {
        disableAndUncheck(o->on);
        for (QCheckBox* c : o->components) disableAndUncheck(c);
        o->file->setEnabled(false);
        o->browse->setEnabled(false);
      }
    }
    if (w & (cmos | smbios | envctl)) {
      ini.on->setChecked(true);
      ini.file->setText(ini.name);
    }
    // Setup settings (0) and SMBIOS (1) appear in all three groups.
    const LONG shared[2] = {cmos, smbios};
    // Without the modules component, the flash image and package boxes are shown but stay disabled
    // and unticked. A workspace with SMBIOS alone gets a ticked SMBIOS box in the INI group, a
    // grey one in the other two, and no BIOS Settings box in any of them.
    for (int c = 0; c < 2; ++c) {
      if (w & shared[c]) {
        setShown(ini.components[c], true, true);
        bio.components[c]->setVisible(true);
        package.components[c]->setVisible(true);
        if (hasFlex) {
          setShown(bio.components[c], true, true);
          setShown(package.components[c], true, true);
        }
      } else {
        for (Output* o : {&ini, &bio, &package}) o->components[c]->setVisible(false);
      }
    }
    if (w & envctl)
      setShown(ini.components[2], true, true);
    else
      ini.components[2]->setVisible(false);
    for (Output* o : {&bio, &package}) {
      if (hasFlex)
        setShown(o->components[2], true, true);
      else
        o->components[2]->setVisible(false);
    }
  } catch (...) {
    error(loadString(IDS_ERROR_APP_CLOSE));
    app_.postClose();
  }
}

void GenerateInstallFilesDlg::toggled(Which which) {
  try {
    Output& output = outputs_[which];
    const bool on = output.on->isChecked();
    // Only the enabled state changes, so the ticks are still there when the group is switched on
    // again. maskOf would read them even now, but OnGenerate asks only for groups that are on.
    for (QCheckBox* c : output.components) c->setEnabled(on);
    output.file->setEnabled(on);
    output.browse->setEnabled(on);
    if (on) {
      generate_->setEnabled(true);
      return;
    }
    bool anotherOn = false;
    for (int i = 0; i < 3; ++i)
      if (i != which && outputs_[i].on->isChecked()) anotherOn = true;
    // OK goes grey only with the last group: switching INI off while the flash image is on leaves
    // it enabled.
    if (!anotherOn) generate_->setEnabled(false);
  } catch (...) {
    error(loadString(IDS_ERROR_APP_CLOSE));
    app_.postClose();
  }
}

void GenerateInstallFilesDlg::browse(Which which) {
  const ProfileSettings& settings = app_.settings();
  // Indexed by Which, so the order has to be INI, flash image, package.
  const QString folders[3] = {settings.iniDefaultDir, settings.biosDefaultDir, settings.pellarDefaultDir};
  FileDialogRequest request;
  request.owner = this;
  request.initialFolder = folders[which];
  request.filter = QString::fromUtf8(kOutputs[which].filter);
  request.defaultSuffix = QString::fromUtf8(kOutputs[which].suffix);
  // The overwrite question belongs to the file dialog; OnGenerate does not ask again before
  // writing.
  request.confirmOverwrite = true;
  // A cancelled dialog answers an empty path, which empties the name too.
  Output& output = outputs_[which];
  output.name = app_.services().prompter.saveFile(request);
  output.file->setText(output.name);
}

// Combines the bits of the ticked components: a flash image with BIOS Settings and Flex Modules
// ticked gives cmos | flex. No ticks give 0, which is passed on as it is.
LONG GenerateInstallFilesDlg::maskOf(Which which) const {
  const Output& o = outputs_[which];
  const LONG cmos = bit(&IServer::get_SUB_SYS_MASK_CMOS), smbios = bit(&IServer::get_SUB_SYS_MASK_SMBIOS);
  const LONG third =
      which == Ini ? bit(&IServer::get_SUB_SYS_MASK_ENVCTL) : bit(&IServer::get_SUB_SYS_MASK_FLEX);
  LONG mask = 0;
  if (o.components[0]->isChecked()) mask |= cmos;
  if (o.components[1]->isChecked()) mask |= smbios;
  if (o.components[2]->isChecked()) mask |= third;
  return mask;
}

void GenerateInstallFilesDlg::OnGenerate() {
  try {
    if (!outputs_[Ini].on->isChecked() && !outputs_[Bio].on->isChecked() &&
        !outputs_[Package].on->isChecked())
      return;
    // Names are checked for all outputs before any file is written, so one message lists every
    // gap. INI and package both unnamed give two lines, and nothing has been generated yet.
    QString missing;
    for (int i = 0; i < 3; ++i)
      if (outputs_[i].on->isChecked() && outputs_[i].name.isEmpty())
        missing += QStringLiteral("\n") + loadString(kOutputs[i].missingName);
    if (!missing.isEmpty()) {
      error(missing);
      return;
    }
    int count = 0;
    QString names;
    // Builds the list for the success text: "INI", then "INI and BIO", then "INI and BIO and CBU".
    // The count selects the singular or plural message.
    const auto add = [&](const char* name) {
      ++count;
      names = names.isEmpty() ? QString::fromUtf8(name)
                              : names + QStringLiteral(" and ") + QString::fromUtf8(name);
    };
    if (outputs_[Ini].on->isChecked()) {
      // A failure leaves the dialog open and skips the remaining outputs; files finished before it
      // are not removed.
      if (FAILED(GenerateIniFile())) return;
      add("INI");
    }
    if (outputs_[Bio].on->isChecked()) {
      // Set before the attempt, so GetBioAttempted answers true even when the image fails.
      bioAttempted_ = true;
      if (FAILED(GenerateBioFile())) return;
      add("BIO");
    }
    if (outputs_[Package].on->isChecked()) {
      if (FAILED(GenerateUpdatePackage())) return;
      add("CBU");
    }
    if (count > 0) {
      const QString text =
          formatText(loadString(count == 1 ? IDS_GENERATED_FILE : IDS_GENERATED_FILES), {names});
      // One of the 200 characters is left for a terminator, so the text is cut at 199.
      app_.services().prompter.messageBox(this, text.left(kSuccessBuffer - 1), MB_ICONINFORMATION);
    }
    accept();
  } catch (...) {
    error(loadString(IDS_ERROR_APP_CLOSE));
    app_.postClose();
    accept();
  }
}

// Guards the INI file: thermal data may go out only if its data tree has been modified. A mask
// without the thermal bit passes at once. An error from get_Therm is thrown to generate, while a
// tree that cannot be read counts as not configured.
bool GenerateInstallFilesDlg::zephraneConfigured(IWorkspace* workspace, LONG mask) {
  if (!(mask & bit(&IServer::get_SUB_SYS_MASK_ENVCTL))) return true;
  CComPtr<ITherm> therm;
  check(workspace->get_Therm(&therm));
  CComPtr<IThermGroup> root;
  VARIANT_BOOL modified = VARIANT_FALSE;
  if (FAILED(checkPointer(therm.p)->get_DataTree(&root)) || !root || FAILED(root->get_Modified(&modified)))
    return false;
  if (modified) return true;
  error(loadString(IDS_CONFIGURE_THERMAL_FIRST));
  return false;
}

// Common frame of the three generators. A ComError keeps its code and goes to the table of its
// output; any other exception ends in generalFailure, which also closes the program. A failing
// HRESULT that `work` returns is handed on untouched.
HRESULT GenerateInstallFilesDlg::generate(Which which, const std::function<HRESULT()>& work) {
  // Clears what an earlier output may have recorded, so that a message names only a file failure
  // of this one.
  forgetFileFailure();
  try {
    return work();
  } catch (const ComError& e) {
    return which == Ini ? iniFailure(e.code()) : imageFailure(e.code(), which);
  } catch (...) {
    return generalFailure();
  }
}

HRESULT GenerateInstallFilesDlg::GenerateIniFile() {
  return generate(Ini, [this] {
    const CComPtr<IWorkspace> ws = workspace();
    const LONG mask = maskOf(Ini);
    // Returned, not thrown, so that generate does not treat an unconfigured component as a general
    // failure and close the program.
    if (!zephraneConfigured(checkPointer(ws.p), mask)) return E_FAIL;
    check(ws->DumpIni(toBstr(outputs_[Ini].name), mask, 0));
    return S_OK;
  });
}

HRESULT GenerateInstallFilesDlg::GenerateBioFile() {
  return generate(Bio, [this] {
    const CComPtr<IWorkspace> ws = workspace();
    // The server writes straight to the chosen file here, unlike the package, which goes through a
    // scratch image.
    check(checkPointer(ws.p)->DumpBio(toBstr(outputs_[Bio].name), maskOf(Bio)));
    return S_OK;
  });
}

HRESULT GenerateInstallFilesDlg::GenerateUpdatePackage() {
  return generate(Package, [this] {
    const CComPtr<IWorkspace> ws = workspace();
    if (ws) writePackage(ws, maskOf(Package));
    return S_OK;
  });
}

// The server writes the image into a private folder; the package is then
// built in memory and replaces the target whole, so a failure never leaves a
// half-made package or spoils an earlier one.
void GenerateInstallFilesDlg::writePackage(IWorkspace* workspace, LONG mask) {
  // Has to live to the end of the function: DumpBio writes the image to its path,
  // writeUpdatePackage reads it back, and removeImage deletes it.
  const PackageScratch scratch;
  check(workspace->DumpBio(toBstr(scratch.imagePath()), mask));
  switch (writeUpdatePackage(scratch.imagePath(), outputs_[Package].name)) {
    case PackageWritten::Yes:
      break;
    case PackageWritten::WriteFailed:
      // This code makes imageFailure show the message about a destination without space. The
      // runtime_error cases are no ComError and so end in generalFailure.
      throw ComError(E_OUTOFMEMORY);  // a destination that is full or cannot take the file
    case PackageWritten::Refused:
      throw std::runtime_error("the package could not be built");
  }
  // The target has already been replaced at this point, yet an image that cannot be deleted still
  // makes the output fail.
  if (!scratch.removeImage()) throw std::runtime_error("the temporary image cannot be deleted");
}

HRESULT GenerateInstallFilesDlg::iniFailure(HRESULT hr) {
  // Only E_OUTOFMEMORY is read as a destination without room and lets the user try again; other
  // codes close the program.
  if (hr != E_OUTOFMEMORY) return generalFailure();
  error(withFailureLine(
      loadString(IDS_ERROR_GENERATING_INI) + QStringLiteral("\n") + loadString(IDS_DESTINATION_NO_SPACE),
      takeFileFailure()));
  return hr;
}

HRESULT GenerateInstallFilesDlg::imageFailure(HRESULT hr, Which which) {
  // Taken before the branches because it both helps to choose the last one and supplies its extra
  // line.
  const std::optional<FileFailure> written = takeFileFailure();
  if (hr == QRN_E_IMAGE_TOO_LARGE) {
    error(loadString(IDS_BIO_TOO_LARGE));
  } else if (hr == QRN_E_NO_VARIABLES) {
    error(loadString(IDS_NO_NON_FLEX));
    // Switches off BIOS Settings and SMBIOS in the failing group only. The dialog stays open, so
    // the next run can ask for the modules alone.
    disableAndUncheck(outputs_[which].components[0]);
    disableAndUncheck(outputs_[which].components[1]);
  } else if (hr == QRN_E_VARIABLE_TOO_LONG) {
    // The boxes stay: shorter strings, or leaving one component out, will do.
    error(loadString(IDS_VARIABLE_TOO_LONG));
  } else if (hr == E_OUTOFMEMORY || written) {
    // A disk that refuses the file while it is written is a destination without room too.
    error(withFailureLine(
        loadString(IDS_ERROR_GENERATING_BIO) + QStringLiteral("\n") + loadString(IDS_DESTINATION_NO_SPACE),
        written));
  }
  // OnGenerate stops only on a failing code, so a success code carried by an exception, such as
  // S_FALSE, becomes E_FAIL.
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT GenerateInstallFilesDlg::generalFailure() {
  // The message comes before the close request, and E_FAIL keeps OnGenerate from starting the next
  // output.
  error(withFailureLine(loadString(IDS_ERROR_APP_CLOSE), takeFileFailure()));
  app_.postClose();
  return E_FAIL;
}

}  // namespace qrn::gui
