#include "imaging/core/ImageProcessor.h"

#include <algorithm>

QRN_IMPLEMENT_DYNCREATE(CImageProcessor, CObject)

CImageProcessor::~CImageProcessor() = default;

int CImageProcessor::AddInput(CObject* object) {
  inputs_.push_back(object);
  return static_cast<int>(inputs_.size()) - 1;
}

void CImageProcessor::AddOutput(CObject* object, bool owned) {
  outputs_.push_back(object);
  if (owned && object && !IsOwned(object)) owned_.emplace_back(object);
}

CObject* CImageProcessor::At(const std::vector<CObject*>& list, int n) {
  if (list.empty()) return nullptr;
  if (n < 0) return list.back();
  return static_cast<std::size_t>(n) < list.size() ? list[static_cast<std::size_t>(n)] : nullptr;
}

CObject* CImageProcessor::GetInput(int n) const { return At(inputs_, n); }
CObject* CImageProcessor::GetOutput(int n) const { return At(outputs_, n); }

bool CImageProcessor::IsOwned(const CObject* object) const {
  return std::any_of(owned_.begin(), owned_.end(), [object](const auto& p) { return p.get() == object; });
}

void CImageProcessor::RemoveOwned(CObject* object) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it) {
    if (it->get() == object) {
      it->release();
      owned_.erase(it);
      return;
    }
  }
}

CObject* CImageProcessor::DetachOutput(int n) {
  CObject* object = GetOutput(n);
  if (!object) return nullptr;
  outputs_.erase(n < 0 ? outputs_.end() - 1 : outputs_.begin() + n);
  RemoveOwned(object);
  return object;
}

void CImageProcessor::TakeOutputs(CImageProcessor& other) {
  for (CObject* object : other.outputs_) {
    const bool owned = other.IsOwned(object);
    if (owned) other.RemoveOwned(object);
    if (std::find(outputs_.begin(), outputs_.end(), object) == outputs_.end())
      AddOutput(object, owned);
    else if (owned && !IsOwned(object))
      owned_.emplace_back(object);
  }
}

void CImageProcessor::CopyLists(const CImageProcessor& other) {
  inputs_.insert(inputs_.end(), other.inputs_.begin(), other.inputs_.end());
  outputs_.insert(outputs_.end(), other.outputs_.begin(), other.outputs_.end());
}

void CImageProcessor::AttachStatus(CImageProcessorStatusWindow* window, const CImageProcessor* parent,
                                   int lowPercent, int highPercent) {
  CloseStatusWindow();
  status_ = window ? window : parent ? parent->status_ : nullptr;
  SetProgressRange(parent, lowPercent, highPercent);
}

void CImageProcessor::CreateStatusWindow() {
  CloseStatusWindow();
  ownStatus_ = std::make_unique<CImageProcessorStatusWindow>();
  status_ = ownStatus_.get();
  rangeLow_ = 0;
  rangeHigh_ = 100;
}

void CImageProcessor::CloseStatusWindow() {
  ownStatus_.reset();
  status_ = nullptr;
}

void CImageProcessor::SetProgressRange(const CImageProcessor* parent, int low, int high) {
  if (!status_) return;
  const int parentLow = parent ? parent->rangeLow_ : 0;
  const int parentHigh = parent ? parent->rangeHigh_ : 100;
  const auto scale = [&](int percent) {
    return std::clamp(parentLow + percent * (parentHigh - parentLow) / 100, 0, 100);
  };
  rangeLow_ = scale(low);
  rangeHigh_ = scale(high);
}

void CImageProcessor::SetStatus(const std::u16string& text, int percent) {
  if (!status_) return;
  status_->SetText(text, std::clamp(rangeLow_ + (rangeHigh_ - rangeLow_) * percent / 100, 0, 100));
}
