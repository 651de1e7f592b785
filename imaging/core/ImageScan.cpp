#include "imaging/core/ImageScan.h"

#include "imaging/core/ColorModel.h"

using namespace color;

CImageScan::CImageScan(Channels cursors, int used) : cursors_(std::move(cursors)), used_(used) {}

CImageScan::~CImageScan() = default;

template <class Move>
bool CImageScan::MoveAll(Move move) {
  bool all = used_ > 0;
  for (int i = 0; i < used_; ++i) all = (cursors_[i] && move(*cursors_[i])) && all;
  return all;
}

bool CImageScan::MoveTo(LONG x, LONG y) {
  return MoveAll([=](CImageChannelScan& c) { return c.MoveTo(x, y); });
}
bool CImageScan::NextX() {
  return MoveAll([](CImageChannelScan& c) { return c.NextX(); });
}
bool CImageScan::PrevX() {
  return MoveAll([](CImageChannelScan& c) { return c.PrevX(); });
}
bool CImageScan::NextY() {
  return MoveAll([](CImageChannelScan& c) { return c.NextY(); });
}
bool CImageScan::PrevY() {
  return MoveAll([](CImageChannelScan& c) { return c.PrevY(); });
}
bool CImageScan::MoveX(LONG n) {
  return MoveAll([=](CImageChannelScan& c) { return c.MoveX(n); });
}
bool CImageScan::MoveY(LONG n) {
  return MoveAll([=](CImageChannelScan& c) { return c.MoveY(n); });
}

void CImageScan::StepAll() {
  for (int i = 0; i < used_; ++i)
    if (cursors_[i]) cursors_[i]->NextX();
}

void CImageScan::GetRGB(DWORD& r, DWORD& g, DWORD& b) { r = g = b = GetLuminance(); }

void CImageScan::GetCCIR(DWORD& y, DWORD& cb, DWORD& cr) {
  DWORD r, g, b;
  GetRGB(r, g, b);
  RgbToCcir(r, g, b, y, cb, cr);
}

void CImageScan::GetHLS(DWORD& h, DWORD& l, DWORD& s) {
  DWORD r, g, b;
  GetRGB(r, g, b);
  RgbToHls(r, g, b, h, l, s);
}

void CImageScan::WriteRGB(DWORD r, DWORD g, DWORD b) { WriteLuminance(RgbToLuminance(r, g, b)); }

void CImageScan::WriteCCIR(DWORD y, DWORD cb, DWORD cr) {
  DWORD r, g, b;
  CcirToRgb(y, cb, cr, r, g, b);
  WriteRGB(r, g, b);
}

void CImageScan::WriteHLS(DWORD h, DWORD l, DWORD s) {
  DWORD r, g, b;
  HlsToRgb(h, l, s, r, g, b);
  WriteRGB(r, g, b);
}

void CImageScan::SetWindow(DWORD low, DWORD high) {
  windowLow_ = low;
  windowHigh_ = high;
  windowActive_ = low != high && !(low == 0 && high == 0xFFFFFFFF);
}

void CImageScan::SetLut(int count, const DWORD* red, const DWORD* green, const DWORD* blue) {
  const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
  lutRed_.assign(red, red + n);
  lutGreen_.assign(green, green + n);
  lutBlue_.assign(blue, blue + n);
}

void CImageScan::SetLutKind(int count, int kind) {
  lutRed_.clear();
  lutGreen_.clear();
  lutBlue_.clear();
  if (kind != 1 || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const DWORD t = ApplyWindow(static_cast<DWORD>(i), 0, static_cast<DWORD>(count - 1));
    const auto hue = static_cast<DWORD>(static_cast<ULONGLONG>(t) * 9 / 16 + 0x30000000u);
    DWORD r, g, b;
    HlsToRgb(hue, kHalf, kFull, r, g, b);
    lutRed_.push_back(r);
    lutGreen_.push_back(g);
    lutBlue_.push_back(b);
  }
}

std::u16string CImageScan::GetLutName(int kind) {
  if (kind == 0) return u"No LUT";
  if (kind == 1) return u"Spectrum";
  return {};
}

DWORD CImageScan::Windowed(DWORD v) const {
  return windowActive_ ? ApplyWindow(v, windowLow_, windowHigh_) : v;
}

void CImageScan::LutEntry(DWORD luminance, DWORD& r, DWORD& g, DWORD& b) const {
  const std::size_t i = Hi(Windowed(luminance), static_cast<DWORD>(lutRed_.size()));
  r = lutRed_[i];
  g = lutGreen_[i];
  b = lutBlue_[i];
}

void CImageScan::GetDisplayRGB(DWORD& r, DWORD& g, DWORD& b) {
  if (!lutRed_.empty()) return LutEntry(GetLuminance(), r, g, b);
  if (!windowActive_) return GetRGB(r, g, b);
  DWORD y, cb, cr;
  GetCCIR(y, cb, cr);
  CcirToRgb(Windowed(y), cb, cr, r, g, b);
}

void CImageScan::GetDisplayCCIR(DWORD& y, DWORD& cb, DWORD& cr) {
  if (!lutRed_.empty()) {
    DWORD r, g, b;
    LutEntry(GetLuminance(), r, g, b);
    return RgbToCcir(r, g, b, y, cb, cr);
  }
  GetCCIR(y, cb, cr);
  y = Windowed(y);
}

void CImageScan::GetDisplayHLS(DWORD& h, DWORD& l, DWORD& s) {
  if (!lutRed_.empty()) {
    DWORD r, g, b;
    LutEntry(GetLuminance(), r, g, b);
    return RgbToHls(r, g, b, h, l, s);
  }
  GetHLS(h, l, s);
  l = Windowed(l);
}

DWORD CImageScan::GetDisplayLuminance() {
  if (lutRed_.empty()) return Windowed(GetLuminance());
  DWORD r, g, b;
  LutEntry(GetLuminance(), r, g, b);
  return RgbToLuminance(r, g, b);
}

namespace {

DWORD Distance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

}  // namespace

void CImageScan::CompareRGB(const DWORD colour[3], DWORD differences[3]) {
  DWORD v[3];
  GetRGB(v[0], v[1], v[2]);
  for (int i = 0; i < 3; ++i) differences[i] = Distance(v[i], colour[i]);
}

void CImageScan::CompareCCIR(const DWORD colour[3], DWORD differences[3]) {
  DWORD v[3];
  GetCCIR(v[0], v[1], v[2]);
  for (int i = 0; i < 3; ++i) differences[i] = Distance(v[i], colour[i]);
}

void CImageScan::CompareHLS(const DWORD colour[3], DWORD differences[3]) {
  DWORD v[3];
  GetHLS(v[0], v[1], v[2]);
  differences[0] = HueDistance(v[0], colour[0]);
  for (int i = 1; i < 3; ++i) differences[i] = Distance(v[i], colour[i]);
}

DWORD CImageScan::CompareLuminance(DWORD luminance) { return Distance(GetLuminance(), luminance); }

void CImageScan::GetPosition(LONG& x, LONG& y) const {
  x = y = 0;
  if (used_ > 0 && cursors_[0]) {
    x = cursors_[0]->GetX();
    y = cursors_[0]->GetY();
  }
}
