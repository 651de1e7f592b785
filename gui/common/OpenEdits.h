#pragma once
// The cell edits open in a workspace's window, as the document sees them: it
// ends them before it saves or closes, so the file holds what the cells show.

namespace qrn::gui {

class OpenEdits {
 public:
  // Ends and stores the open edits; false when a value was refused (the box has
  // shown and the editor stays open on it): what asked must stop.
  virtual bool endOpenEdits() = 0;

 protected:
  ~OpenEdits() = default;
};

}  // namespace qrn::gui
