/*
 * Keeps memory blocks whose handles are the addresses of GlobalBlock objects, and lets a memory
 * stream work on a block's bytes. Every call looks its handle up in the set of live blocks before
 * using it. GlobalAlloc enters a block there and GlobalFree takes it out. A stream holds the
 * handle rather than the bytes, and looks it up again on each access.
 */
#include "platform/Global.h"

#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "platform/MemoryStream.h"

struct GlobalBlock {
  std::vector<BYTE> bytes;
  UINT flags = 0;
  UINT locks = 0;
};

namespace {
// Handles are checked against the live blocks, so a stale or made-up handle fails cleanly.
struct LiveBlocks {
  // Guards the set only, not the bytes or lock counts of the blocks in it.
  std::mutex mutex;
  std::set<GlobalBlock*> blocks;
};

LiveBlocks& live() {
  static LiveBlocks* blocks = new LiveBlocks;  // never destroyed: streams may outlive static teardown
  return *blocks;
}

GlobalBlock* liveBlock(HGLOBAL handle) {
  LiveBlocks& l = live();
  std::lock_guard lock(l.mutex);
  // The handle is compared as an address and not followed, so a freed one can be asked about.
  return l.blocks.count(handle) ? handle : nullptr;
}

// Grows or shrinks a block, new bytes zeroed; false when memory runs out.
bool resizeBlock(GlobalBlock& block, SIZE_T bytes) {
  try {
    block.bytes.resize(bytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The stream's view of a block; the last clone released frees it when asked to.
class HGlobalBytes final : public StreamBytes {
 public:
  HGlobalBytes(HGLOBAL handle, bool deleteOnRelease) : handle_(handle), deleteOnRelease_(deleteOnRelease) {}
  ~HGlobalBytes() override {
    // If the block was freed by hand before, GlobalFree does not find it and does nothing.
    if (deleteOnRelease_) GlobalFree(handle_);
  }
  std::vector<BYTE>* bytes() override {
    GlobalBlock* block = liveBlock(handle_);
    return block ? &block->bytes : nullptr;
  }
  HGLOBAL handle() const { return handle_; }

 private:
  HGLOBAL handle_;
  bool deleteOnRelease_;
};
}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  auto block = std::unique_ptr<GlobalBlock>(new (std::nothrow) GlobalBlock);
  if (!block || !resizeBlock(*block, dwBytes)) return nullptr;
  block->flags = uFlags;
  LiveBlocks& l = live();
  std::lock_guard lock(l.mutex);
  try {
    // Until release() below, the unique_ptr owns the block, so a failed insert frees it.
    l.blocks.insert(block.get());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return block.release();
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT) {
  GlobalBlock* block = liveBlock(hMem);
  if (!block || !resizeBlock(*block, dwBytes)) return nullptr;
  // The handle stays the same, but the bytes may move: a pointer from an earlier GlobalLock must
  // be fetched again.
  return block;
}

void* GlobalLock(HGLOBAL hMem) {
  GlobalBlock* block = liveBlock(hMem);
  // An empty block gives null and counts no lock, so no GlobalUnlock belongs to it.
  if (!block || block->bytes.empty()) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  GlobalBlock* block = liveBlock(hMem);
  if (!block || block->locks == 0) return FALSE;
  --block->locks;
  // After two locks the first unlock answers TRUE and the second FALSE; FALSE also means there was
  // no lock to undo.
  return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  GlobalBlock* block = liveBlock(hMem);
  return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  LiveBlocks& l = live();
  {
    std::lock_guard lock(l.mutex);
    // Erasing under the mutex lets just one of two competing calls go on to the delete.
    if (l.blocks.erase(hMem) == 0) return hMem;
  }
  delete hMem;
  return nullptr;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  const bool ownBlock = hGlobal == nullptr;
  if (ownBlock) {
    hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!hGlobal) return E_OUTOFMEMORY;
  } else if (!liveBlock(hGlobal)) {
    return E_INVALIDARG;
  }
  std::shared_ptr<StreamBytes> bytes;
  try {
    bytes = std::make_shared<HGlobalBytes>(hGlobal, fDeleteOnRelease != FALSE);
  } catch (const std::bad_alloc&) {
    // A block passed in by the caller remains the caller's when this fails.
    if (ownBlock) GlobalFree(hGlobal);
    return E_OUTOFMEMORY;
  }
  *ppstm = MemoryStream::create(std::move(bytes));
  return *ppstm ? S_OK : E_OUTOFMEMORY;
}

HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal) {
  if (!pstm || !phglobal) return E_INVALIDARG;
  *phglobal = nullptr;
  MemoryStream* stream = MemoryStream::from(pstm);
  auto* bytes = stream ? dynamic_cast<HGlobalBytes*>(&stream->backing()) : nullptr;
  if (!bytes) return E_INVALIDARG;
  *phglobal = bytes->handle();
  // The handle is lent: a stream made with fDeleteOnRelease still frees the block at its end.
  return S_OK;
}
