// The workspace record at the head of the workspace stream, followed by the
// records of the setup configuration, the SMBIOS list, the fan control and
// the modules.

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/MemoryStream.h"
#include "platform/StreamIo.h"
#include "server/common/DirtyFlags.h"
#include "server/common/SetupRecord.h"
#include "server/fancontrol/CoTherm.h"
#include "server/modules/Flex.h"
#include "server/setup/Config.h"
#include "server/smbios/SmbiosList.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/Workspace.h"

namespace {

constexpr float kNoGapFrom = 2.9f;
constexpr float kFlagAbove = 2.8f;
constexpr float kModulesAbove = 1.2f;
constexpr ULONG kSignatureBytes = 16;

HRESULT writeSignature(IStream* stream) {
  BYTE bytes[kSignatureBytes] = {};
  for (std::size_t i = 0; i < 7; ++i) bytes[2 * i] = static_cast<BYTE>(CWorkspace::kSignatureText[i]);
  return writeAll(stream, bytes, sizeof bytes);
}

// Exactly the 8 code units "$QRNSE$" and NUL; nothing after a NUL is ignored.
bool isSignature(const BYTE (&bytes)[kSignatureBytes]) {
  for (std::size_t i = 0; i < 8; ++i) {
    const char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    const char16_t expected = i < 7 ? CWorkspace::kSignatureText[i] : u'\0';
    if (unit != expected) return false;
  }
  return true;
}

HRESULT readFloat(IStream* stream, float* value) {
  ULONG bits = 0;
  const HRESULT hr = server_common::readU32(stream, &bits);
  if (FAILED(hr)) return hr;
  *value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  return S_OK;
}

}  // namespace

HRESULT CWorkspace::GetSizeMax(ULARGE_INTEGER* pcbSize) {
  if (!pcbSize) return E_POINTER;
  ULONGLONG size = kSignatureBytes + 4 + propertyBlockSize(GetPropertyMap()) + 4;
  for (BSTR text : recordedTexts()) size += server_common::stringFormSize(text);
  for (IUnknown* component : recordedComponents()) {
    const HRESULT hr = server_common::addChildSize(component, size);
    if (FAILED(hr)) return hr;
  }
  if (modulesRecordFlag()) {
    ULARGE_INTEGER modules{};
    const HRESULT hr = m_pFlex ? m_pFlex->GetSizeMax(&modules) : E_FAIL;
    if (FAILED(hr)) return hr;
    size += modules.QuadPart;
  }
  pcbSize->QuadPart = size;
  return S_OK;
}

// A memory stream is given room for the whole record at once: the setup
// tree's many small records would otherwise move it again and again as it
// grows. Without a size it grows as it goes.
void CWorkspace::reserveRecord(IStream* pStm) {
  MemoryStream* memory = MemoryStream::from(pStm);
  ULARGE_INTEGER size{}, position{};
  if (!memory || FAILED(GetSizeMax(&size)) || FAILED(pStm->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)))
    return;
  memory->Reserve(position.QuadPart + size.QuadPart);
}

HRESULT CWorkspace::Save(IStream* pStm, BOOL fClearDirty) {
  if (!pStm) return E_POINTER;
  try {
    reserveRecord(pStm);
    HRESULT hr = writeSignature(pStm);
    if (SUCCEEDED(hr)) hr = server_common::writeVersion(pStm, kRecordVersion);
    if (FAILED(hr)) return hr;
    hr = IPersistStreamInit_Save(pStm, fClearDirty, GetPropertyMap());
    if (FAILED(hr)) return hr;
    for (BSTR text : recordedTexts()) {
      hr = server_common::writeString(pStm, text);
      if (FAILED(hr)) return hr;
    }
    const auto components = recordedComponents();
    if (std::ranges::find(components, nullptr) != components.end()) return E_FAIL;
    for (IUnknown* component : components) {
      hr = server_common::saveChild(component, pStm, fClearDirty);
      if (FAILED(hr)) return hr;
    }
    const LONG flag = modulesRecordFlag();
    // Unlike the other writes, a failure here would only be found by the
    // next write; it is reported all the same so no file ends short.
    hr = server_common::writeU32(pStm, static_cast<ULONG>(flag));
    if (FAILED(hr)) return hr;
    if (flag) {
      if (!m_pFlex) return E_FAIL;
      hr = m_pFlex->Save(pStm, fClearDirty);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

std::array<IUnknown*, 3> CWorkspace::recordedComponents() const {
  return {m_spCmos.p, m_spSmbiosList.p, m_spTherm.p};
}

std::array<BSTR, 5> CWorkspace::recordedTexts() const {
  return {m_bstrBIOSBuildDate.m_str, m_bstrBIOSVersion.m_str, m_bstrBIOSID.m_str, m_bstrIniFilePath.m_str,
          m_bstrMapFilePath.m_str};
}

// A file of the versions that kept module state without a flag keeps its
// modules when saved again.
LONG CWorkspace::modulesRecordFlag() const {
  if (!m_lFlexPresent && m_bFlexStateLoaded && m_pFlex && m_pFlex->m_bImageLoaded) return 1;
  return m_lFlexPresent;
}

HRESULT CWorkspace::ClearDirtyFlags() {
  m_bRequiresSave = VARIANT_FALSE;
  const auto components = recordedComponents();
  if (std::ranges::find(components, nullptr) != components.end()) return E_FAIL;
  for (IUnknown* component : components) {
    const HRESULT hr = server_common::clearChildDirtyFlags(component);
    if (FAILED(hr)) return hr;
  }
  if (!modulesRecordFlag()) return S_OK;
  return m_pFlex ? m_pFlex->put_IsDirty(VARIANT_FALSE) : E_FAIL;
}

HRESULT CWorkspace::Load(IStream* pStm) {
  if (!pStm) return E_POINTER;
  const VARIANT_BOOL valid = m_bValid, requiresSave = m_bRequiresSave;
  const LONG mask = m_lSubsystemMask;
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = loadRecord(pStm);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    m_bValid = valid;
    m_bRequiresSave = requiresSave;
    m_lSubsystemMask = mask;
  }
  return hr;
}

// Reads into locals and takes them over only at the end: a file that fails
// anywhere leaves nothing of itself behind.
HRESULT CWorkspace::loadRecord(IStream* pStm) {
  BYTE signature[kSignatureBytes];
  HRESULT hr = readExact(pStm, signature, sizeof signature);
  if (FAILED(hr)) return hr;
  if (!isSignature(signature)) return Error(kSignatureNotFound, IID_IWorkspace, E_ACCESSDENIED);
  float version = 0;
  hr = readFloat(pStm, &version);
  if (FAILED(hr)) return hr;
  if (!(version <= kRecordVersion)) return Error(kVersionNotSupported, IID_IWorkspace, E_ACCESSDENIED);
  hr = IPersistStreamInit_Load(pStm, GetPropertyMap());
  if (FAILED(hr)) return hr;
  // Only the components a workspace can hold; a file cannot add other bits.
  m_lSubsystemMask &= SUB_SYS_MASK_OFFERED;
  CComBSTR strings[5];
  for (CComBSTR& text : strings) {
    hr = server_common::readString(pStm, text);
    if (FAILED(hr)) return hr;
  }
  if (version < kNoGapFrom) {
    hr = server_common::skipBytes(pStm, 2);
    if (FAILED(hr)) return hr;
  }
  CComPtr<ICmos> cmos;
  CComPtr<ISmbiosList> smbios;
  CComPtr<ITherm> therm;
  hr = CConfig::CreateInstance(&cmos);
  if (SUCCEEDED(hr)) hr = server_common::loadChild(cmos, pStm);
  if (SUCCEEDED(hr)) hr = CSmbiosList::CreateInstance(&smbios);
  if (SUCCEEDED(hr)) hr = CCoTherm::CreateInstance(&therm);
  if (SUCCEEDED(hr)) hr = server_common::loadChild(smbios, pStm);
  if (SUCCEEDED(hr)) hr = server_common::loadChild(therm, pStm);
  if (FAILED(hr)) return hr;
  CComPtr<IFlex> flex;
  hr = CFlex::CreateInstance(&flex);
  if (FAILED(hr)) return hr;
  CFlex* const flexImpl = static_cast<CFlex*>(flex.p);
  LONG flexPresent = 0;
  bool stateLoaded = false;
  if (version > kFlagAbove) {
    ULONG flag = 0;
    // A record cut before the flag is damaged: it fails like any short read.
    hr = server_common::readU32(pStm, &flag);
    if (FAILED(hr)) return hr;
    flexPresent = static_cast<LONG>(flag);
    // A modules record that cannot be restored fails the open: opened
    // without it, the next save would drop every module choice for good.
    if (flag) hr = flexImpl->LoadForWorkspace(pStm);
  } else if (version > kModulesAbove) {
    hr = flexImpl->LoadForWorkspace(pStm);
    stateLoaded = true;
  }
  if (FAILED(hr)) return hr;
  m_bstrBIOSBuildDate = std::move(strings[0]);
  m_bstrBIOSVersion = std::move(strings[1]);
  m_bstrBIOSID = std::move(strings[2]);
  m_bstrIniFilePath = std::move(strings[3]);
  m_bstrMapFilePath = std::move(strings[4]);
  takeComponents(cmos, smbios, therm, flex, flexPresent);
  m_bFlexStateLoaded = stateLoaded;
  m_bRequiresSave = VARIANT_FALSE;
  return S_OK;
}
