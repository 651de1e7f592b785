// Writing the changed flash image to a file: rendered into a temporary
// compound-file stream first, so that its size is known before the free
// space is asked and the target is touched, then replacing the target whole.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/Storage.h"
#include "platform/files/FileFailure.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"
#include "server/modules/Flex.h"
#include "server/modules/FlexEngineAccess.h"

namespace {

HRESULT errorFromErrno(int error) {
  return HRESULT_FROM_WIN32(static_cast<LONG>(win32ErrorFromErrno(error)));
}

// The folder a target path names: up to its last "/" or "\", the current
// folder for a bare name.
std::u16string folderOf(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(u"/\\");
  if (separator == std::u16string_view::npos) return u".";
  if (separator == 0) return std::u16string(path.substr(0, 1));
  return std::u16string(path.substr(0, separator));
}

bool filesystemFreeSpace(const std::string& folder, ULONGLONG& freeBytes) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) return false;
  freeBytes = space.available;
  return true;
}

// The rendered image, read back whole from its scratch stream.
HRESULT imageBytes(IStream* image, ULONGLONG size, std::vector<BYTE>& bytes) {
  if (size > kWholeFileReadCeiling) return E_OUTOFMEMORY;
  bytes.resize(static_cast<std::size_t>(size));
  HRESULT hr = rewindStream(image);
  for (std::size_t at = 0; SUCCEEDED(hr) && at < bytes.size();) {
    const ULONG wanted = static_cast<ULONG>(bytes.size() - at);  // at most the ceiling, 1 GiB
    ULONG read = 0;
    hr = image->Read(bytes.data() + at, wanted, &read);
    if (SUCCEEDED(hr) && read == 0) hr = STG_E_READFAULT;
    at += read;
  }
  return hr;
}

}  // namespace

HRESULT CFlex::CreateBiosUpdateFile(BSTR bstrFileName) {
  if (!m_spEngine) return E_FAIL;
  if (SysStringLen(bstrFileName) == 0) return E_INVALIDARG;
  return writeImageFile(bstrFileName);
}

HRESULT CFlex::writeImageFile(BSTR bstrFileName) {
  CComPtr<IStorage> scratch;
  HRESULT hr = StgCreateDocfile(
      nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &scratch);
  if (FAILED(hr)) return hr;
  CComPtr<IStream> image;
  hr = scratch->CreateStream(u"1", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &image);
  if (FAILED(hr)) return hr;
  hr = m_spEngine->WriteImage(image);
  if (FAILED(hr)) return hr;
  ULARGE_INTEGER size{};
  LARGE_INTEGER zero{};
  hr = image->Seek(zero, STREAM_SEEK_END, &size);
  if (FAILED(hr)) return hr;

  const std::u16string_view target(bstrFileName, SysStringLen(bstrFileName));
  ULONGLONG freeBytes = 0;
  const FreeSpaceQuery& query = m_freeSpaceQuery ? m_freeSpaceQuery : FreeSpaceQuery(&filesystemFreeSpace);
  const std::string file = nativePath(target);
  if (!query(nativePath(folderOf(target)), freeBytes) || freeBytes < size.QuadPart) {
    noteFileFailure(file, ENOSPC);
    return E_OUTOFMEMORY;
  }

  // A read-only target is refused before the image is read back; the write
  // leaves the old file as it was when it fails.
  int error = 0;
  if (!mayReplaceFile(file, error)) return errorFromErrno(error);
  std::vector<BYTE> bytes;
  hr = imageBytes(image, size.QuadPart, bytes);
  if (FAILED(hr)) return hr;
  return replaceFile(file, bytes, error) ? S_OK : errorFromErrno(error);
}
