#pragma once
// The ten wrapper classes: five for the tree's items, five for the panes' rows.

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/tree/BaseWrapper.h"

namespace qrn::gui {

// The modules item holds no node.
class WrapperFlexMenuItem : public BaseWrapper {
 public:
  static constexpr int kType = WRAPPER_FLEX_MENU_ITEM;
  WrapperFlexMenuItem() : BaseWrapper(kType) {}
};

using WrapperMySystemMenuItem = NodeWrapper<IWorkspace, WRAPPER_MY_SYSTEM_MENU_ITEM>;
using WrapperCmosMenuItem = NodeWrapper<IGroupNode, WRAPPER_CMOS_MENU_ITEM>;
using WrapperSmbiosMenuItem = NodeWrapper<ISmbiosList, WRAPPER_SMBIOS_MENU_ITEM>;
using WrapperThermMenuItem = NodeWrapper<IThermGroup, WRAPPER_THERM_MENU_ITEM>;

using WrapperMySystemObj = RowWrapper<IWorkspace, WRAPPER_MY_SYSTEM_OBJ>;
using WrapperFlexObj = RowWrapper<IFlexModule, WRAPPER_FLEX_OBJ>;
using WrapperCmosObj = RowWrapper<ISettingNode, WRAPPER_CMOS_OBJ>;
using WrapperSmbiosObj = RowWrapper<ISmbiosNode, WRAPPER_SMBIOS_OBJ>;
using WrapperThermObj = RowWrapper<IThermSetting, WRAPPER_THERM_OBJ>;

// Empty help text shows how to edit; the modules row says how to change modules.
template <typename Node, int Type>
void RowWrapper<Node, Type>::setHelpText(const QString& text) {
  if (!text.isEmpty())
    helpText_ = text;
  else
    helpText_ = loadString(Type == WRAPPER_FLEX_OBJ ? IDS_RIGHT_CLICK_MODULE : IDS_DOUBLE_CLICK_TO_EDIT);
}

}  // namespace qrn::gui
