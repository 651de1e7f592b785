// Any bytes as a compound file: open it read-only and walk every element,
// reading every stream whole, as a workspace load does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CompoundFile.h"
#include "platform/TaskMem.h"
#include "testing/TempFile.h"

namespace {

constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
// The element tree is built in memory, so it cannot loop; the bound only keeps
// the harness's own recursion finite whatever the pre-check lets through.
constexpr int kWalkDepth = 64;

void readStream(IStorage* storage, const OLECHAR* name) {
  CComPtr<IStream> stream;
  if (FAILED(storage->OpenStream(name, nullptr, kRead, 0, &stream))) return;
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  BYTE buffer[4096];
  ULONG read = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0) {
  }
}

void walkStorage(IStorage* storage, int depth) {
  STATSTG self{};
  if (SUCCEEDED(storage->Stat(&self, STATFLAG_DEFAULT))) CoTaskMemFree(self.pwcsName);
  CComPtr<IEnumSTATSTG> elements;
  if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return;
  STATSTG element{};
  ULONG fetched = 0;
  while (elements->Next(1, &element, &fetched) == S_OK && fetched == 1) {
    if (element.type == STGTY_STREAM) {
      readStream(storage, element.pwcsName);
    } else if (element.type == STGTY_STORAGE && depth < kWalkDepth) {
      CComPtr<IStorage> child;
      if (SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, kRead, nullptr, 0, &child))) {
        walkStorage(child, depth + 1);
      }
    }
    CoTaskMemFree(element.pwcsName);
    element = {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fixture::TempFile file(std::vector<std::uint8_t>(data, data + size), "input.qrw");
  StgIsStorageFile(file.wide().c_str());
  CComPtr<IStorage> root;
  if (SUCCEEDED(StgOpenStorage(file.wide().c_str(), nullptr, kRead, nullptr, 0, &root))) walkStorage(root, 0);
  return 0;
}
