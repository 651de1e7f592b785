#pragma once
// What the SMBIOS and fan-control panes share beyond the pane base: walking
// a server list, reading a flag, and the two ways a failure is shown.

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "gui/common/ComHelpers.h"
#include "gui/treelist/TreeListCtrl.h"
#include "platform/ComPtr.h"

namespace qrn::gui {

class QrnApp;

// A VARIANT_BOOL property as a bool; a failed call raises ComError.
template <typename Interface>
bool flagOf(Interface* object, HRESULT (Interface::*get)(VARIANT_BOOL*)) {
  VARIANT_BOOL value = VARIANT_FALSE;
  check((checkPointer(object)->*get)(&value));
  return value != VARIANT_FALSE;
}

// A BSTR property as text; a failed call raises ComError.
template <typename Interface>
QString textOf(Interface* object, HRESULT (Interface::*get)(BSTR*)) {
  CComBSTR value;
  check((checkPointer(object)->*get)(&value));
  return toQString(value);
}

// Calls `visit` with each element of a server list, GetFirst to EOL; a failed
// call raises ComError.
template <typename List, typename Element, typename Visit>
void forEachElement(List* list, Visit&& visit) {
  CComPtr<Element> element;
  check(checkPointer(list)->GetFirst(&element));
  while (element && !flagOf(list, &List::get_EOL)) {
    visit(element.p);
    element.Release();
    check(list->GetNext(&element));
  }
}

// The pane's row wrapper that is the item's data; null for an item that is
// no row of the pane.
template <typename Row>
Row* findRow(const CTreeListCtrl& pane, const std::vector<std::unique_ptr<Row>>& rows, HTREEITEM item) {
  if (!item || pane.RowOfItem(item) == -1) return nullptr;
  const ItemParam param = pane.GetItemParam(item);
  const auto found = std::find_if(rows.begin(), rows.end(), [param](const auto& row) {
    return reinterpret_cast<ItemParam>(row.get()) == param;
  });
  return found == rows.end() ? nullptr : found->get();
}

// The row under a point in the rows' viewport coordinates; null over no row.
HTREEITEM rowItemAt(const CTreeListCtrl& pane, const QPoint& point);

// "Unable to complete operation successfully." (192) in an error box.
void showOperationFailed(QrnApp& app);
// An error box with the string's text.
void showErrorText(QrnApp& app, const QString& text);
// "An error has occurred.  The application will be closed." (183), then the
// main window closes.
void closeAfterError(QrnApp& app);

}  // namespace qrn::gui
