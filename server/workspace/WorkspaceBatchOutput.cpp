// The batch file "qrn.bat" of a DOS boot floppy and the call of it in the
// floppy's "autoexec.bat". Both are written whole, so that a failure leaves
// the old file as it was.

#include <new>
#include <string>
#include <vector>

#include "platform/DosFileName.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PathWalk.h"
#include "platform/files/PosixFile.h"
#include "server/workspace/BatchTexts.h"
#include "server/workspace/OutputFile.h"
#include "server/workspace/Workspace.h"

namespace {

// Far more than a floppy holds; a larger "autoexec.bat" is no DOS start-up file.
constexpr std::uint64_t kMaxAutoexecBytes = 16u << 20;

std::u16string_view viewOf(BSTR text) { return {text ? text : u"", SysStringLen(text)}; }

}  // namespace

HRESULT CWorkspace::DumpBatchToFloppy(BSTR bstrDir, BSTR bstrBaseFileName, BSTR bstrBiosName,
                                      LONG lSubsysMask, LONG lCommandMask) {
  if (lSubsysMask & ~m_lSubsystemMask) return E_ACCESSDENIED;
  const std::u16string_view folder = viewOf(bstrDir), baseName = viewOf(bstrBaseFileName),
                            biosName = viewOf(bstrBiosName);
  // Names DOS can open hold nothing a batch line would act on, and keep every line short.
  if (folder.empty() || !isDosBaseName(baseName)) return E_FAIL;
  if (!biosName.empty() && !isDosFileName(biosName)) return E_FAIL;
  try {
    const std::string text = batchFileText({baseName, biosName, lSubsysMask, lCommandMask});
    int error = 0;
    return replaceFile(nativePath(outputPathIn(folder, kBatchFileName)), text, error)
               ? S_OK
               : outputFailure(error, E_FAIL);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CWorkspace::ModifyAutoexecBatFile(BSTR bstrDir) {
  const std::u16string_view folder = viewOf(bstrDir);
  if (folder.empty()) return E_FAIL;
  try {
    const std::string path = nativePath(outputPathIn(folder, kAutoexecFileName));
    int error = 0;
    if (!mayReplaceFile(path, error)) return outputFailure(error, E_FAIL);
    // The old file is read where the walk to it ends, through no link of
    // another user's: else his link could lend it a file only this user may read.
    WalkedPath walked;
    PathRefusal refusal;
    if (!walkPath(path, true, {}, walked, refusal)) return outputFailure(refusal.error, E_FAIL);
    std::vector<BYTE> bytes;
    // A missing file is created with the call.
    if (!readWholeFileAt(walked.folderFd(), walked.name(), bytes, error, kMaxAutoexecBytes) &&
        error != ENOENT)
      return E_FAIL;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (autoexecCallsBatchFile(text)) return S_OK;
    return replaceFile(path, autoexecWithCall(text), error) ? S_OK : outputFailure(error, E_FAIL);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
