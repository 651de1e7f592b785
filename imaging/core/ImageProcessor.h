#pragma once
// A processing step on image objects: given inputs, Process runs once and
// leaves outputs. Outputs added as owned die with the processor unless the
// caller takes them out with DetachOutput.

#include <memory>
#include <string>
#include <vector>

#include "imaging/core/ImageProcessorStatusWindow.h"

class CImageProcessor : public CObject {
  QRN_DECLARE_DYNAMIC(CImageProcessor)

 public:
  CImageProcessor() = default;
  ~CImageProcessor() override;

  virtual int Process() { return 0; }

  // Returns the number of inputs before this one. Inputs are never owned.
  int AddInput(CObject* object);
  void AddOutput(CObject* object, bool owned = false);
  // Element n; the last for n < 0; none when absent.
  CObject* GetInput(int n) const;
  CObject* GetOutput(int n) const;
  template <class T>
  T* GetInputAs(int n) const {
    return dynamic_cast<T*>(GetInput(n));
  }
  template <class T>
  T* GetOutputAs(int n) const {
    return dynamic_cast<T*>(GetOutput(n));
  }
  int GetInputCount() const { return static_cast<int>(inputs_.size()); }
  int GetOutputCount() const { return static_cast<int>(outputs_.size()); }
  // Removes output n; an owned output now belongs to the caller.
  CObject* DetachOutput(int n);
  // Moves the other's outputs not listed here to the end of ours, with their ownership.
  void TakeOutputs(CImageProcessor& other);
  // Appends the other's inputs and outputs, without ownership.
  void CopyLists(const CImageProcessor& other);
  void RemoveOwned(CObject* object);
  bool IsOwned(const CObject* object) const;

  // Progress: a window shared with a parent processor, or one of our own.
  void AttachStatus(CImageProcessorStatusWindow* window, const CImageProcessor* parent, int lowPercent,
                    int highPercent);
  void CreateStatusWindow();
  void CloseStatusWindow();
  void SetProgressRange(const CImageProcessor* parent, int low, int high);
  void SetStatus(const std::u16string& text, int percent);
  bool IsCancelled() const { return status_ && status_->IsCancelled(); }
  void RequestCancel() {
    if (status_) status_->RequestCancel();
  }
  CImageProcessorStatusWindow* GetStatusWindow() const { return status_; }

 private:
  static CObject* At(const std::vector<CObject*>& list, int n);

  std::vector<CObject*> inputs_;
  std::vector<CObject*> outputs_;
  std::vector<std::unique_ptr<CObject>> owned_;
  CImageProcessorStatusWindow* status_ = nullptr;
  std::unique_ptr<CImageProcessorStatusWindow> ownStatus_;
  int rangeLow_ = 0;
  int rangeHigh_ = 100;
};
