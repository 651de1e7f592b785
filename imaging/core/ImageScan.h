#pragma once
// A pixel cursor over the channels of one colour model of a buffer. Every scan
// reads and writes every colour model, converting to and from its own, and
// carries a display window and a colour table for drawing. A scan whose
// buffer lacks a channel of its model does nothing (reads give 0).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/ImageChannelScan.h"

class CImageScan : public CObject {
 public:
  using Channels = std::array<std::unique_ptr<CImageChannelScan>, 3>;

  CImageScan(Channels cursors, int used);
  ~CImageScan() override;

  virtual bool MoveTo(LONG x, LONG y);
  virtual bool NextX();
  virtual bool PrevX();
  virtual bool NextY();
  virtual bool PrevY();
  virtual bool MoveX(LONG n);
  virtual bool MoveY(LONG n);

  virtual void GetRGB(DWORD& r, DWORD& g, DWORD& b);
  virtual void GetCCIR(DWORD& y, DWORD& cb, DWORD& cr);
  virtual void GetHLS(DWORD& h, DWORD& l, DWORD& s);
  virtual DWORD GetLuminance() { return 0; }

  // The pixel under the cursors; then every cursor steps one pixel right.
  void ReadRGB(DWORD& r, DWORD& g, DWORD& b) {
    GetRGB(r, g, b);
    StepAll();
  }
  void ReadCCIR(DWORD& y, DWORD& cb, DWORD& cr) {
    GetCCIR(y, cb, cr);
    StepAll();
  }
  void ReadHLS(DWORD& h, DWORD& l, DWORD& s) {
    GetHLS(h, l, s);
    StepAll();
  }
  DWORD ReadLuminance() {
    const DWORD y = GetLuminance();
    StepAll();
    return y;
  }

  virtual void WriteRGB(DWORD r, DWORD g, DWORD b);
  virtual void WriteCCIR(DWORD y, DWORD cb, DWORD cr);
  virtual void WriteHLS(DWORD h, DWORD l, DWORD s);
  virtual void WriteLuminance(DWORD) {}

  // Active unless low equals high or the window is the whole range.
  void SetWindow(DWORD low, DWORD high);
  void GetWindow(DWORD& low, DWORD& high) const {
    low = windowLow_;
    high = windowHigh_;
  }
  bool IsWindowActive() const { return windowActive_; }
  void SetLut(int count, const DWORD* red, const DWORD* green, const DWORD* blue);
  // Kind 1 builds the spectrum table of count entries; any other removes the table.
  void SetLutKind(int count, int kind);
  int GetLutCount() const { return static_cast<int>(lutRed_.size()); }
  static std::u16string GetLutName(int kind);

  void GetDisplayRGB(DWORD& r, DWORD& g, DWORD& b);
  void GetDisplayCCIR(DWORD& y, DWORD& cb, DWORD& cr);
  void GetDisplayHLS(DWORD& h, DWORD& l, DWORD& s);
  DWORD GetDisplayLuminance();
  void ReadDisplayRGB(DWORD& r, DWORD& g, DWORD& b) {
    GetDisplayRGB(r, g, b);
    StepAll();
  }
  void ReadDisplayCCIR(DWORD& y, DWORD& cb, DWORD& cr) {
    GetDisplayCCIR(y, cb, cr);
    StepAll();
  }
  void ReadDisplayHLS(DWORD& h, DWORD& l, DWORD& s) {
    GetDisplayHLS(h, l, s);
    StepAll();
  }
  DWORD ReadDisplayLuminance() {
    const DWORD y = GetDisplayLuminance();
    StepAll();
    return y;
  }

  // Absolute component differences between the pixel and a colour.
  void CompareRGB(const DWORD colour[3], DWORD differences[3]);
  void CompareCCIR(const DWORD colour[3], DWORD differences[3]);
  void CompareHLS(const DWORD colour[3], DWORD differences[3]);
  DWORD CompareLuminance(DWORD luminance);

  // The first cursor's position; (0, 0) without cursors.
  void GetPosition(LONG& x, LONG& y) const;

 protected:
  DWORD Sample(int i) const { return cursors_[i] ? cursors_[i]->Get() : 0; }
  void Store(int i, DWORD v) {
    if (cursors_[i]) cursors_[i]->Set(v);
  }
  void StepAll();

 private:
  template <class Move>
  bool MoveAll(Move move);
  DWORD Windowed(DWORD v) const;
  // The colour-table entry for a luminance value.
  void LutEntry(DWORD luminance, DWORD& r, DWORD& g, DWORD& b) const;

  Channels cursors_;
  int used_;
  DWORD windowLow_ = 0;
  DWORD windowHigh_ = 0xFFFFFFFF;
  bool windowActive_ = false;
  std::vector<DWORD> lutRed_, lutGreen_, lutBlue_;
};
