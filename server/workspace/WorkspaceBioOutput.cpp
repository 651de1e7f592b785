// The customised flash image of a workspace: the engine's image with the
// workspace's module selection (or the release's own), the setup variables
// and the SMBIOS strings laid in. The engine's state is snapshotted first and
// restored last, so the workspace's modules come out of the call as they went
// in; the modules object writes the image beside the target and replaces it
// only when whole.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/ComBSTR.h"
#include "platform/Guid.h"
#include "platform/TaskMem.h"
#include "platform/files/FileFailure.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"
#include "server/setup/Config.h"
#include "server/smbios/SmbiosVariables.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/OutputFile.h"
#include "server/workspace/Workspace.h"

namespace {

constexpr LONG kVariableComponents = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS;

struct TaskMemFree {
  void operator()(void* p) const { CoTaskMemFree(p); }
};
template <class T>
using TaskMemPtr = std::unique_ptr<T, TaskMemFree>;

HRESULT setVariable(IFlex* flex, LPCOLESTR name, BYTE* data, BYTE* mask, ULONG size, const GUID& vendor) {
  BYTE vendorBytes[16];
  guidToBytes(vendor, vendorBytes);
  CComBSTR nameText(name);
  const HRESULT hr = flex->SetVariable(nameText, data, mask, static_cast<LONG>(size), vendorBytes);
  if (SUCCEEDED(hr)) return S_OK;
  return hr == QRN_E_NO_VARIABLES || hr == QRN_E_VARIABLE_TOO_LONG ? hr : E_FAIL;
}

// Each setup variable record, and the record the firmware keeps a second
// copy of once more under that copy's name.
HRESULT laySetupVariables(CConfig* config, IFlex* flex) {
  ULONG count = 0;
  if (FAILED(config->GetVariableCount(&count))) return E_FAIL;
  for (ULONG index = 0; index < count; ++index) {
    BYTE *dataRaw = nullptr, *maskRaw = nullptr;
    OLECHAR* nameRaw = nullptr;
    GUID* guidRaw = nullptr;
    ULONG size = 0, nameSize = 0;
    const HRESULT got =
        config->GetVariableImage(index, &dataRaw, &maskRaw, &size, &nameRaw, &nameSize, &guidRaw);
    const TaskMemPtr<BYTE> data(dataRaw), mask(maskRaw);
    const TaskMemPtr<OLECHAR> name(nameRaw);
    const TaskMemPtr<GUID> vendor(guidRaw);
    if (FAILED(got) || !data || !mask || !name || !vendor) return E_FAIL;
    HRESULT hr = setVariable(flex, name.get(), data.get(), mask.get(), size, *vendor);
    if (FAILED(hr)) return hr;
    GUID* copyGuidRaw = nullptr;
    OLECHAR* copyNameRaw = nullptr;
    ULONG copyNameSize = 0;
    BOOL found = FALSE;
    hr = CConfig::GetOemDefaultVariable(*vendor, name.get(), &copyGuidRaw, &copyNameRaw, &copyNameSize,
                                        &found);
    const TaskMemPtr<GUID> copyGuid(copyGuidRaw);
    const TaskMemPtr<OLECHAR> copyName(copyNameRaw);
    if (FAILED(hr)) return E_FAIL;
    if (!found) continue;
    if (!copyGuid || !copyName) return E_FAIL;
    hr = setVariable(flex, copyName.get(), data.get(), mask.get(), size, *copyGuid);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT laySmbiosVariables(ISmbiosList* list, IFlex* flex) {
  if (!list) return E_FAIL;
  std::vector<SmbiosVariable> variables;
  if (FAILED(smbiosVariablesOf(list, variables))) return E_FAIL;
  for (SmbiosVariable& variable : variables) {
    const HRESULT hr =
        setVariable(flex, variable.name.c_str(), variable.contents.data(), variable.mask.data(),
                    static_cast<ULONG>(variable.contents.size()), variable.vendorGuid);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The modules object renders the image (with its free-space check) and
// replaces the target with it whole.
HRESULT writeImage(IFlex* flex, std::u16string_view target) {
  if (target.empty()) return E_INVALIDARG;
  // As the INI output: a folder or file that cannot take the image is
  // reported as a drive without room for it.
  const std::string nativeTarget = nativePath(target);
  std::string atFault;
  if (const int refusal = fileWriteRefusal(nativeTarget, atFault)) {
    noteFileFailure(atFault, refusal);
    return outputFailure(refusal, E_OUTOFMEMORY);
  }
  CComBSTR targetText(target);
  return flex->CreateBiosUpdateFile(targetText);
}

}  // namespace

HRESULT CWorkspace::DumpBio(BSTR bstrFileName, LONG lSubSystemMask) {
  if (!m_bValid || !m_spFlex) return E_FAIL;
  if (lSubSystemMask & ~m_lSubsystemMask) return E_INVALIDARG;
  if (FAILED(m_spFlex->TakeFlexModulesSnapshot())) return E_FAIL;
  HRESULT hr = S_OK;
  try {
    hr = layImage(bstrFileName, lSubSystemMask);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // Back to the state of the snapshot, whatever happened above.
  bool restored = true;
  if (lSubSystemMask & kVariableComponents) restored = SUCCEEDED(m_spFlex->UndoAllFlexChanges());
  restored = SUCCEEDED(m_spFlex->ReapplyFlexModulesSnapshot()) && restored;
  return restored ? hr : E_FAIL;
}

HRESULT CWorkspace::layImage(BSTR bstrFileName, LONG mask) {
  if (!(mask & SUB_SYS_MASK_FLEX) && FAILED(m_spFlex->UndoAllFlexChanges())) return E_FAIL;
  HRESULT hr = S_OK;
  if (mask & SUB_SYS_MASK_CMOS) {
    if (!m_spCmos) return E_FAIL;
    hr = laySetupVariables(static_cast<CConfig*>(m_spCmos.p), m_spFlex);
    if (FAILED(hr)) return hr;
  }
  if (mask & SUB_SYS_MASK_SMBIOS) {
    hr = laySmbiosVariables(m_spSmbiosList, m_spFlex);
    if (FAILED(hr)) return hr;
  }
  LONG remaining = 0;
  hr = m_spFlex->get_SizeRemaining(&remaining);
  if (FAILED(hr)) return hr;
  if (remaining < 0) return QRN_E_IMAGE_TOO_LARGE;
  return writeImage(m_spFlex,
                    std::u16string_view(bstrFileName ? bstrFileName : u"", SysStringLen(bstrFileName)));
}
