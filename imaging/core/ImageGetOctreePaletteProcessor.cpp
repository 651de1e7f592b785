#include "imaging/core/ImageGetOctreePaletteProcessor.h"

#include "imaging/core/BufferBytePlanes.h"
#include "imaging/core/ImageBuffer.h"
#include "imaging/core/OctreeColourWalk.h"

QRN_IMPLEMENT_DYNCREATE(CImageGetOctreePaletteProcessor, CImageProcessor)

CImageGetOctreePaletteProcessor::CImageGetOctreePaletteProcessor() = default;

CImageGetOctreePaletteProcessor::~CImageGetOctreePaletteProcessor() { root_.reset(); }

void CImageGetOctreePaletteProcessor::AddPixel(BYTE r, BYTE g, BYTE b) {
  if (!root_) root_ = std::make_unique<CImageColorNode>(0, &levels_);
  leaves_ += root_->AddColor(r, g, b);
  while (leaves_ > maxColors_) MergeCheapest();
}

void CImageGetOctreePaletteProcessor::MergeCheapest() {
  for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
    if (level->empty()) continue;
    auto cheapest = level->begin();
    ULONGLONG best = (*cheapest)->MergeCost();
    for (auto it = std::next(level->begin()); it != level->end(); ++it) {
      const ULONGLONG cost = (*it)->MergeCost();
      if (cost < best) {
        best = cost;
        cheapest = it;
      }
    }
    CImageColorNode* node = *cheapest;
    level->erase(cheapest);
    leaves_ += 1 - node->Merge();
    return;
  }
}

void CImageGetOctreePaletteProcessor::AddPlanes(const std::array<const BYTE*, 3>& planes,
                                                std::size_t pixels) {
  const BYTE *red = planes[0], *green = planes[1], *blue = planes[2];
  imaging::OctreeColourWalk walk;
  walk.Reset(root_.get());
  for (std::size_t i = 0; i < pixels;) {
    const BYTE r = red[i], g = green[i], b = blue[i];
    std::size_t run = 1;
    while (i + run < pixels && red[i + run] == r && green[i + run] == g && blue[i + run] == b) ++run;
    i += run;
    int created = 0;
    CImageColorNode* leaf = walk.LeafFor(r, g, b, created);
    leaves_ += created;
    if (leaves_ <= maxColors_) {
      leaf->AddToLeaf(r, g, b, run);
      continue;
    }
    // The first pixel's new leaves start merges, which delete nodes; the
    // rest of the run then lands in a leaf that exists.
    leaf->AddToLeaf(r, g, b, 1);
    while (leaves_ > maxColors_) MergeCheapest();
    walk.Reset(root_.get());
    if (run > 1) walk.LeafFor(r, g, b, created)->AddToLeaf(r, g, b, run - 1);
  }
}

int CImageGetOctreePaletteProcessor::Process() {
  for (auto& level : levels_) level.clear();
  root_ = std::make_unique<CImageColorNode>(0, &levels_);
  leaves_ = 0;
  const auto* buffer = GetInputAs<CImageBuffer>(0);
  const auto planes = buffer ? imaging::RgbBytePlanes(*buffer) : std::array<const BYTE*, 3>{};
  if (planes[0]) {
    AddPlanes(planes,
              static_cast<std::size_t>(buffer->GetWidth()) * static_cast<std::size_t>(buffer->GetHeight()));
  } else if (auto scan = buffer ? buffer->CreateScan() : nullptr) {
    for (LONG y = 0; y < buffer->GetHeight(); ++y) {
      scan->MoveTo(0, y);
      for (LONG x = 0; x < buffer->GetWidth(); ++x) {
        DWORD r, g, b;
        scan->ReadRGB(r, g, b);
        AddPixel(static_cast<BYTE>(r >> 24), static_cast<BYTE>(g >> 24), static_cast<BYTE>(b >> 24));
      }
    }
  }
  std::list<std::unique_ptr<CImageColorNode>> byCount;
  std::unique_ptr<CImageColorNode> leaf;
  // A merged root is itself the only leaf.
  if (root_->IsLeaf() && root_->GetCount() > 0) byCount.push_back(std::move(root_));
  while (root_ && (leaf = root_->TakeNextLeaf())) {
    auto at = byCount.begin();
    while (at != byCount.end() && (*at)->GetCount() >= leaf->GetCount()) ++at;
    byCount.insert(at, std::move(leaf));
  }
  for (auto& level : levels_) level.clear();
  root_.reset();
  std::vector<PaletteEntry> entries;
  for (const auto& node : byCount) {
    PaletteEntry entry;
    node->GetMean(entry.red, entry.green, entry.blue);
    entries.push_back(entry);
  }
  palette_ = std::make_unique<CColorPalette>(std::move(entries));
  return 0;
}
