#pragma once
// Stream persistence over a property map. A class lists members with
//
//   BEGIN_PROP_MAP(CThing)
//     PROP_DATA_ENTRY("RequiresSave", m_bRequiresSave, VT_BOOL)
//     PROP_DATA_ENTRY("Mask", m_lMask, VT_I4)
//   END_PROP_MAP()
//
// and derives from IPersistStreamInitImpl<CThing>. The property block written
// is the 32-bit value 0x800 followed by the raw little-endian bytes of each
// member in map order, as wide as its type (2 for VT_BOOL/VT_I2, 4 for VT_I4);
// no names or types are stored. The class keeps its dirty flag in
// `m_bRequiresSave` (any integral type) and its class identifier in
// `GetObjectCLSID()` (as CComCoClass gives it). Classes that write more than
// the block override Save/Load and call IPersistStreamInit_Save/_Load for the
// block between their own fields.

#include <bit>
#include <cstdint>
#include <type_traits>

#include "platform/ByteCursor.h"
#include "platform/Persist.h"
#include "platform/RecordBuffer.h"
#include "platform/StreamIo.h"

struct ATL_PROPMAP_ENTRY {
  LPCOLESTR szDesc;
  USHORT vt;
  DWORD dwSizeData;  // bytes stored for the member
  void (*save)(const void* object, BYTE* out);
  void (*load)(void* object, const BYTE* in);
};

// The version value that opens every property block; a stored block above it is refused.
constexpr DWORD kPropertyBlockVersion = 0x00000800;

namespace propmap_detail {
// Stored width of a member of automation type vt; 0 for a type the block cannot hold.
constexpr DWORD widthOf(USHORT vt) {
  switch (vt) {
    case 16:
    case 17:
      return 1;  // VT_I1, VT_UI1
    case 2:
    case 11:
    case 18:
      return 2;  // VT_I2, VT_BOOL, VT_UI2
    case 3:
    case 4:
    case 10:
    case 19:
    case 22:
    case 23:
      return 4;  // VT_I4, VT_R4, VT_ERROR, VT_UI4, VT_INT, VT_UINT
    case 5:
    case 6:
    case 7:
    case 20:
    case 21:
      return 8;  // VT_R8, VT_CY, VT_DATE, VT_I8, VT_UI8
    default:
      return 0;
  }
}

template <std::size_t N>
using Bits = std::conditional_t<
    N == 1, std::uint8_t,
    std::conditional_t<N == 2, std::uint16_t, std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;

template <class T, auto Member>
struct MemberBytes {
  using M = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
  static constexpr std::size_t kWidth = sizeof(M);

  static void save(const void* object, BYTE* out) {
    const auto bits = std::bit_cast<Bits<kWidth>>(static_cast<const T*>(object)->*Member);
    for (std::size_t i = 0; i < kWidth; ++i) out[i] = static_cast<BYTE>(bits >> (8 * i));
  }
  static void load(void* object, const BYTE* in) {
    Bits<kWidth> bits = 0;
    for (std::size_t i = 0; i < kWidth; ++i)
      bits = static_cast<Bits<kWidth>>(bits | Bits<kWidth>(in[i]) << (8 * i));
    static_cast<T*>(object)->*Member = std::bit_cast<M>(bits);
  }
};

template <class T, auto Member, USHORT Vt>
constexpr ATL_PROPMAP_ENTRY dataEntry(LPCOLESTR description) {
  using Bytes = MemberBytes<T, Member>;
  static_assert(widthOf(Vt) != 0, "the property block holds only numbers and booleans");
  static_assert(widthOf(Vt) == Bytes::kWidth, "member size does not match its automation type");
  return {description, Vt, widthOf(Vt), &Bytes::save, &Bytes::load};
}
}  // namespace propmap_detail

#define BEGIN_PROP_MAP(theClass)                     \
  using PropMapClass = theClass;                     \
  static const ATL_PROPMAP_ENTRY* GetPropertyMap() { \
    static const ATL_PROPMAP_ENTRY entries[] = {
#define PROP_DATA_ENTRY(szDesc, member, vt) \
  ::propmap_detail::dataEntry<PropMapClass, &PropMapClass::member, vt>(u"" szDesc),
#define END_PROP_MAP()                                  \
  ATL_PROPMAP_ENTRY { nullptr, 0, 0, nullptr, nullptr } \
  }                                                     \
  ;                                                     \
  return entries;                                       \
  }

// The bytes of a property block, for callers that assemble records themselves.
inline DWORD propertyBlockSize(const ATL_PROPMAP_ENTRY* map) {
  DWORD size = sizeof(DWORD);
  for (; map && map->szDesc; ++map) size += map->dwSizeData;
  return size;
}

template <class T>
class IPersistStreamInitImpl : public IPersistStreamInit {
 public:
  HRESULT GetClassID(CLSID* pClassID) override {
    if (!pClassID) return E_POINTER;
    *pClassID = T::GetObjectCLSID();
    return S_OK;
  }
  HRESULT IsDirty() override { return self()->m_bRequiresSave ? S_OK : S_FALSE; }
  HRESULT Load(IStream* pStm) override { return self()->IPersistStreamInit_Load(pStm, T::GetPropertyMap()); }
  HRESULT Save(IStream* pStm, BOOL fClearDirty) override {
    return self()->IPersistStreamInit_Save(pStm, fClearDirty, T::GetPropertyMap());
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override {
    if (!pcbSize) return E_POINTER;
    pcbSize->QuadPart = propertyBlockSize(T::GetPropertyMap());
    return S_OK;
  }
  HRESULT InitNew() override { return S_OK; }

  // Writes the property block as a record of its own.
  HRESULT IPersistStreamInit_Save(IStream* pStm, BOOL fClearDirty, const ATL_PROPMAP_ENTRY* map) {
    if (!pStm) return E_POINTER;
    RecordBuffer block;
    IPersistStreamInit_AppendBlock(block, map);
    return IPersistStreamInit_WriteRecord(block, pStm, fClearDirty);
  }

  // Writes a record that holds the property block; with fClearDirty the
  // dirty flag is cleared once it is written (the block keeps the value it
  // had while being written).
  HRESULT IPersistStreamInit_WriteRecord(RecordBuffer& record, IStream* pStm, BOOL fClearDirty) {
    const HRESULT hr = record.writeTo(pStm);
    if (SUCCEEDED(hr) && fClearDirty) self()->m_bRequiresSave = 0;
    return hr;
  }

  // Appends the property block to a record its caller writes in one piece.
  void IPersistStreamInit_AppendBlock(RecordBuffer& record, const ATL_PROPMAP_ENTRY* map) {
    record.u32le(kPropertyBlockVersion);
    for (const ATL_PROPMAP_ENTRY* entry = map; entry && entry->szDesc; ++entry)
      entry->save(self(), record.extend(entry->dwSizeData));
  }

  // Reads a property block into the members; a block above version 0x800, or
  // one cut short, is E_FAIL and leaves the members unchanged. Afterwards the
  // object is clean, whatever the block held.
  HRESULT IPersistStreamInit_Load(IStream* pStm, const ATL_PROPMAP_ENTRY* map) {
    if (!pStm) return E_POINTER;
    BYTE head[4];
    HRESULT hr = readExact(pStm, head, sizeof head);
    if (FAILED(hr)) return hr;
    DWORD version = 0;
    ByteCursor(head, sizeof head).u32le(version);
    if (version > kPropertyBlockVersion) return E_FAIL;
    std::vector<BYTE> body(propertyBlockSize(map) - sizeof(DWORD));
    if (!body.empty()) {
      hr = readExact(pStm, body.data(), static_cast<ULONG>(body.size()));
      if (FAILED(hr)) return hr;
    }
    const BYTE* at = body.data();
    for (const ATL_PROPMAP_ENTRY* entry = map; entry && entry->szDesc; ++entry) {
      entry->load(self(), at);
      at += entry->dwSizeData;
    }
    self()->m_bRequiresSave = 0;
    return S_OK;
  }

 private:
  T* self() { return static_cast<T*>(this); }
};
