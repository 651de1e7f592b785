// The variable records as the flash image writer takes them (their count is
// answered with the configuration's other members): each record's
// images with copies of its name and vendor GUID, and the second copy of the
// main setup variable.

#include "server/setup/ConfigImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/TaskMem.h"
#include "server/setup/Config.h"

namespace {

constexpr GUID kSetupVendorGuid = makeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr std::u16string_view kSetupName = u"Setup";
constexpr std::u16string_view kOemDefaultName = u"OemDefault";

// A task-allocator copy of a GUID; null when out of memory.
GUID* guidCopy(const GUID& guid) {
  void* copy = CoTaskMemAlloc(sizeof(GUID));
  if (copy) std::memcpy(copy, &guid, sizeof(GUID));
  return static_cast<GUID*>(copy);
}

// The name with its terminator as UTF-16; *pBytes is its size in bytes.
OLECHAR* nameCopy(std::u16string_view name, ULONG* pBytes) {
  *pBytes = static_cast<ULONG>((name.size() + 1) * sizeof(OLECHAR));
  OLECHAR* copy = static_cast<OLECHAR*>(CoTaskMemAlloc(*pBytes));
  if (!copy) return nullptr;
  std::copy(name.begin(), name.end(), copy);
  copy[name.size()] = u'\0';
  return copy;
}

// The four buffers of one record; freed unless handed out.
struct ImageRecordBuffers {
  BYTE* data = nullptr;
  BYTE* mask = nullptr;
  OLECHAR* name = nullptr;
  GUID* guid = nullptr;

  ~ImageRecordBuffers() {
    CoTaskMemFree(data);
    CoTaskMemFree(mask);
    CoTaskMemFree(name);
    CoTaskMemFree(guid);
  }
  bool complete() const { return data && mask && name && guid; }
};

}  // namespace

HRESULT CConfig::GetVariableImage(ULONG index, BYTE** ppData, BYTE** ppMask, ULONG* pDataSize,
                                  OLECHAR** ppName, ULONG* pNameSize, GUID** ppVendorGuid) {
  if (!ppData || !ppMask || !pDataSize || !ppName || !pNameSize || !ppVendorGuid) return E_INVALIDARG;
  if (index >= m_VariableRecords.size()) return E_INVALIDARG;
  try {
    const VariableRecord& record = m_VariableRecords[index];
    ImageRecordBuffers buffers;
    ULONG nameSize = 0;
    buffers.data = static_cast<BYTE*>(CoTaskMemAlloc(record.Size));
    buffers.mask = static_cast<BYTE*>(CoTaskMemAlloc(record.Size));
    buffers.name = nameCopy(record.Name.view(), &nameSize);
    buffers.guid = guidCopy(record.VendorGuid);
    if (!buffers.complete()) return E_OUTOFMEMORY;
    std::memset(buffers.data, 0, record.Size);
    std::memset(buffers.mask, 0, record.Size);
    const HRESULT hr = config_image::buildRecordImages(m_spDataTree, record, buffers.data, buffers.mask);
    if (FAILED(hr)) return hr;
    *ppData = std::exchange(buffers.data, nullptr);
    *ppMask = std::exchange(buffers.mask, nullptr);
    *pDataSize = record.Size;
    *ppName = std::exchange(buffers.name, nullptr);
    *pNameSize = nameSize;
    *ppVendorGuid = std::exchange(buffers.guid, nullptr);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CConfig::GetOemDefaultVariable(const GUID& vendorGuid, LPCOLESTR name, GUID** ppNewGuid,
                                       OLECHAR** ppNewName, ULONG* pNewNameSize, BOOL* pFound) {
  if (!ppNewGuid || !ppNewName || !pNewNameSize || !pFound) return E_POINTER;
  *pFound = FALSE;
  if (vendorGuid != kSetupVendorGuid || !name || std::u16string_view(name) != kSetupName) return S_OK;
  ImageRecordBuffers buffers;
  ULONG nameSize = 0;
  buffers.guid = guidCopy(vendorGuid);
  buffers.name = nameCopy(kOemDefaultName, &nameSize);
  if (!buffers.guid || !buffers.name) return E_OUTOFMEMORY;
  *ppNewGuid = std::exchange(buffers.guid, nullptr);
  *ppNewName = std::exchange(buffers.name, nullptr);
  *pNewNameSize = nameSize;
  *pFound = TRUE;
  return S_OK;
}
