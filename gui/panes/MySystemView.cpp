/*
 * Shows facts about the workspace as read-only rows. A table pairs each label with the workspace
 * getter that supplies its value and with a help text, and filling the pane walks that table. Each
 * list row points at a wrapper that rows_ owns, and the tooltip reads the help text back through
 * that pointer.
 */
#include "gui/panes/MySystemView.h"

#include <exception>

#include "gui/common/ComHelpers.h"

namespace qrn::gui {
namespace {

struct InfoRow {
  int label;
  // A pointer to the getter lets one loop read every row. The getter fills a BSTR that the caller
  // must free, which CComBSTR does in FillInfo.
  HRESULT (IWorkspace::*value)(BSTR*);
  int help;
};

const InfoRow kRows[] = {
    {IDS_QRN_BIOS_FILE, &IWorkspace::get_MapFilePath, IDS_QRN_BIOS_FILE_HELP},
    {IDS_BIOS_ID, &IWorkspace::get_BIOSID, IDS_BIOS_ID_HELP},
    {IDS_BIOS_BUILD_DATE, &IWorkspace::get_BIOSBuildDate, IDS_BIOS_BUILD_DATE_HELP},
};

}  // namespace

MySystemView::MySystemView(AppContext& app, QWidget* parent) : ListPane(app, parent) {}

MySystemView::~MySystemView() { DeleteRows(); }

void MySystemView::SetupColumns() {
  try {
    RemoveAllColumnsAndItems();
    ModifyExtendedStyle(0, kPaneExtendedStyle);
    ModifyTreeStyle(0, kPaneTreeStyle);
    AddColumn(0, TreeListColumn{QString(), 0, LVCFMT_LEFT, -1});
    AddColumn(1, TreeListColumn{QString(), 26, LVCFMT_CENTER, -1});
    AddColumn(2, TreeListColumn{QStringLiteral("Item"), 180, LVCFMT_LEFT, -1});
    AddColumn(3, TreeListColumn{QStringLiteral("Value"), 180, LVCFMT_LEFT, -1});
    ApplyPaneRowHeight();
  } catch (const std::exception&) {
    // Set-up asks the server nothing, so only memory can run out: the pane stays as far as it got.
  }
}

void MySystemView::DeleteRows() {
  // The list rows hold bare pointers to the wrappers, so they go before rows_ is cleared.
  if (ItemCount() > 0) RemoveAllItems();
  rows_.clear();
}

bool MySystemView::FillInfo(WrapperMySystemMenuItem* item) {
  DeleteRows();
  if (!item) return false;
  HideTooltip();
  CComPtr<IWorkspace> workspace = item->node();
  // An item without a workspace leaves the pane empty and still answers true; so does a failed
  // read, after its message.
  if (!workspace) return true;
  try {
    for (const InfoRow& info : kRows) {
      auto wrapper = std::make_unique<WrapperMySystemObj>();
      HTREEITEM row = AddRow(wrapper.get());
      CComBSTR value;
      // The row is already in the list here but its wrapper is not yet in rows_. If the second
      // getter fails, the list has two rows and rows_ one, so the handler removes row 1 and keeps
      // row 0.
      check(((*workspace).*info.value)(&value));
      SetCellText(row, 2, loadString(info.label));
      SetCellText(row, 3, toQString(value));
      CComPtr<IWorkspace> held = workspace;
      wrapper->setNode(held.Detach());
      wrapper->setHelpText(loadString(info.help));
      rows_.push_back(std::move(wrapper));
      for (int column : {0, 2, 3}) SetCellReadOnly(row, column);
    }
  } catch (const ComError&) {
    // A row whose wrapper was not kept goes again.
    for (int r = RowCount() - 1; r >= static_cast<int>(rows_.size()); --r) RemoveItem(ItemAtRow(r));
    ShowOperationFailed();
  }
  return true;
}

std::optional<QString> MySystemView::GetTipText(const QPoint& point) const {
  const WrapperMySystemObj* wrapper = RowWrapperOf<WrapperMySystemObj>(ItemAtPoint(point));
  if (!wrapper) return std::nullopt;
  return wrapper->helpText();
}

}  // namespace qrn::gui
