#pragma once
// What the right view asks of each of its five panes, and what they share:
// the one-time set-up, the tip text under the pointer, Edit Value, and the
// context menu split into a build step (its entries and their states) and a
// run step, so that either can be driven on its own.

#include <QList>
#include <QString>
#include <optional>

#include "gui/treelist/TreeListCtrl.h"

namespace qrn::gui {

class PaneTooltip;
class QrnApp;
class QrnDoc;

struct PaneMenuEntry {
  int command = 0;  // 0 is a separator
  QString text;
  bool enabled = true;
  bool checked = false;
};

class ListPane : public CTreeListCtrl {
  Q_OBJECT

 public:
  explicit ListPane(QrnApp& app, QWidget* parent = nullptr);

  // Columns, images and fonts, once before the first fill.
  virtual void SetupColumns() = 0;
  // The right view's shared tooltip; false (and nothing kept) for null.
  bool SetTooltip(PaneTooltip* tooltip);
  PaneTooltip* Tooltip() const { return tooltip_; }
  // The tip for the cell under `point` (the rows' viewport coordinates, as
  // HitTestRow takes them); none over no row.
  virtual std::optional<QString> GetTipText(const QPoint& point) const = 0;
  // Edit Value: the editor of the first selected row; nothing by default.
  virtual void EditSelected() {}
  // How many rows are selected (Edit Value wants exactly one).
  int SelectedCount() const;

  // The context menu at `point` (the rows' viewport coordinates, as the
  // control's hooks get them): no entries means no menu.
  virtual QList<PaneMenuEntry> BuildContextMenu(const QPoint& point);
  virtual void RunContextCommand(int command);

 protected:
  QrnApp& app() const { return app_; }
  // The open workspace's document; null when none is open.
  QrnDoc* document() const;

  // Shows the built menu and runs the chosen entry.
  void OnContextMenu(const QPoint& point) override;

 private:
  QrnApp& app_;
  PaneTooltip* tooltip_ = nullptr;
};

}  // namespace qrn::gui
