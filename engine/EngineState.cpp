#include "engine/EngineState.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/EngineInterfaces.h"
#include "engine/FlashImageRecords.h"
#include "engine/PictureCheck.h"

using namespace flash_image;

namespace {

// Every module reached from `start` along `edges`, start included.
std::vector<std::size_t> reach(std::size_t start, std::size_t count,
                               const std::vector<std::vector<std::size_t>>& edges) {
  std::vector<bool> seen(count, false);
  std::vector<std::size_t> order{start}, work{start};
  seen[start] = true;
  while (!work.empty()) {
    const std::size_t i = work.back();
    work.pop_back();
    for (std::size_t next : edges[i]) {
      if (seen[next]) continue;
      seen[next] = true;
      order.push_back(next);
      work.push_back(next);
    }
  }
  return order;
}

}  // namespace

EngineState::EngineState(std::shared_ptr<const FlashImage> image) : image_(std::move(image)) {
  const auto& records = image_->modules();
  dependants_.resize(records.size());
  requirements_.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    requirements_[i] = records[i].required;
    for (std::size_t r : records[i].required) dependants_[r].push_back(i);
  }
  undo();
}

ModuleState EngineState::storedModule(std::size_t index) const {
  const FlashModule& m = record(index);
  ModuleState s;
  s.selected = m.has(kModSelected);
  if (m.userSize > 0) {
    const auto bytes = image_->userData(m);
    s.userData = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  }
  s.badgeX = m.badgeX;
  s.badgeY = m.badgeY;
  s.badgeShown = m.badgeShown;
  return s;
}

std::span<const std::uint8_t> EngineState::variable(std::size_t index) const {
  if (variables_[index]) return *variables_[index];
  return image_->contents(image_->variables()[index]);
}

void EngineState::undo() {
  modules_.clear();
  modules_.reserve(image_->modules().size());
  for (std::size_t i = 0; i < image_->modules().size(); ++i) modules_.push_back(storedModule(i));
  variables_.assign(image_->variables().size(), std::nullopt);
}

bool EngineState::selectable(std::size_t index) const { return !record(index).has(kModPayloadLeftOut); }

HRESULT EngineState::select(std::size_t index, bool select) {
  const std::vector<std::size_t> affected =
      reach(index, modules_.size(), select ? requirements_ : dependants_);
  for (std::size_t i : affected) {
    if (modules_[i].selected == select) continue;
    if (record(i).has(kModLocked) || (select && !selectable(i))) return E_FAIL;
  }
  for (std::size_t i : affected) modules_[i].selected = select;
  return S_OK;
}

void EngineState::restoreDefaults() {
  std::vector<std::size_t> work;
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    const FlashModule& m = record(i);
    if (m.has(kModLocked)) continue;
    modules_[i].selected = m.has(kModDefaultSelected) && selectable(i);
    if (modules_[i].selected) work.push_back(i);
  }
  while (!work.empty()) {
    const std::size_t i = work.back();
    work.pop_back();
    for (std::size_t r : requirements_[i]) {
      if (modules_[r].selected || record(r).has(kModLocked) || !selectable(r)) continue;
      modules_[r].selected = true;
      work.push_back(r);
    }
  }
}

LONG EngineState::sizeRemaining() const {
  const Header& h = image_->header();
  std::int64_t left = static_cast<std::int64_t>(h.capacity) - h.fixedSize;
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    if (!modules_[i].selected) continue;
    left -= record(i).payloadSize;
    if (modules_[i].userData) left -= static_cast<std::int64_t>(modules_[i].userData->size());
  }
  for (std::size_t i = 0; i < variables_.size(); ++i) left -= static_cast<std::int64_t>(variable(i).size());
  return static_cast<LONG>(
      std::clamp<std::int64_t>(left, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

HRESULT EngineState::setUserData(std::size_t index, std::vector<std::uint8_t> bytes) {
  switch (pictureFit(bytes)) {
    case PictureFit::NotAPicture:
      return E_INVALIDARG;
    case PictureFit::TooLarge:
      return FLEX_E_PICTURE_TOO_LARGE;
    case PictureFit::Fits:
      break;
  }
  if (bytes.size() > record(index).userMax) return FLEX_E_PICTURE_TOO_LARGE;
  modules_[index].userData = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return S_OK;
}

void EngineState::removeUserData(std::size_t index) { modules_[index].userData.reset(); }

HRESULT EngineState::setBadgeX(std::size_t index, LONG x) {
  if (x < 0) return E_INVALIDARG;
  modules_[index].badgeX = x;
  return S_OK;
}

HRESULT EngineState::setBadgeY(std::size_t index, LONG y) {
  if (y < 0) return E_INVALIDARG;
  modules_[index].badgeY = y;
  return S_OK;
}

void EngineState::setBadgeShown(std::size_t index, bool shown) { modules_[index].badgeShown = shown; }

HRESULT EngineState::setVariable(const GUID& vendor, std::u16string_view name,
                                 std::span<const std::uint8_t> data, std::span<const std::uint8_t> mask) {
  if (!image_->hasVariableStore() || data.size() != mask.size()) return E_FAIL;
  const std::size_t index = image_->findVariable(vendor, name);
  if (index == FlashImage::npos) return E_FAIL;
  if (data.size() > image_->variables()[index].maxSize) return FLEX_E_VARIABLE_TOO_LONG;
  const auto current = variable(index);
  std::vector<std::uint8_t> merged(current.begin(), current.end());
  if (merged.size() < data.size()) merged.resize(data.size(), 0);
  for (std::size_t i = 0; i < data.size(); ++i)
    merged[i] = static_cast<std::uint8_t>((merged[i] & ~mask[i]) | (data[i] & mask[i]));
  variables_[index] = std::move(merged);
  return S_OK;
}

HRESULT EngineState::restoreSelection(std::size_t index, bool selected) {
  if (index >= modules_.size()) return E_FAIL;
  if (selected != record(index).has(kModSelected) && record(index).has(kModLocked)) return E_FAIL;
  if (selected && !selectable(index)) return E_FAIL;
  modules_[index].selected = selected;
  return S_OK;
}

HRESULT EngineState::restoreVariable(std::size_t index, std::vector<std::uint8_t> contents) {
  if (index >= variables_.size() || contents.size() > image_->variables()[index].maxSize) return E_FAIL;
  variables_[index] = std::move(contents);
  return S_OK;
}

HRESULT EngineState::restoreBadge(std::size_t index, LONG x, LONG y, bool shown) {
  if (index >= modules_.size()) return E_FAIL;
  const FlashModule& stored = record(index);
  if ((x < 0 && x != stored.badgeX) || (y < 0 && y != stored.badgeY)) return E_FAIL;
  modules_[index].badgeX = x;
  modules_[index].badgeY = y;
  modules_[index].badgeShown = shown;
  return S_OK;
}
