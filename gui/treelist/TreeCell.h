#pragma once
// One cell of an item: what a column shows for it and how it is edited.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

#include "gui/treelist/TreeListTypes.h"

struct TreeCell {
  QString text;                 // column 0 keeps its text in the item instead
  int image = -1;               // -1: none
  std::optional<QFont> font;    // none: the control's font
  std::optional<QColor> color;  // none: the list's text colour
  int editor = OXET_EDIT;
  QStringList choices;
};
