#include "imaging/core/ColorModel.h"

#include <algorithm>

namespace color {

namespace {

DWORD SaturatingAdd(DWORD a, DWORD b) { return a > kFull - b ? kFull : a + b; }
DWORD FlooredSub(DWORD a, DWORD b) { return a > b ? a - b : 0; }

// Y + 2 x offset, the offset first clamped to half the distance to the bound.
DWORD AddDoubledOffset(DWORD y, LONGLONG offset) {
  if (offset > 0) offset = std::min<LONGLONG>(offset, (kFull - y) / 2);
  if (offset < 0) offset = std::max<LONGLONG>(offset, -static_cast<LONGLONG>(y / 2));
  return static_cast<DWORD>(static_cast<LONGLONG>(y) + 2 * offset);
}

// Signed (v - 0.5) times an unsigned coefficient, top 32 bits.
LONGLONG HiCentred(DWORD v, DWORD c) {
  const LONGLONG centred = static_cast<LONGLONG>(v) - static_cast<LONGLONG>(kHalf);
  return (centred * static_cast<LONGLONG>(c)) >> 32;
}

// One 60-degree step of hue for a component difference x out of d.
DWORD HueStep(DWORD x, DWORD d) { return static_cast<DWORD>(((static_cast<ULONGLONG>(x) << 32) / d) / 8); }

}  // namespace

DWORD RgbToLuminance(DWORD r, DWORD g, DWORD b) {
  return Hi(r, 0x4C8B4395u) + Hi(g, 0x9645A1CAu) + Hi(b, 0x1D2F1A9Fu);
}

void RgbToCcir(DWORD r, DWORD g, DWORD b, DWORD& y, DWORD& cb, DWORD& cr) {
  y = SaturatingAdd(SaturatingAdd(Hi(r, 0x4C8B4395u), Hi(g, 0x9645A1CAu)), Hi(b, 0x1D2F1A9Fu));
  cb = SaturatingAdd(FlooredSub(FlooredSub(kHalf, Hi(r, 0x2B2FEC56u)), Hi(g, 0x54D013A9u)),
                     Hi(b, 0x80000000u));
  cr = FlooredSub(FlooredSub(kHalf + Hi(r, 0x80000000u), Hi(g, 0x6B2FEC56u)), Hi(b, 0x14D013A9u));
}

void CcirToRgb(DWORD y, DWORD cb, DWORD cr, DWORD& r, DWORD& g, DWORD& b) {
  r = AddDoubledOffset(y, HiCentred(cr, 0xB374BC6Au));
  const LONGLONG greenOffset = 0x43BADC09ll - Hi(cr, 0x5B68F084u) - Hi(cb, 0x2C0CC78Eu);
  g = AddDoubledOffset(y, greenOffset);
  b = AddDoubledOffset(y, HiCentred(cb, 0xE2D0E560u));
}

void RgbToHls(DWORD r, DWORD g, DWORD b, DWORD& h, DWORD& l, DWORD& s) {
  const DWORD max = std::max({r, g, b});
  const DWORD min = std::min({r, g, b});
  l = max / 2 + min / 2;
  const DWORD d = max - min;
  if (d == 0) {
    h = kNoHue;
    s = 0;
    return;
  }
  ULONGLONG sat = 0;
  if (l < kHalf)
    sat = l ? (static_cast<ULONGLONG>(d / 2) << 32) / l : 0;
  else
    sat = (static_cast<ULONGLONG>(d / 4) << 32) / (kHalf - l / 2);
  s = static_cast<DWORD>(std::min<ULONGLONG>(sat, kFull));
  if (b == max)
    h = r >= g ? 0x80000000u + HueStep(r - g, d) : 0x80000000u - HueStep(g - r, d);
  else if (g == max)
    h = b >= r ? 0x40000000u + HueStep(b - r, d) : 0x40000000u - HueStep(r - b, d);
  else
    h = g >= b ? HueStep(g - b, d) : static_cast<DWORD>(0xC0000000u - HueStep(b - g, d));
}

DWORD HlsValue(DWORD n1, DWORD n2, DWORD h) {
  const auto ramp = [n1, n2](DWORD t) -> DWORD {
    const DWORD step = static_cast<DWORD>(
        std::min<ULONGLONG>(static_cast<ULONGLONG>(Hi(n2 > n1 ? n2 - n1 : n1 - n2, t)) * 8, 0x3FFFFFFFu));
    if (n2 >= n1) return std::min<DWORD>(n1 + step, 0x3FFFFFFFu);
    return n1 > step ? n1 - step : 0;
  };
  DWORD v = n1;
  if (h < 0x20000000u)
    v = ramp(h);
  else if (h < 0x60000000u)
    v = n2;
  else if (h < 0x80000000u)
    v = ramp(0x80000000u - h);
  return v > 0x3FFFFFFFu ? 0xFFFFFFFCu : v * 4;
}

void HlsToRgb(DWORD h, DWORD l, DWORD s, DWORD& r, DWORD& g, DWORD& b) {
  if (h == kNoHue || s == 0) {
    r = g = b = l;
    return;
  }
  const DWORD ls = Hi(l, s);
  const DWORD m2 = l <= kHalf ? ls / 4 + l / 4 : l / 4 - ls / 4 + s / 4;
  const DWORD m1 = l / 2 - std::min(l / 2, m2);
  const auto hue = [h](ULONGLONG shift) { return static_cast<DWORD>((h + shift) % kHueCircle); };
  r = HlsValue(m1, m2, hue(0x40000000u));
  g = HlsValue(m1, m2, hue(0));
  b = HlsValue(m1, m2, hue(0x80000000u));
}

DWORD ApplyWindow(DWORD v, DWORD low, DWORD high) {
  if (v <= low) return 0;
  if (v >= high) return kFull;
  return static_cast<DWORD>((static_cast<ULONGLONG>(v - low) << 32) /
                            (static_cast<ULONGLONG>(high - low) + 1));
}

DWORD HueDistance(DWORD a, DWORD b) {
  if (a == kNoHue || b == kNoHue) return 0;
  const DWORD d = a > b ? a - b : b - a;
  return d > kHueCircle / 2 ? static_cast<DWORD>(kHueCircle - d) : d;
}

}  // namespace color
