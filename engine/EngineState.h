#pragma once
// What the engine holds: an immutable flash image and the changes made to it
// since it was loaded (selection, user data, badges, variables). Every rule
// of a change lives here; the COM objects only translate.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/FlashImage.h"
#include "platform/HResult.h"

struct ModuleState {
  bool selected = false;
  // The picture the module carries; null for none.
  std::shared_ptr<const std::vector<std::uint8_t>> userData;
  std::int32_t badgeX = 0;
  std::int32_t badgeY = 0;
  bool badgeShown = false;
};

class EngineState {
 public:
  // The image's own state.
  explicit EngineState(std::shared_ptr<const FlashImage> image);

  const FlashImage& image() const { return *image_; }
  std::size_t moduleCount() const { return modules_.size(); }
  const ModuleState& module(std::size_t index) const { return modules_[index]; }
  const FlashModule& record(std::size_t index) const { return image_->modules()[index]; }
  // The module as the image stores it.
  ModuleState storedModule(std::size_t index) const;
  // The current contents of a declared variable; set() tells whether it was set since the load.
  std::span<const std::uint8_t> variable(std::size_t index) const;
  bool variableSet(std::size_t index) const { return variables_[index].has_value(); }

  // Selecting selects every module the module requires, transitively;
  // deselecting deselects every module that requires it. E_FAIL, with
  // nothing changed, when that would change a locked module or select one
  // whose payload was left out of the image.
  HRESULT select(std::size_t index, bool select);
  // Each unlocked module to its default, then what those require.
  void restoreDefaults();
  // Back to the image's own state.
  void undo();
  // capacity - fixed firmware - payloads and user data of the selected
  // modules - the variables' current contents (as stored, or as set); so a
  // written image read back has the same space left. Clamped to 32 bits.
  LONG sizeRemaining() const;

  // E_INVALIDARG unless the bytes are a picture; FLEX_E_PICTURE_TOO_LARGE for
  // one above a logo's pixels or the module's maximum of bytes.
  HRESULT setUserData(std::size_t index, std::vector<std::uint8_t> bytes);
  void removeUserData(std::size_t index);
  // E_INVALIDARG for a negative position.
  HRESULT setBadgeX(std::size_t index, LONG x);
  HRESULT setBadgeY(std::size_t index, LONG y);
  void setBadgeShown(std::size_t index, bool shown);

  // The variable becomes (current & ~mask) | (data & mask) over the data's
  // length (a longer variable keeps its tail). E_FAIL without a variable
  // store or for an undeclared vendor and name; FLEX_E_VARIABLE_TOO_LONG for
  // data longer than declared.
  HRESULT setVariable(const GUID& vendor, std::u16string_view name, std::span<const std::uint8_t> data,
                      std::span<const std::uint8_t> mask);

  // For a saved state being restored: the recorded value, checked as a
  // change would be (a locked module keeps its stored selection).
  HRESULT restoreSelection(std::size_t index, bool selected);
  HRESULT restoreVariable(std::size_t index, std::vector<std::uint8_t> contents);
  // Each coordinate non-negative, as a setter takes it, or the one the image
  // stores (the format keeps badges signed, so an image may hold a negative one).
  HRESULT restoreBadge(std::size_t index, LONG x, LONG y, bool shown);

 private:
  bool selectable(std::size_t index) const;

  std::shared_ptr<const FlashImage> image_;
  std::vector<ModuleState> modules_;
  std::vector<std::optional<std::vector<std::uint8_t>>> variables_;
  // Modules that module i requires, and modules that require module i.
  std::vector<std::vector<std::size_t>> requirements_;
  std::vector<std::vector<std::size_t>> dependants_;
};
