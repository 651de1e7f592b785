// Puts the tree-list control into its demo states and saves each as a PNG:
//   treelist-demo <folder>
// writes treelist-selection.png, treelist-edit.png, treelist-choice.png,
// treelist-date.png and treelist-itemtip.png into the folder.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "gui/treelist/ItemTip.h"
#include "gui/treelist/TreeListCtrl.h"
#include "gui/treelist/TreeListView.h"

namespace {

constexpr DWORD kPaneStyle = 0x4001042D | TVS_EDITLABELS | TVS_SHOWSELALWAYS | CTreeListCtrl::WS_VISIBLE;
constexpr DWORD kPaneExtendedStyle = 0x08100000 | 0x2A380000;

// Two 16 x 16 images side by side, a green square as image 0 and a red one as image 1. The magenta
// around them must match the colour given to CImageList::FromBitmap.
QImage Swatches() {
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(Qt::magenta);
  QPainter painter(&strip);
  painter.fillRect(QRect(3, 3, 10, 10), QColor(0, 128, 0));
  painter.fillRect(QRect(19, 3, 10, 10), QColor(192, 0, 0));
  return strip;
}

struct Demo {
  CTreeListCtrl ctrl;
  CImageList images = CImageList::FromBitmap(Swatches(), 16, QColor(Qt::magenta));
  std::vector<HTREEITEM> rows;

  // Builds the control, shows it and selects rows, so that it is ready to be grabbed on return. It
  // creates widgets and therefore needs a living QApplication.
  Demo() {
    ctrl.Create(kPaneStyle, QRect(0, 0, 520, 200), nullptr, 130, kPaneExtendedStyle);
    // Column 0 holds the item's own text but gets no width; column 1 repeats the name where it can
    // be seen.
    ctrl.SetColumnWidth(0, 0);
    ctrl.AddColumn(1, {"Setting", 170, LVCFMT_LEFT, -1});
    ctrl.AddColumn(2, {"", 30, LVCFMT_CENTER, 0});
    ctrl.AddColumn(3, {"Value", 150, LVCFMT_LEFT, -1});
    ctrl.AddColumn(4, {"Date", 100, LVCFMT_LEFT, -1});
    ctrl.SetItemImageList(&images, TVSIL_NORMAL);
    ctrl.SetRowHeight(ctrl.GetRowHeight() + 7);
    const char* names[] = {"Boot order",  "Quiet boot", "Fan profile", "Serial number of the chassis",
                           "Wake on LAN", "Legacy USB"};
    for (const char* name : names) {
      HTREEITEM item = ctrl.AddItem(name);
      ctrl.SetCell(item, 1, OX_SUBITEM_TEXT, name);
      ctrl.SetCellReadOnly(item, 1);
      // The item is not yet in rows, so the size is its index and the images alternate 0, 1, 0, 1.
      ctrl.SetCell(item, 2, OX_SUBITEM_IMAGE, QString(), rows.size() % 2);
      ctrl.SetCellReadOnly(item, 2);
      ctrl.SetCell(item, 3, OX_SUBITEM_TEXT, "Enabled");
      ctrl.SetCellEditor(item, OXET_COMBO, {"Disabled", "Enabled*", "Auto"}, 3);
      ctrl.SetCell(item, 4, OX_SUBITEM_TEXT, "12/16/2026");
      ctrl.SetCellEditor(item, OXET_CALENDAR, {}, 4);
      rows.push_back(item);
    }
    // A long text for the 150-pixel Value column, with a plain edit field in place of the list;
    // the edit and item-tip pictures both use this cell.
    ctrl.SetCellText(rows[3], 3, "QX-0042-7781-AB-the-long-serial");
    ctrl.SetCellEditor(rows[3], OXET_EDIT, {}, 3);
    QFont bold = ctrl.font();
    bold.setBold(true);
    ctrl.SetCell(rows[2], 3, OX_SUBITEM_FONT | OX_SUBITEM_COLOR, QString(), -1, &bold, QColor(0, 0, 160));
    ctrl.DisableItem(rows[5], true);
    ctrl.show();
    // With multiple selection on, each call adds its row, and the last one leaves the caret on
    // rows[4].
    ctrl.SelectCaret(rows[1]);
    ctrl.SelectCaret(rows[2]);
    ctrl.SelectCaret(rows[4]);
    ctrl.setFocus();
    ctrl.activateWindow();
    Settle();
  }

  // Handling events can post new ones, such as repaints after a focus change, so a few passes are
  // made. None of them waits for events still to come.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  bool Save(const QDir& folder, const char* name, const QPixmap& pixmap) {
    const QString path = folder.filePath(name);
    if (!pixmap.save(path, "PNG")) {
      std::fprintf(stderr, "treelist-demo: cannot write %s\n", qPrintable(path));
      return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
  }

  // The picture must be taken while the editor is open, so focus goes back to the control only
  // after the grab. If no editor opened, the picture is still saved.
  bool Edit(const QDir& folder, const char* name, HTREEITEM item, int column) {
    ctrl.BeginCellEdit(item, column);
    Settle();
    const bool saved = Save(folder, name, ctrl.grab());
    if (QWidget* editor = ctrl.View()->ActiveEditor()) {
      editor->clearFocus();
      ctrl.setFocus();
    }
    Settle();
    return saved;
  }

  bool ItemTip(const QDir& folder) {
    const QRect cell = ctrl.View()->ColumnRect(ctrl.RowOfItem(rows[3]), 3);
    ctrl.View()->ShowItemTipAt(cell.center());
    Settle();
    QPixmap shot = ctrl.grab();
    // The tip is a window of its own, which ctrl.grab() does not capture, so it is painted into
    // the picture at its screen position mapped to the control.
    CItemTip* tip = ctrl.View()->ItemTipWindow();
    if (tip->isVisible()) {
      // The painter ends with this block, before the pixmap is saved.
      QPainter painter(&shot);
      painter.drawPixmap(ctrl.mapFromGlobal(tip->pos()), tip->grab());
    }
    tip->hide();
    return Save(folder, "treelist-itemtip.png", shot);
  }
};

}  // namespace

// Returns 2 for wrong usage, 1 if the folder cannot be made or a picture cannot be written, and 0
// otherwise.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: treelist-demo <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) return 1;
  Demo demo;
  bool ok = demo.Save(folder, "treelist-selection.png", demo.ctrl.grab());
  // The call stands before && ok, so one failed picture does not keep the later ones from being
  // made.
  ok = demo.Edit(folder, "treelist-edit.png", demo.rows[3], 3) && ok;
  ok = demo.Edit(folder, "treelist-choice.png", demo.rows[0], 3) && ok;
  ok = demo.Edit(folder, "treelist-date.png", demo.rows[1], 4) && ok;
  ok = demo.ItemTip(folder) && ok;
  return ok ? 0 : 1;
}
