#pragma once
// The right view: a stack of the five list panes (setup, SMBIOS, fan control,
// My System, modules) and an empty page. It shows the pane that fits the
// item selected in the workspace tree and fills it for that item, keeps the
// status bar's hint in step, gives the panes one tooltip, and passes the
// workspace window's commands to the pane shown (the command fan-out).

#include <QStackedWidget>
#include <array>

#include "platform/Types.h"

namespace qrn::gui {

class BaseWrapper;
class CMOSListView;
class FlexListView;
class ListPane;
class MySystemView;
class PaneTooltip;
class AppContext;
class QrnDoc;
class SMBIOSListView;
class ThermalManagementView;

class QrnRightView : public QStackedWidget {
  Q_OBJECT

 public:
  // Pane codes, which are also the stack's page indexes.
  enum Pane { Setup = 0, Smbios = 1, FanControl = 2, MySystem = 3, Modules = 4, None = 5 };
  // Fan-out codes of DoPaneCommand.
  enum Command {
    SelectAll = 0,
    Lock = 1,
    Hide = 2,
    RestoreSetup = 3,
    MarkAllReviewed = 4,
    ClearLockHide = 5,
    Prompt = 6,
    EditValue = 7,
    RestoreModules = 8,
    RestoreFanControl = 9,
    RestoreAll = 10,
  };
  // CanDoCommand queries.
  enum Query { CanLock = 1, CanHide = 2, CanEditValue = 3 };
  static constexpr int kPaneControlId = 130;
  // Window and tree-list styles the panes are created with.
  static constexpr DWORD kPaneStyle = 0x42D;
  static constexpr DWORD kPaneExtendedStyle = 0x8100000;

  QrnRightView(AppContext& app, QrnDoc& document, QWidget* parent = nullptr);
  ~QrnRightView() override;

  int GetActivePane() const { return activePane_; }
  bool IsActivePane(int code) const { return activePane_ == code; }
  bool CanDoCommand(int query) const;
  void DoPaneCommand(int code);
  void ShowPane(int code);
  // The document's update: hint 0 and 2 store the panes' open edits, then show the selected
  // item's pane (2 also gives it the focus).
  void OnUpdate(int hint);

  // The pane of a code, null for none; the shown pane, null when none is.
  ListPane* pane(int code) const;
  ListPane* shownPane() const { return pane(activePane_); }
  CMOSListView* setupPane() const { return setup_; }
  SMBIOSListView* smbiosPane() const { return smbios_; }
  ThermalManagementView* fanControlPane() const { return fanControl_; }
  MySystemView* mySystemPane() const { return mySystem_; }
  FlexListView* modulesPane() const { return modules_; }
  PaneTooltip* tooltip() const { return tooltip_; }

  // The pane for a tree item's type code (None for codes without one).
  static int paneOfItemType(int type);
  // The status hint's string id shown with a pane.
  static int hintOfPane(int code);

 private:
  void createPanes();
  void fillPane(BaseWrapper* item);

  AppContext& app_;
  QrnDoc& document_;
  CMOSListView* setup_ = nullptr;
  SMBIOSListView* smbios_ = nullptr;
  ThermalManagementView* fanControl_ = nullptr;
  MySystemView* mySystem_ = nullptr;
  FlexListView* modules_ = nullptr;
  std::array<ListPane*, 5> panes_{};
  PaneTooltip* tooltip_ = nullptr;
  int activePane_ = None;
  bool initialised_ = false;
};

}  // namespace qrn::gui
