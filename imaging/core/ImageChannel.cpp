#include "imaging/core/ImageChannel.h"

#include <unistd.h>

#include <algorithm>

#include "imaging/core/Archive.h"

QRN_IMPLEMENT_DYNCREATE(CImageChannel, CObject)

namespace {

// A single tile may not exceed this; larger planes must use smaller tiles.
constexpr ULONGLONG kMaxTileBytes = 1ull << 31;
// Blocks are read in steps of this, so a block grows only as its bytes arrive.
constexpr std::size_t kLoadStep = std::size_t{1} << 20;

ULONGLONG DefaultMemoryBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  const ULONGLONG total =
      pages > 0 && pageSize > 0 ? static_cast<ULONGLONG>(pages) * static_cast<ULONGLONG>(pageSize) : 0;
  return total > 0x3FFFF ? total / 128 : 2048;
}

LONG CeilDiv(LONGLONG a, LONGLONG b) { return static_cast<LONG>((a + b - 1) / b); }

}  // namespace

LONG CImageChannel::PowerOfTwoFactor(LONG requested, int& log) {
  log = 0;
  while (log < 30 && (1L << (log + 1)) <= requested) ++log;
  return 1 << log;
}

bool CImageChannel::Init(LONG width, LONG height, int sampleSize, LONG hFactor, LONG vFactor, LONG tileWidth,
                         LONG tileHeight, ULONGLONG memoryBudget) {
  ++changeCount_;
  if (width <= 0 || height <= 0 || hFactor <= 0 || vFactor <= 0 || tileWidth < 0 || tileHeight < 0)
    return false;
  if (sampleSize != 1 && sampleSize != 2 && sampleSize != 4) return false;
  int hLog = 0, vLog = 0;
  const LONG hf = PowerOfTwoFactor(hFactor, hLog);
  const LONG vf = PowerOfTwoFactor(vFactor, vLog);
  const LONG tw = tileWidth ? tileWidth : CeilDiv(width, hf);
  const LONG th = tileHeight ? tileHeight : CeilDiv(height, vf);
  const ULONGLONG tileBytes =
      static_cast<ULONGLONG>(tw) * static_cast<ULONGLONG>(th) * static_cast<ULONGLONG>(sampleSize);
  if (tileBytes > kMaxTileBytes) return false;
  const LONG across = CeilDiv(width, static_cast<LONGLONG>(tw) * hf);
  const LONG down = CeilDiv(height, static_cast<LONGLONG>(th) * vf);
  const ULONGLONG count = static_cast<ULONGLONG>(across) * static_cast<ULONGLONG>(down);
  if (count > 0x7FFFFFFF) return false;

  if (memoryBudget <= 2048) memoryBudget = DefaultMemoryBudget();
  width_ = width;
  height_ = height;
  hFactor_ = hf;
  vFactor_ = vf;
  hLog_ = hLog;
  vLog_ = vLog;
  tileWidth_ = tw;
  tileHeight_ = th;
  tilesAcross_ = across;
  tilesDown_ = down;
  tileCount_ = static_cast<LONG>(count);
  bytesPerSample_ = sampleSize;
  tileBytes_ = tileBytes;
  tilesPerBlock_ = static_cast<LONG>(
      std::clamp<ULONGLONG>(memoryBudget / tileBytes, 1, static_cast<ULONGLONG>(tileCount_)));
  blockBytes_ = static_cast<ULONGLONG>(tilesPerBlock_) * tileBytes_;
  blocks_.clear();
  blocks_.resize(static_cast<std::size_t>(CeilDiv(tileCount_, tilesPerBlock_)));
  return true;
}

ULONGLONG CImageChannel::BlockBytes(std::size_t blockIndex) const {
  const ULONGLONG first = static_cast<ULONGLONG>(blockIndex) * static_cast<ULONGLONG>(tilesPerBlock_);
  const ULONGLONG tiles =
      std::min<ULONGLONG>(static_cast<ULONGLONG>(tilesPerBlock_), static_cast<ULONGLONG>(tileCount_) - first);
  return tiles * tileBytes_;
}

void CImageChannel::GetTile(LONG tileIndex, BYTE*& block, ULONGLONG& sampleOffset, LONG currentTileIndex) {
  sampleOffset = static_cast<ULONGLONG>(tileIndex % tilesPerBlock_) * tileBytes_ /
                 static_cast<ULONGLONG>(bytesPerSample_);
  if (currentTileIndex >= 0 && currentTileIndex / tilesPerBlock_ == tileIndex / tilesPerBlock_) return;
  const auto blockIndex = static_cast<std::size_t>(tileIndex / tilesPerBlock_);
  auto& bytes = blocks_.at(blockIndex);
  if (bytes.empty()) bytes.assign(static_cast<std::size_t>(BlockBytes(blockIndex)), 0);
  block = bytes.data();
}

BYTE* CImageChannel::PlaneForOverwrite() {
  if (tileCount_ != 1 || blocks_.size() != 1) return nullptr;
  auto& bytes = blocks_.front();
  if (bytes.empty()) bytes.resize(static_cast<std::size_t>(BlockBytes(0)));
  ++changeCount_;
  return bytes.data();
}

bool CImageChannel::HasData() const {
  return std::any_of(blocks_.begin(), blocks_.end(), [](const auto& b) { return !b.empty(); });
}

void CImageChannel::FreeBlock(LONG tileIndex) {
  if (tileIndex < 0 || tileIndex >= tileCount_) return;
  imaging::FreshVector<BYTE>().swap(blocks_[static_cast<std::size_t>(tileIndex / tilesPerBlock_)]);
}

void CImageChannel::FreeAll() {
  for (auto& block : blocks_) imaging::FreshVector<BYTE>().swap(block);
}

void CImageChannel::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << width_ << height_ << static_cast<LONG>(bytesPerSample_) << hFactor_ << vFactor_ << tileWidth_
       << tileHeight_;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      if (blocks_[b].empty()) blocks_[b].assign(static_cast<std::size_t>(BlockBytes(b)), 0);
      ar.Write(blocks_[b].data(), static_cast<UINT>(blocks_[b].size()));
    }
    return;
  }
  Load(ar, -1, -1);
}

void CImageChannel::Load(CArchive& ar, LONG expectedWidth, LONG expectedHeight) {
  FreeAll();
  LONG w = 0, h = 0, bps = 0, hf = 0, vf = 0, tw = 0, th = 0;
  ar >> w >> h >> bps >> hf >> vf >> tw >> th;
  const bool sizeOk = expectedWidth < 0 || (w == expectedWidth && h == expectedHeight);
  if (!sizeOk) AfxThrowArchiveException(CArchiveException::badIndex);
  // The tiles cover at least the subsampled plane, and every tile is stored:
  // a plane larger than the rest of the archive cannot be there, and refusing
  // it before Init keeps a hostile geometry from sizing the block list.
  const bool argumentsOk =
      w > 0 && h > 0 && hf > 0 && vf > 0 && tw >= 0 && th >= 0 && (bps == 1 || bps == 2 || bps == 4);
  if (argumentsOk) {
    const ULONGLONG planeBytes = static_cast<ULONGLONG>(CeilDiv(w, hf)) *
                                 static_cast<ULONGLONG>(CeilDiv(h, vf)) * static_cast<ULONGLONG>(bps);
    const CFile* file = ar.GetFile();
    if (planeBytes > file->GetLength() - std::min(file->GetPosition(), file->GetLength()))
      AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  if (!Init(w, h, bps, hf, vf, tw, th, 0)) AfxThrowArchiveException(CArchiveException::badIndex);
  // Blocks grow as their bytes arrive, so a lying header cannot make us
  // allocate far more than the archive holds.
  // A block is kept only once whole.
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    imaging::FreshVector<BYTE> bytes;
    const auto count = static_cast<std::size_t>(BlockBytes(b));
    while (bytes.size() < count) {
      const std::size_t done = bytes.size(), step = std::min<std::size_t>(count - done, kLoadStep);
      bytes.resize(done + step);
      ar.Read(bytes.data() + done, static_cast<UINT>(step));
    }
    blocks_[b] = std::move(bytes);
  }
}
