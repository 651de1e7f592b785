/*
 * Creates, copies, resizes and destroys typed arrays whose cells own their contents. An array is
 * two allocations: a block holding a small header with the element type and then the descriptor,
 * and a zeroed data block, which is null when there are no elements. Element calls turn indices
 * into a flat position through cellIndex, then copy with copyValueInto and free with
 * releaseElements, both of which act on the header's type. The lock count makes destroying and
 * resizing fail while it is above zero; reading and storing elements ignore it.
 */
#include "platform/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Bstr.h"
#include "platform/VariantAccess.h"

namespace {
using variant_detail::elementSizeOf;

// The descriptor sits behind a small header that keeps the element type, as
// the platform keeps it just before the SAFEARRAY.
constexpr std::size_t kHeaderBytes = 16;
// Data blocks stay below 2 GiB so that every byte offset fits a LONG.
constexpr std::uint64_t kMaxDataBytes = 0x7FFFFFFF;

// Valid only for a descriptor made by SafeArrayCreate; a SAFEARRAY built elsewhere has no header
// in front of it.
unsigned char* headerOf(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kHeaderBytes; }

// Copied out as bytes because the header is raw memory, not a declared structure.
VARTYPE elementType(SAFEARRAY* psa) {
  VARTYPE vt = VT_EMPTY;
  std::memcpy(&vt, headerOf(psa), sizeof vt);
  return vt;
}

// The flags describe the contents to callers; the code here chooses how to copy and free by the
// header's type, not by these flags.
USHORT featuresOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// The bound of dimension nDim (1-based), stored in reverse order.
SAFEARRAYBOUND& boundOf(SAFEARRAY* psa, UINT nDim) { return psa->rgsabound[psa->cDims - nDim]; }

// One empty dimension makes the whole count zero.
std::uint64_t elementCount(SAFEARRAY* psa) {
  std::uint64_t count = 1;
  for (UINT d = 0; d < psa->cDims; ++d) count *= psa->rgsabound[d].cElements;
  return count;
}

unsigned char* elementAt(SAFEARRAY* psa, std::uint64_t index) {
  return static_cast<unsigned char*>(psa->pvData) + index * psa->cbElements;
}

// Frees what elements [first, first + count) own, leaving them zero.
void releaseElements(SAFEARRAY* psa, std::uint64_t first, std::uint64_t count) {
  // An array without elements has no data block.
  if (!psa->pvData) return;
  const VARTYPE vt = elementType(psa);
  for (std::uint64_t i = first; i < first + count; ++i) {
    unsigned char* cell = elementAt(psa, i);
    if (vt == VT_BSTR) {
      BSTR text;
      std::memcpy(&text, cell, sizeof text);
      SysFreeString(text);
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      IUnknown* unknown;
      // BSTRs and pointers are read and written with memcpy, as the cells are plain bytes.
      std::memcpy(&unknown, cell, sizeof unknown);
      if (unknown) unknown->Release();
    } else if (vt == VT_VARIANT) {
      VariantClear(reinterpret_cast<VARIANT*>(cell));
    }
    // Zero is a null BSTR, a null interface and a VT_EMPTY variant, so a released cell can be
    // released again or filled without freeing anything twice.
    std::memset(cell, 0, psa->cbElements);
  }
}

// The flat index of a cell; rgIndices[0] is dimension 1, the fastest-varying one.
HRESULT cellIndex(SAFEARRAY* psa, const LONG* rgIndices, std::uint64_t& index) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  index = 0;
  std::uint64_t stride = 1;
  for (UINT d = 1; d <= psa->cDims; ++d) {
    const SAFEARRAYBOUND& bound = boundOf(psa, d);
    // Widened to 64 bits because the difference of two LONGs can overflow, as with index
    // 2147483647 and lower bound -1.
    const std::int64_t offset = std::int64_t{rgIndices[d - 1]} - bound.lLbound;
    if (offset < 0 || offset >= std::int64_t{bound.cElements}) return DISP_E_BADINDEX;
    // With 2 elements from 1 in dimension 1 and 3 elements from 0 in dimension 2, indices {2, 1}
    // give offsets 1 and 1, strides 1 and 2, and so cell 1 + 2 = 3.
    index += static_cast<std::uint64_t>(offset) * stride;
    stride *= bound.cElements;
  }
  return S_OK;
}

// Stores into a zeroed or released cell a copy of the value at `source`, which
// is a cell-shaped value (a BSTR, an interface pointer, a VARIANT, a number).
HRESULT copyValueInto(VARTYPE vt, unsigned char* cell, const void* source, UINT size) {
  if (vt == VT_BSTR) {
    BSTR text;
    std::memcpy(&text, source, sizeof text);
    BSTR copy = nullptr;
    if (text) {
      // Copying by byte length keeps embedded nulls and odd lengths; a null BSTR stays null rather
      // than becoming an empty one.
      copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
      // The cell has not been written yet, so it stays as it was.
      if (!copy) return E_OUTOFMEMORY;
    }
    std::memcpy(cell, &copy, sizeof copy);
  } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    IUnknown* unknown;
    std::memcpy(&unknown, source, sizeof unknown);
    if (unknown) unknown->AddRef();
    std::memcpy(cell, &unknown, sizeof unknown);
  } else if (vt == VT_VARIANT) {
    auto* target = reinterpret_cast<VARIANT*>(cell);
    // The target's old contents are overwritten, not cleared, which is why the cell must own
    // nothing beforehand.
    VariantInit(target);
    return VariantCopy(target, static_cast<const VARIANT*>(source));
  } else {
    std::memcpy(cell, source, size);
  }
  return S_OK;
}

HRESULT allocateData(SAFEARRAY* psa) {
  const std::uint64_t bytes = elementCount(psa) * psa->cbElements;
  psa->pvData = nullptr;
  if (bytes == 0) return S_OK;
  // Zeroed memory makes every cell releasable at once, before any value is stored.
  psa->pvData = std::calloc(bytes, 1);
  return psa->pvData ? S_OK : E_OUTOFMEMORY;
}
}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  const UINT size = elementSizeOf(vt);
  // The upper limit is what the 16-bit cDims field can hold.
  if (size == 0 || cDims == 0 || cDims > 0xFFFF || !rgsabound) return nullptr;
  std::uint64_t bytes = size;
  for (UINT d = 0; d < cDims; ++d) {
    bytes *= rgsabound[d].cElements;
    // Tested after each factor: a product of at most 0x7FFFFFFF times a 32-bit count still fits 64
    // bits, so it cannot wrap before the test.
    if (bytes > kMaxDataBytes) return nullptr;
  }
  // SAFEARRAY already contains one bound, so only the others are added.
  const std::size_t descriptorBytes = sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<unsigned char*>(std::calloc(kHeaderBytes + descriptorBytes, 1));
  if (!block) return nullptr;
  std::memcpy(block, &vt, sizeof vt);
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHeaderBytes);
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = featuresOf(vt);
  psa->cbElements = size;
  // The caller's first bound is dimension 1, but the descriptor stores it last: of two bounds,
  // entry 0 goes to slot 1 and entry 1 to slot 0.
  for (UINT d = 0; d < cDims; ++d) boundOf(psa, d + 1) = rgsabound[d];
  if (FAILED(allocateData(psa))) {
    std::free(block);
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  // Tested before anything is freed, so a refused call leaves the array whole.
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  releaseElements(psa, 0, elementCount(psa));
  std::free(psa->pvData);
  // The allocation begins at the header, so that address is freed, not psa.
  std::free(headerOf(psa));
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  std::vector<SAFEARRAYBOUND> bounds;
  // Collected from dimension 1 upwards, the order SafeArrayCreate expects; passing the stored
  // order would reverse the dimensions.
  for (UINT d = 1; d <= psa->cDims; ++d) bounds.push_back(boundOf(psa, d));
  const VARTYPE vt = elementType(psa);
  // The copy starts with a lock count of zero, whatever the source's count is.
  SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, bounds.data());
  if (!copy) return E_OUTOFMEMORY;
  const std::uint64_t count = elementCount(psa);
  for (std::uint64_t i = 0; i < count; ++i) {
    const HRESULT hr = copyValueInto(vt, elementAt(copy, i), elementAt(psa, i), psa->cbElements);
    if (FAILED(hr)) {
      // Cells not reached yet are still zero, so destroying a half-filled copy frees just what was
      // duplicated.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
  if (!psa || !psaboundNew) return E_INVALIDARG;
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  // Slot 0 holds the last dimension. As its index varies slowest, changing its count adds or drops
  // cells at the end of the block and no kept cell moves.
  SAFEARRAYBOUND& slowest = psa->rgsabound[0];
  std::uint64_t perSlice = 1;
  // The cells for one step of the last index. With 2 elements in dimension 1, going from 3 to 4 in
  // dimension 2 takes the count from 6 to 8.
  for (UINT d = 1; d < psa->cDims; ++d) perSlice *= psa->rgsabound[d].cElements;
  const std::uint64_t oldCount = perSlice * slowest.cElements;
  const std::uint64_t newCount = perSlice * psaboundNew->cElements;
  if (newCount * psa->cbElements > kMaxDataBytes) return E_OUTOFMEMORY;
  if (newCount != oldCount) {
    void* data = nullptr;
    if (newCount > 0) {
      // Allocated before any element is released, so running out of memory leaves the array
      // unchanged.
      data = std::calloc(newCount, psa->cbElements);
      if (!data) return E_OUTOFMEMORY;
    }
    if (newCount < oldCount) releaseElements(psa, newCount, oldCount - newCount);
    const std::uint64_t kept = newCount < oldCount ? newCount : oldCount;
    // Ownership moves with the bytes: kept BSTRs and interfaces are neither duplicated nor
    // released, and the old block is freed without releasing them.
    if (kept) std::memcpy(data, psa->pvData, kept * psa->cbElements);
    std::free(psa->pvData);
    psa->pvData = data;
  }
  // Also reached when the count is the same, to take over a new lower bound.
  slowest = *psaboundNew;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = boundOf(psa, nDim).lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  // Three elements from 1 end at 3; an empty dimension from 0 answers -1, one below its lower
  // bound.
  const SAFEARRAYBOUND& bound = boundOf(psa, nDim);
  *plUbound = static_cast<LONG>(std::int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  *pvt = elementType(psa);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Wrapping to zero would make a locked array look unlocked.
  if (psa->cLocks == std::numeric_limits<ULONG>::max()) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  const HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
  if (!ppvData) return E_INVALIDARG;
  std::uint64_t index = 0;
  const HRESULT hr = cellIndex(psa, rgIndices, index);
  if (FAILED(hr)) return hr;
  *ppvData = elementAt(psa, index);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  if (!pv) return E_INVALIDARG;
  std::uint64_t index = 0;
  const HRESULT hr = cellIndex(psa, rgIndices, index);
  if (FAILED(hr)) return hr;
  // Whatever pv held before is overwritten without being freed, so it should own nothing on entry.
  return copyValueInto(elementType(psa), static_cast<unsigned char*>(pv), elementAt(psa, index),
                       psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  std::uint64_t index = 0;
  HRESULT hr = cellIndex(psa, rgIndices, index);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = elementType(psa);
  // BSTR and interface arrays take the value itself, every other type its address.
  const bool byValue = vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH;
  if (!pv && !byValue) return E_INVALIDARG;
  alignas(16) unsigned char staged[16] = {};
  // For by-value types the pointer in pv is itself the cell's content, so its own address serves
  // as the source. Null stores a null element.
  hr = copyValueInto(vt, staged, byValue ? static_cast<const void*>(&pv) : pv, psa->cbElements);
  if (FAILED(hr)) return hr;
  // The old element goes only after the new copy exists, so a failed copy keeps it, and storing an
  // element's own value back does not free the source too early.
  releaseElements(psa, index, 1);
  // The staged bytes take their ownership into the cell, so staged is not released.
  std::memcpy(elementAt(psa, index), staged, psa->cbElements);
  return S_OK;
}
