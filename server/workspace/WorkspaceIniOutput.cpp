// The settings INI file of a workspace: the "System" and "ReferenceSystem"
// sections, then each chosen component's sections, written whole through the
// INI writer so that a failure leaves the old file as it was.

#include <new>
#include <string>

#include "platform/DosFileName.h"
#include "platform/TextCodec.h"
#include "platform/files/NativePath.h"
#include "server/fancontrol/CoTherm.h"
#include "server/ini/IniStatus.h"
#include "server/ini/QuarnexParser.h"
#include "server/setup/Config.h"
#include "server/smbios/SmbiosList.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/OutputFile.h"
#include "server/workspace/ReferenceChecksum.h"
#include "server/workspace/Workspace.h"

namespace {

// The path as the INI writer takes it; false when the 8-bit code page cannot
// carry it (a "?" in its place would name another file).
bool ansiPathOf(std::u16string_view path, std::string& ansi) {
  if (path.find(u'\0') != std::u16string_view::npos) return false;
  ansi = utf16ToAnsi(path);
  return ansiToUtf16(ansi) == path;
}

HRESULT openFailure(int status) {
  return status == IniStatus::FolderMissing || status == IniStatus::CannotOpenFile ? E_OUTOFMEMORY : E_FAIL;
}

}  // namespace

HRESULT CWorkspace::DumpIni(BSTR bstrFileName, LONG plSubsysMask, LONG /*plSubsysEncryptMask*/) {
  if (!m_bValid) return E_FAIL;
  if (plSubsysMask & ~m_lSubsystemMask) return E_ACCESSDENIED;
  try {
    const std::u16string_view path(bstrFileName ? bstrFileName : u"", SysStringLen(bstrFileName));
    std::string ansiPath;
    if (!ansiPathOf(path, ansiPath)) return E_OUTOFMEMORY;
    if (isLinkNotFollowed(nativePath(path))) return E_ACCESSDENIED;
    CQuarnexParser parser;
    int status = 0;
    if (!parser.OpenIniFile(ansiPath.c_str(), &status)) return openFailure(status);
    m_bstrIniFilePath = CComBSTR(path);

    // The value ends at a NUL, and so does the text the checksum covers.
    const std::u16string_view id = m_bstrBIOSID.view();
    const std::string biosId = utf16ToAnsi(id.substr(0, id.find(u'\0')));
    if (!parser.SetStringValue("System", "INIVersion", "2.7", &status) ||
        !parser.SetStringValue("ReferenceSystem", "ReferenceID", biosId.c_str(), &status) ||
        !parser.SetIntValue("ReferenceSystem", "ReferenceChecksum", referenceChecksum(biosId), &status))
      return E_FAIL;

    HRESULT hr = S_OK;
    if (plSubsysMask & SUB_SYS_MASK_CMOS) {
      hr = m_spCmos ? static_cast<CConfig*>(m_spCmos.p)->WriteIni(&parser) : E_FAIL;
      if (hr != S_OK) return hr;
    }
    if (plSubsysMask & SUB_SYS_MASK_ENVCTL) {
      hr = m_spTherm ? static_cast<CCoTherm*>(m_spTherm.p)->WriteIni(&parser) : E_FAIL;
      if (hr != S_OK) return hr;
    }
    if (plSubsysMask & SUB_SYS_MASK_SMBIOS) {
      hr = m_spSmbiosList ? static_cast<CSmbiosList*>(m_spSmbiosList.p)->WriteIni(&parser) : E_FAIL;
      if (hr != S_OK) return hr;
    }
    return parser.SaveIniFile(&status) ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CWorkspace::DumpIniToFloppy(BSTR bstrDir, BSTR bstrBaseFileName, LONG lSubsysMask) {
  if (lSubsysMask & ~m_lSubsystemMask) return E_ACCESSDENIED;
  const std::u16string_view baseName(bstrBaseFileName ? bstrBaseFileName : u"",
                                     SysStringLen(bstrBaseFileName));
  // The batch file names <base>.ini: a base DOS could not open would leave an INI nothing reads.
  if (SysStringLen(bstrDir) == 0 || !isDosBaseName(baseName)) return E_FAIL;
  try {
    std::u16string path = outputPathIn(std::u16string_view(bstrDir, SysStringLen(bstrDir)), baseName);
    path += u".ini";
    CComBSTR pathText(path);
    return DumpIni(pathText, lSubsysMask, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
