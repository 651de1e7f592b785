// The update package's own program: it carries a customised flash image as
// its resource "RAW_FILE" 125, checks it with the engine's frame check and
// shows what it carries. It never writes to the machine's firmware.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <span>

#include "engine/FlashImageCheck.h"

namespace {

constexpr int kImageResource = 125;

std::span<const std::uint8_t> carriedImage() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kImageResource), L"RAW_FILE");
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, found)};
}

// The identity field: 8-bit text, zero-filled.
void printIdentity(std::span<const std::uint8_t> image) {
  char identity[flash_image::kIdentitySize + 1] = {};
  std::memcpy(identity, image.data() + flash_image::kOffIdentity, flash_image::kIdentitySize);
  std::printf("Flash image: %s\n", identity[0] ? identity : "(unnamed module image)");
  std::printf("Size: %zu bytes\n", image.size());
}

bool writeOut(const char* path, std::span<const std::uint8_t> image) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<const std::uint8_t> image = carriedImage();
  if (image.empty()) {
    std::fprintf(stderr, "This package carries no flash image.\n");
    return 2;
  }
  if (!flash_image::checkFrame(image)) {
    std::fprintf(stderr, "The flash image this package carries is damaged.\n");
    return 3;
  }
  printIdentity(image);
  if (argc == 3 && std::strcmp(argv[1], "--extract") == 0) {
    if (!writeOut(argv[2], image)) {
      std::fprintf(stderr, "Cannot write %s.\n", argv[2]);
      return 4;
    }
    std::printf("Written to %s\n", argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--extract FILE]\n", argv[0]);
    return 1;
  }
  return 0;
}
