#pragma once
// The data of a tree item or of a pane's row: a type code and one counted
// reference to the server object the item stands for. The tree owns the
// wrappers of its items, each pane those of its rows.

#include <QString>
#include <QStringList>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

enum WrapperType : int {
  WRAPPER_MY_SYSTEM_MENU_ITEM = 0,
  WRAPPER_CMOS_MENU_ITEM = 1,
  WRAPPER_SMBIOS_MENU_ITEM = 2,
  WRAPPER_FLEX_MENU_ITEM = 4,
  WRAPPER_THERM_MENU_ITEM = 5,
  WRAPPER_MY_SYSTEM_OBJ = 14,
  WRAPPER_FLEX_OBJ = 15,
  WRAPPER_CMOS_OBJ = 16,
  WRAPPER_SMBIOS_OBJ = 17,
  WRAPPER_THERM_OBJ = 19,
};

class BaseWrapper {
 public:
  explicit BaseWrapper(int type) : type(type) {}
  virtual ~BaseWrapper() = default;
  BaseWrapper(const BaseWrapper&) = delete;
  BaseWrapper& operator=(const BaseWrapper&) = delete;

  const int type;
};

// A wrapper holding one node of interface `Node`.
template <typename Node, int Type>
class NodeWrapper : public BaseWrapper {
 public:
  static constexpr int kType = Type;
  NodeWrapper() : BaseWrapper(Type) {}

  // Keeps a reference of its own and releases the one the caller passed in.
  void setNode(Node* node) {
    node_ = node;
    if (node) node->Release();
  }
  // The node with a reference of the caller's own (null when there is none).
  CComPtr<Node> node() const { return node_; }

 private:
  CComPtr<Node> node_;
};

// A pane's row: its node, the texts of its choices and its help text.
template <typename Node, int Type>
class RowWrapper : public NodeWrapper<Node, Type> {
 public:
  QStringList choices;
  // Empty text stores `emptyHelpText` instead.
  void setHelpText(const QString& text);
  const QString& helpText() const { return helpText_; }

 private:
  QString helpText_;
};

}  // namespace qrn::gui
