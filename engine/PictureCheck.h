#pragma once
// Whether user data is a picture a logo can show: a BMP or a JPEG (baseline,
// extended, progressive or lossless frame) of 1 to 1024 x 1 to 768 pixels,
// judged from its headers alone.

#include <cstdint>
#include <span>

inline constexpr std::uint32_t kMaxPictureWidth = 1024;
inline constexpr std::uint32_t kMaxPictureHeight = 768;

enum class PictureFit {
  Fits,
  TooLarge,     // a sound picture wider or higher than a logo can be
  NotAPicture,  // no BMP or JPEG the engine takes, or one without pixels
};

PictureFit pictureFit(std::span<const std::uint8_t> bytes);
