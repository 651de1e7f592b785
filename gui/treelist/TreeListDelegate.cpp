/*
 * Paints the cells of the tree list and supplies the widgets for editing them in place. Painting
 * starts in paint, which looks up the row's item in the view's model and hands a filled Cell to
 * PaintCell for background, images and text. For an edit, createEditor picks the widget by the
 * cell's editor kind, setEditorData loads the cell's text into it and updateEditorGeometry places
 * it over the text area. Nothing goes back through setModelData; EditorText reads what the widget
 * shows. Geometry, fonts and selection state come from view_.
 */
#include "gui/treelist/TreeListDelegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPainter>

#include "gui/treelist/TreeListView.h"

namespace {

constexpr int kTextMargin = 2;
constexpr int kChoiceRows = 5;

Qt::Alignment HorizontalAlignment(int format) {
  return format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
}

}  // namespace

CTreeListDelegate::CTreeListDelegate(CTreeListView* view) : QStyledItemDelegate(view), view_(view) {}

// The first rule that applies wins: highlight while the view has focus, then disabled, then the
// cell's own colour, then the palette's text colour. A highlighted cell in a view without focus
// therefore keeps its normal colour, on the Button background that BackgroundColor gives it.
QColor CTreeListDelegate::TextColor(const CTreeItem* item, int column, bool highlighted) const {
  const QPalette& palette = view_->palette();
  if (highlighted && view_->hasFocus()) return palette.color(QPalette::HighlightedText);
  if (item->disabled) return palette.color(QPalette::Dark);
  const TreeCell* cell = item->Cell(column);
  if (cell && cell->color) return *cell->color;
  return palette.color(QPalette::Text);
}

QColor CTreeListDelegate::BackgroundColor(bool highlighted) const {
  const QPalette& palette = view_->palette();
  if (highlighted) return palette.color(view_->hasFocus() ? QPalette::Highlight : QPalette::Button);
  return palette.color(view_->isEnabled() ? QPalette::Base : QPalette::Button);
}

// Column 0 takes its image from the item, choosing by whether the row is selected; other columns
// take it from their cell, if they have one.
void CTreeListDelegate::DrawImage(QPainter& painter, const Cell& cell, const QRect& imageRect) const {
  const CImageList* images = view_->NormalImages();
  if (!images || imageRect.isNull()) return;
  int index = -1;
  if (cell.column == 0) {
    const bool selected = view_->IsRowSelected(cell.row);
    index = selected ? cell.item->selectedImage : cell.item->image;
  } else if (const TreeCell* c = cell.item->Cell(cell.column)) {
    index = c->image;
  }
  if (!images->IsValidIndex(index)) return;
  images->Draw(painter, index, imageRect.topLeft());
  // Outside column 0 a highlighted image takes on the highlight colour.
  if (cell.highlighted && cell.column != 0) {
    QColor blend = BackgroundColor(true);
    // Alpha 128 of 255 leaves the image about half visible under the tint.
    blend.setAlpha(128);
    painter.fillRect(imageRect, blend);
  }
}

void CTreeListDelegate::PaintCell(QPainter& painter, const Cell& cell) const {
  // The clip, font and pen set below must not carry over to whatever is drawn next with this
  // painter.
  painter.save();
  painter.setClipRect(cell.rect);
  painter.fillRect(cell.rect, BackgroundColor(cell.highlighted));
  if (cell.column == 0) {
    const int stateIndex = CTreeListView::StateImageIndex(cell.item);
    const CImageList* states = view_->StateImages();
    if (states && states->IsValidIndex(stateIndex)) {
      const QSize size = states->ImageSize();
      // The state image stands at the cell's left edge, centred in height: a 16 pixel image in a
      // 20 pixel row starts 2 pixels down.
      states->Draw(painter, stateIndex,
                   QPoint(cell.rect.left(), cell.rect.top() + (cell.rect.height() - size.height()) / 2));
    }
  }
  DrawImage(painter, cell, view_->CellImageRect(cell.item, cell.row, cell.column));

  const QString text = view_->ListModel()->CellText(cell.item, cell.column);
  if (!text.isEmpty()) {
    QRect area = view_->CellTextArea(cell.item, cell.row, cell.column);
    // Only the left and right edges of the text area are kept; with the cell's full height,
    // AlignVCenter centres the text in the row.
    area.setTop(cell.rect.top());
    area.setBottom(cell.rect.bottom());
    painter.setFont(view_->CellFont(cell.item, cell.column));
    painter.setPen(TextColor(cell.item, cell.column, cell.highlighted));
    const int format = view_->ListModel()->Column(cell.column).format;
    // The margin comes off both sides, so an area 100 pixels wide leaves 96 for the text.
    painter.drawText(area.adjusted(kTextMargin, 0, -kTextMargin, 0),
                     int(HorizontalAlignment(format) | Qt::AlignVCenter | Qt::TextSingleLine), text);
  }
  painter.restore();
}

void CTreeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  Cell cell;
  cell.item = view_->ListModel()->ItemAtRow(index.row());
  if (!cell.item) return;
  cell.rect = option.rect;
  cell.row = index.row();
  cell.column = index.column();
  cell.highlighted = (option.state & QStyle::State_Selected) != 0;
  PaintCell(*painter, cell);
}

QSize CTreeListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(0, view_->EffectiveRowHeight());
}

// Null means that no editor opens: the item has no cell in this column, or the cell's kind is none
// of the three below. The widget belongs to parent.
QWidget* CTreeListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
  const CTreeItem* item = view_->ListModel()->ItemAtRow(index.row());
  const TreeCell* cell = item ? item->Cell(index.column()) : nullptr;
  if (!cell) return nullptr;
  QWidget* editor = nullptr;
  switch (cell->editor) {
    case OXET_EDIT: {
      auto* edit = new QLineEdit(parent);
      edit->setFrame(false);
      edit->setAlignment(HorizontalAlignment(view_->ListModel()->Column(index.column()).format));
      editor = edit;
      break;
    }
    case OXET_COMBO: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      combo->setMaxVisibleItems(kChoiceRows);
      combo->addItems(cell->choices);
      editor = combo;
      break;
    }
    case OXET_CALENDAR: {
      auto* date = new QDateEdit(parent);
      date->setCalendarPopup(true);
      date->setDisplayFormat(DateFormat);
      editor = date;
      break;
    }
    default:
      return nullptr;
  }
  editor->setObjectName("cellEditor");
  editor->setFont(view_->font());
  return editor;
}

void CTreeListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const CTreeItem* item = view_->ListModel()->ItemAtRow(index.row());
  if (!item) return;
  const QString text = view_->ListModel()->CellText(item, index.column());
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
    edit->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    int match = -1;
    // Picks the first entry that begins with the cell's text, ignoring case: "hi" with the choices
    // Low and High gives 1. An empty text matches the first entry, and no match leaves -1, a list
    // with nothing chosen.
    for (int i = 0; i < combo->count() && match < 0; ++i)
      if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) match = i;
    combo->setCurrentIndex(match);
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    QDate value = QDate::fromString(text, DateFormat);
    // A text not in DateFormat gets a second try as an ISO date. If that fails too, the editor
    // opens on today's date, since a date editor cannot stand empty.
    if (!value.isValid()) value = QDate::fromString(text, Qt::ISODate);
    date->setDate(value.isValid() ? value : QDate::currentDate());
  }
}

void CTreeListDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
  // The control stores an edit's text itself, once its end step ran.
}

// A date comes back in DateFormat, because createEditor made that the display format.
QString CTreeListDelegate::EditorText(QWidget* editor) {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
  if (auto* date = qobject_cast<QDateEdit*>(editor)) return date->text();
  return QString();
}

int CTreeListDelegate::EditorChoice(QWidget* editor) {
  const auto* combo = qobject_cast<QComboBox*>(editor);
  return combo ? combo->currentIndex() : -1;
}

void CTreeListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
  const CTreeItem* item = view_->ListModel()->ItemAtRow(index.row());
  if (!item) return;
  QRect area = view_->CellTextArea(item, index.row(), index.column());
  const QRect cell = view_->ColumnRect(index.row(), index.column());
  area.setTop(cell.top());
  area.setBottom(cell.bottom());
  // A text area reaching past the viewport is cut for the edit box, so its right end and the caret
  // stay in sight: 150 to 399 in a viewport 300 wide becomes 150 to 299. The other editors keep
  // the full area.
  if (qobject_cast<QLineEdit*>(editor)) area = area.intersected(view_->viewport()->rect());
  editor->setGeometry(area);
}
