/*
 * Shows a plain white label that takes the keyboard focus when the document's viewsUpdated signal
 * carries the FocusRightView hint; other hints change nothing here.
 */
#include "gui/frame/PlaceholderView.h"

#include "gui/document/QrnDoc.h"

namespace qrn::gui {

PlaceholderView::PlaceholderView(QrnDoc& document, QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("RightView"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("background: white"));
  connect(&document, &QrnDoc::viewsUpdated, this, [this](int hint) {
    if (hint == QrnDoc::FocusRightView) setFocus();
  });
}

}  // namespace qrn::gui
