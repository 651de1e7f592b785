/*
 * Holds the command data as constant tables and answers lookups in them, so that menus, toolbar,
 * status prompts and shortcuts draw on one source. Tables refer to each other by command id only.
 * A toolbar button that has its own id carries no texts, so a reader goes from its entry through
 * the twin table to the menu command, which has them. Nothing here changes at run time, and the
 * spans and pointers handed out stay valid as long as the program runs.
 */
#include "gui/frame/CommandTable.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gui/frame/CommandIds.h"

namespace qrn::gui {
namespace {

// The prompt of 32786 is the string table's; the others are ours, in its style.
// A command without a prompt here takes its twin's (see kTwins).
constexpr CommandText kCommands[] = {
    {ID_FILE_NEW, u"&New Workspace...\tCtrl+N", u"Create a new workspace from a BIOS file\nNew Workspace"},
    {ID_FILE_OPEN, u"&Open Workspace...\tCtrl+O", u"Open an existing workspace\nOpen Workspace"},
    {ID_FILE_CLOSE, u"&Close Workspace\tCtrl+W", u"Close the open workspace\nClose Workspace"},
    {ID_FILE_SAVE, u"&Save Workspace\tCtrl+S", u"Save the open workspace\nSave Workspace"},
    {ID_FILE_SAVE_AS, u"Save Workspace &As...",
     u"Save the open workspace with a new name\nSave Workspace As"},
    {ID_GENERATE_INSTALL_FILES, u"Generate &Installation Files...\tCtrl+I",
     u"Generate the INI file, BIO file and custom BIOS update of the workspace\nGenerate Installation Files"},
    {ID_GENERATE_INSTALL_FILES_TB, nullptr, nullptr},
    {ID_GENERATE_MEDIA, u"Generate Media...\tCtrl+Y",
     u"Copy the workspace's files to boot media\nGenerate Media"},
    {ID_GENERATE_MEDIA_TB, nullptr, nullptr},
    {ID_GENERATE_REPORT, u"Generate &Report...\tCtrl+R", u"Write a report of the workspace\nGenerate Report"},
    {ID_GENERATE_REPORT_TB, nullptr, nullptr},
    {ID_APP_EXIT, u"E&xit", u"Quit the application\nExit"},
    {ID_EDIT_CUT, u"Cu&t\tCtrl+X", u"Cut the selected text to the clipboard\nCut"},
    {ID_EDIT_COPY, u"&Copy\tCtrl+C", u"Copy the selected text to the clipboard\nCopy"},
    {ID_EDIT_PASTE, u"&Paste\tCtrl+V", u"Paste the clipboard's text\nPaste"},
    {ID_EDIT_SELECT_ALL, u"&Select All\tCtrl+A", u"Select every row of the list\nSelect All"},
    {ID_EDIT_VALUE, u"Edit &Value\tF2", u"Edit the value of the selected row\nEdit Value"},
    {ID_EDIT_LOCK, u"&Lock BIOS Setting(s)\tCtrl+L",
     u"Lock selected BIOS setting from end user\nLock BIOS setting"},
    {ID_EDIT_LOCK_TB, nullptr, nullptr},
    {ID_EDIT_HIDE, u"&Hide BIOS Setting(s)\tCtrl+H",
     u"Hide selected BIOS setting from end user\nHide BIOS setting"},
    {ID_EDIT_HIDE_TB, nullptr, nullptr},
    {ID_EDIT_PROMPT, u"Set SMBIOS Value(s) to &Prompt \tCtrl+P",
     u"Ask the end user for the selected SMBIOS value\nSet SMBIOS value to Prompt"},
    {ID_EDIT_PROMPT_TB, nullptr, nullptr},
    {ID_EDIT_CLEAR_LOCK_HIDE, u"Cl&ear All Lock/Hide Selections\tCtrl+E",
     u"Clear every lock and hide selection\nClear All Lock/Hide Selections"},
    {ID_EDIT_RESTORE_DEFAULTS, u"Restore All &Defaults\tCtrl+D",
     u"Restore the BIOS's default values\nRestore Defaults"},
    {ID_EDIT_MARK_REVIEWED, u"&Mark All Settings as Reviewed\tCtrl+M",
     u"Mark every setting as reviewed\nMark All Settings as Reviewed"},
    {ID_TOOLS_COMPONENTS, u"Add/Remove Wor&kspace Components...\tCtrl+K",
     u"Add components to or remove components from the workspace\nAdd/Remove Workspace Components"},
    {ID_TOOLS_UPDATE_RELEASE, u"Update Workspace to a Different &BIOS File...\tCtrl+B",
     u"Move the workspace to a different BIOS file\nUpdate Workspace to a Different BIOS File"},
    {ID_TOOLS_OPTIONS, u"&Options...", u"Change the default folders and warnings\nOptions"},
    {ID_VIEW_TOOLBAR, u"&Toolbar", u"Show or hide the toolbar\nToggle Toolbar"},
    {ID_VIEW_STATUS_BAR, u"&Status Bar", u"Show or hide the status bar\nToggle Status Bar"},
    {ID_HELP_TOPICS, u"&Help Topics\tF1", u"Show the help topics\nHelp Topics"},
    {ID_HELP_FEEDBACK, u"&Send Feedback", u"Send feature requests and comments\nSend Feedback"},
    {ID_APP_ABOUT, u"&About Quarnel Selvane...", u"Show the program's versions\nAbout"},
    {ID_NEXT_PANE, nullptr, u"Move to the next pane of the workspace window\nNext Pane"},
    {ID_PREV_PANE, nullptr, u"Move to the previous pane of the workspace window\nPrevious Pane"},
};

// A menu command and the toolbar button with the same effect.
constexpr std::pair<int, int> kTwins[] = {
    {ID_EDIT_LOCK, ID_EDIT_LOCK_TB},           {ID_EDIT_HIDE, ID_EDIT_HIDE_TB},
    {ID_EDIT_PROMPT, ID_EDIT_PROMPT_TB},       {ID_GENERATE_INSTALL_FILES, ID_GENERATE_INSTALL_FILES_TB},
    {ID_GENERATE_MEDIA, ID_GENERATE_MEDIA_TB}, {ID_GENERATE_REPORT, ID_GENERATE_REPORT_TB},
};

// Buttons with an id of their own stand here under that id, the others under the menu command's. A
// new button id also needs a pair in kTwins and an entry in kCommands, or it has neither texts nor
// the handler that registration shares between twins.
constexpr int kToolbar[] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    0,
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    0,
    ID_EDIT_LOCK_TB,
    ID_EDIT_HIDE_TB,
    0,
    ID_EDIT_PROMPT_TB,
    0,
    ID_GENERATE_INSTALL_FILES_TB,
    ID_GENERATE_MEDIA_TB,
    ID_GENERATE_REPORT_TB,
    0,
    ID_HELP_TOPICS,
};

// Keys lead to the menu command's id, not to the toolbar twin's. A command may have several rows:
// Cut answers to Ctrl+X and Shift+Delete, Copy to Ctrl+C and Ctrl+Insert. The shortcut after the
// tab in a menu text is a separate string, so changing a key means changing both places; Close,
// for instance, has Ctrl+W here and in its text.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECT_ALL},
    {Qt::CTRL | Qt::Key_B, ID_TOOLS_UPDATE_RELEASE},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_D, ID_EDIT_RESTORE_DEFAULTS},
    {Qt::CTRL | Qt::Key_E, ID_EDIT_CLEAR_LOCK_HIDE},
    {Qt::CTRL | Qt::Key_H, ID_EDIT_HIDE},
    {Qt::CTRL | Qt::Key_I, ID_GENERATE_INSTALL_FILES},
    {Qt::CTRL | Qt::Key_K, ID_TOOLS_COMPONENTS},
    {Qt::CTRL | Qt::Key_L, ID_EDIT_LOCK},
    {Qt::CTRL | Qt::Key_M, ID_EDIT_MARK_REVIEWED},
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_P, ID_EDIT_PROMPT},
    {Qt::CTRL | Qt::Key_R, ID_GENERATE_REPORT},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {QKeyCombination(Qt::Key_F2), ID_EDIT_VALUE},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {Qt::CTRL | Qt::Key_W, ID_FILE_CLOSE},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_Y, ID_GENERATE_MEDIA},
    // F1 is Help Topics' menu shortcut; it has no entry in the table.
    {QKeyCombination(Qt::Key_F1), ID_HELP_TOPICS},
};

}  // namespace

std::span<const CommandText> commandTexts() { return kCommands; }

// There are two kinds of null to test. An id outside the table, such as the recent file id 57616,
// gives a null pointer. An id inside it can still have null members: 32786 has neither text, and
// the pane commands 57680 and 57681 have a prompt but no menu text. The pointer refers into the
// table, so the caller does not free it.
const CommandText* commandText(int id) {
  const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [id](const CommandText& command) { return command.id == id; });
  return found == std::end(kCommands) ? nullptr : found;
}

int twinOf(int id) {
  // Each id stands in one pair only, so the first match is the answer. 32791 gives 32786 and 32786
  // gives 32791, while New Workspace (57600) is in no pair and gives 0. No command has the id 0,
  // which lets callers use the result directly as a condition.
  for (const auto& [menu, button] : kTwins) {
    if (menu == id) return button;
    if (button == id) return menu;
  }
  return 0;
}

// The zeros are part of the span, so a caller must sort them out before looking up a command;
// commandText(0) is null.
std::span<const int> toolbarCommands() { return kToolbar; }

// Because a command can occur more than once, a search by command that stops at the first row
// misses its other keys.
std::span<const Accelerator> accelerators() { return kAccelerators; }

}  // namespace qrn::gui
