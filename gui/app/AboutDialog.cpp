/*
 * Builds the dialog that shows the versions of the package, the server and the engine, together
 * with a support text. The constructor does all the work: it first asks the server for both
 * version strings over COM, then creates the widgets and fills them once, so nothing is refreshed
 * later. A failure to read the server's version goes through the common error check, while an
 * engine version that cannot be read is only replaced by a text. Controls carry their numeric ids
 * as object names.
 */
#include "gui/app/AboutDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/ApplicationIcon.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/ProductKey.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace qrn::gui {
namespace {

// The field is created without a parent; the form row it is added to hands it to the group box,
// which then deletes it.
QLineEdit* readOnlyField(int id, const QString& text) {
  auto* field = new QLineEdit(text);
  field->setObjectName(QString::number(id));
  field->setReadOnly(true);
  // A version is read whole, not scrolled through.
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance(text) + 16);
  return field;
}

}  // namespace

AboutDialog::AboutDialog(IServer* server, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("About Tavix® Quarnel Selvane"));

  CComBSTR serverVersion;
  // Checks the pointer before its first use, which the direct call for the engine version below
  // relies on.
  check(checkPointer(server)->get_Version(&serverVersion));
  CComBSTR engineVersion;
  // The result is kept and not checked like the one above, because the dialog should still open
  // when no engine version can be had.
  const HRESULT engineRead = server->get_EfiFlexEngineVersion(&engineVersion);
  const QString engineText = SUCCEEDED(engineRead) ? toQString(engineVersion) : loadString(IDS_UNAVAILABLE);

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(applicationIcon().pixmap(32, 32));
  // Stretch 0 here and 1 for the names give all spare width to the text, and the icon stays at the
  // top beside the two lines.
  heading->addWidget(icon, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  auto* product = new QLabel(loadString(IDS_APP_NAME));
  product->setStyleSheet(QStringLiteral("font-weight: bold"));
  names->addWidget(product);
  names->addWidget(new QLabel(QStringLiteral("Copyright © Tavix. All rights reserved.")));
  heading->addLayout(names, 1);
  layout->addLayout(heading);

  auto* versions = new QGroupBox(QStringLiteral("Version Information"));
  auto* form = new QFormLayout(versions);
  form->addRow(QStringLiteral("Package:"), readOnlyField(kPackageVersionId, ProductKey::packageVersion()));
  form->addRow(QStringLiteral("Tavix® Quarnel Selvane:"),
               readOnlyField(kServerVersionId, toQString(serverVersion)));
  form->addRow(QStringLiteral("Detected VeltoFlexCom.dll:"), readOnlyField(kEngineVersionId, engineText));
  layout->addWidget(versions);

  auto* support = new QPlainTextEdit(loadString(IDS_SUPPORT_TEXT));
  support->setObjectName(QString::number(kSupportTextId));
  support->setReadOnly(true);
  layout->addWidget(support);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("1"));
  // The button box only emits a signal; without this connection Ok would not close the dialog.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // The version fields come first in the tab order, but there is nothing to type in them.
  ok->setFocus();
}

}  // namespace qrn::gui
