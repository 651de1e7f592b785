#pragma once
// Computes a palette of at most a given number of colours for a buffer by
// octree quantisation, merging nodes while pixels are added so the tree never
// holds many more leaves than the palette may have. Input 0: the buffer.

#include <array>
#include <cstddef>
#include <memory>

#include "imaging/core/ColorPalette.h"
#include "imaging/core/ImageColorNode.h"
#include "imaging/core/ImageProcessor.h"

class CImageGetOctreePaletteProcessor : public CImageProcessor {
  QRN_DECLARE_DYNAMIC(CImageGetOctreePaletteProcessor)

 public:
  CImageGetOctreePaletteProcessor();
  ~CImageGetOctreePaletteProcessor() override;

  void SetMaxColors(int colours) { maxColors_ = colours > 0 ? colours : 1; }
  int GetMaxColors() const { return maxColors_; }
  int Process() override;
  // The palette, most frequent colour first; the caller owns it.
  std::unique_ptr<CColorPalette> TakePalette() { return std::move(palette_); }

  // One pixel, 8 bits a component (public for callers that feed colours directly).
  void AddPixel(BYTE r, BYTE g, BYTE b);
  int GetLeafCount() const { return leaves_; }

 private:
  void MergeCheapest();
  // Counts the pixels of whole byte planes in order (the row path), runs of
  // one colour at once; the same tree as AddPixel for each pixel.
  void AddPlanes(const std::array<const BYTE*, 3>& planes, std::size_t pixels);

  std::unique_ptr<CColorPalette> palette_;
  int maxColors_ = 256;
  int leaves_ = 0;
  CImageColorNode::LevelLists levels_;
  std::unique_ptr<CImageColorNode> root_;
};
