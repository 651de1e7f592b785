#pragma once
// The main window's commands as data: menu texts, status prompts and tooltips,
// the toolbar's order and the accelerator table.

#include <QKeySequence>
#include <QString>
#include <span>

namespace qrn::gui {

struct CommandText {
  int id;
  const char16_t* menuText;  // "&Text\tShortcut", as the menu shows it
  const char16_t* prompt;    // "status prompt\ntooltip"
};

struct Accelerator {
  QKeyCombination keys;
  int command;
};

// Every command with a menu entry or toolbar button.
std::span<const CommandText> commandTexts();
const CommandText* commandText(int id);
// The toolbar button of a menu command with the same effect, or the other way round; 0 for none.
int twinOf(int id);
// Toolbar buttons left to right; 0 is a separator.
std::span<const int> toolbarCommands();
std::span<const Accelerator> accelerators();

}  // namespace qrn::gui
