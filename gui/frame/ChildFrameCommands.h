#pragma once
// The workspace window's Edit and Help commands: Lock, Hide, Prompt, Edit
// Value, Select All, Clear All Lock/Hide Selections, Restore Defaults (its
// text follows the pane shown), Mark All Settings as Reviewed, Cut, Copy,
// Paste, Help Topics (by pane) and Send Feedback, each with its enabler. Most
// go to the right view's command fan-out; without a right view Lock and Hide
// are disabled and the others do nothing.

class QWidget;

namespace qrn::gui {

class AppContext;
class ChildFrame;
class MainWindow;

// The commands of the open workspace, shown in `frame`.
void registerChildFrameCommands(AppContext& app, MainWindow& window, ChildFrame& frame);

// Cut, Copy and Paste act on the focused line edit, plain-text edit or text
// edit; these say whether they can, for the widget given.
bool canCutOrCopy(const QWidget* focus);
bool canPaste(const QWidget* focus);

}  // namespace qrn::gui
