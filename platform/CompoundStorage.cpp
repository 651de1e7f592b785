#include "platform/CompoundStorage.h"

#include <algorithm>
#include <new>

#include "platform/MemoryStream.h"
#include "platform/StorageEnumerator.h"
#include "platform/StreamIo.h"
#include "platform/TextCodec.h"

namespace {
bool writeAccess(DWORD mode) { return (mode & 3) == STGM_WRITE || (mode & 3) == STGM_READWRITE; }

constexpr DWORD kChildMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr std::size_t kMaxNameLength = 31;

HRESULT checkName(const OLECHAR* name) {
  if (!name) return STG_E_INVALIDPOINTER;
  const std::u16string_view text(name);
  if (text.empty() || text.size() > kMaxNameLength) return STG_E_INVALIDNAME;
  if (text.find_first_of(u"/\\:!") != std::u16string_view::npos) return STG_E_INVALIDNAME;
  return S_OK;
}

bool excluded(SNB names, std::u16string_view name) {
  for (; names && *names; ++names)
    if (CompoundElement::sameName(*names, name)) return true;
  return false;
}

// A stream element's bytes as a memory stream sees them; the last clone closes the element.
class ElementBytes final : public StreamBytes {
 public:
  ElementBytes(std::shared_ptr<CompoundDocument> document, std::shared_ptr<CompoundElement> element,
               DWORD mode)
      : document_(std::move(document)),
        element_(std::move(element)),
        mode_(mode),
        generation_(document_->generation()) {
    element_->open = true;
  }
  ~ElementBytes() override { element_->open = false; }
  std::vector<BYTE>* bytes() override {
    return document_->valid(generation_) && !element_->removed ? &element_->data : nullptr;
  }
  bool writable() const override { return writeAccess(mode_); }
  void changing() override { document_->aboutToChange(); }
  void changed() override { document_->markChanged(); }
  HRESULT commit() override { return document_->flush(); }
  std::u16string name() const override { return element_->name; }
  DWORD mode() const override { return mode_; }

 private:
  std::shared_ptr<CompoundDocument> document_;
  std::shared_ptr<CompoundElement> element_;
  DWORD mode_;
  unsigned generation_;
};

// Copies one element (a snapshot, so copying into oneself cannot loop) into `target` under `name`.
HRESULT copyElement(const CompoundElement& element, IStorage* target, const OLECHAR* name) {
  if (!element.isStorage) {
    IStream* stream = nullptr;
    HRESULT hr = target->CreateStream(name, kChildMode, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    hr = writeAll(stream, element.data);
    stream->Release();
    return hr;
  }
  IStorage* storage = nullptr;
  HRESULT hr = target->CreateStorage(name, kChildMode, 0, 0, &storage);
  if (FAILED(hr)) return hr;
  hr = storage->SetClass(element.clsid);
  for (std::size_t i = 0; SUCCEEDED(hr) && i < element.children.size(); ++i)
    hr = copyElement(*element.children[i], storage, element.children[i]->name.c_str());
  storage->Release();
  return hr;
}
}  // namespace

IStorage* CompoundStorage::root(std::shared_ptr<CompoundDocument> document) {
  const DWORD mode = document->mode();
  return new (std::nothrow) CompoundStorage(std::move(document), nullptr, mode);
}

CompoundStorage::CompoundStorage(std::shared_ptr<CompoundDocument> document,
                                 std::shared_ptr<CompoundElement> element, DWORD mode)
    : document_(std::move(document)),
      element_(std::move(element)),
      mode_(mode),
      generation_(document_->generation()) {
  if (element_) element_->open = true;
}

CompoundStorage::~CompoundStorage() {
  if (element_)
    element_->open = false;
  else
    document_->close();
}

HRESULT CompoundStorage::QueryInterface(REFIID riid, void** ppv) { return answer<IStorage>(riid, ppv); }

bool CompoundStorage::writable() const { return element_ ? writeAccess(mode_) : document_->writable(); }

HRESULT CompoundStorage::usable() const {
  if (!element_) return S_OK;  // the root lives as long as its document
  return document_->valid(generation_) && !element_->removed ? S_OK : STG_E_REVERTED;
}

HRESULT CompoundStorage::changeable() const {
  const HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  if (!writable()) return STG_E_ACCESSDENIED;
  // Every change of the tree through a storage passes here first.
  document_->aboutToChange();
  return S_OK;
}

HRESULT CompoundStorage::checkChild(const OLECHAR* name, DWORD mode, bool creating) const {
  HRESULT hr = creating ? changeable() : usable();
  if (FAILED(hr)) return hr;
  hr = checkName(name);
  if (FAILED(hr)) return hr;
  if ((mode & 3) == 3 || (mode & 0x70) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
  if (writeAccess(mode) && !writable()) return STG_E_ACCESSDENIED;
  return S_OK;
}

HRESULT CompoundStorage::makeRoom(std::u16string_view name, DWORD mode) {
  const auto existing = self().find(name);
  if (!existing) return S_OK;
  if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
  if (existing->open) return STG_E_ACCESSDENIED;
  self().remove(existing);
  return S_OK;
}

HRESULT CompoundStorage::openStream(const std::shared_ptr<CompoundElement>& element, DWORD mode,
                                    IStream** ppstm) {
  try {
    *ppstm = MemoryStream::create(std::make_shared<ElementBytes>(document_, element, mode));
  } catch (const std::bad_alloc&) {
    *ppstm = nullptr;
  }
  return *ppstm ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

HRESULT CompoundStorage::openStorage(const std::shared_ptr<CompoundElement>& element, DWORD mode,
                                     IStorage** ppstg) {
  *ppstg = new (std::nothrow) CompoundStorage(document_, element, mode);
  return *ppstg ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

HRESULT CompoundStorage::addChild(const OLECHAR* name, DWORD mode, bool storage,
                                  std::shared_ptr<CompoundElement>& added) {
  HRESULT hr = checkChild(name, mode, true);
  if (SUCCEEDED(hr)) hr = makeRoom(name, mode);
  if (FAILED(hr)) return hr;
  added = storage ? CompoundElement::makeStorage(name) : CompoundElement::makeStream(name);
  self().children.push_back(added);
  document_->markChanged();
  return S_OK;
}

HRESULT CompoundStorage::findChild(const OLECHAR* name, DWORD mode, bool storage,
                                   std::shared_ptr<CompoundElement>& found) const {
  const HRESULT hr = checkChild(name, mode, false);
  if (FAILED(hr)) return hr;
  found = self().find(name);
  if (!found || found->isStorage != storage) return STG_E_FILENOTFOUND;
  return found->open ? STG_E_ACCESSDENIED : S_OK;
}

HRESULT CompoundStorage::CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD, IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  std::shared_ptr<CompoundElement> element;
  const HRESULT hr = addChild(pwcsName, grfMode, false, element);
  return FAILED(hr) ? hr : openStream(element, grfMode, ppstm);
}

HRESULT CompoundStorage::OpenStream(const OLECHAR* pwcsName, void*, DWORD grfMode, DWORD, IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  std::shared_ptr<CompoundElement> element;
  const HRESULT hr = findChild(pwcsName, grfMode, false, element);
  return FAILED(hr) ? hr : openStream(element, grfMode, ppstm);
}

HRESULT CompoundStorage::CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD, DWORD,
                                       IStorage** ppstg) {
  if (!ppstg) return STG_E_INVALIDPOINTER;
  *ppstg = nullptr;
  std::shared_ptr<CompoundElement> element;
  const HRESULT hr = addChild(pwcsName, grfMode, true, element);
  return FAILED(hr) ? hr : openStorage(element, grfMode, ppstg);
}

HRESULT CompoundStorage::OpenStorage(const OLECHAR* pwcsName, IStorage*, DWORD grfMode, SNB, DWORD,
                                     IStorage** ppstg) {
  if (!ppstg) return STG_E_INVALIDPOINTER;
  *ppstg = nullptr;
  std::shared_ptr<CompoundElement> element;
  const HRESULT hr = findChild(pwcsName, grfMode, true, element);
  return FAILED(hr) ? hr : openStorage(element, grfMode, ppstg);
}

HRESULT CompoundStorage::CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                                IStorage* pstgDest) {
  HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  if (!pstgDest || (ciidExclude > 0 && !rgiidExclude)) return STG_E_INVALIDPOINTER;
  bool skipStreams = false, skipStorages = false;
  for (DWORD i = 0; i < ciidExclude; ++i) {
    skipStreams = skipStreams || rgiidExclude[i] == IID_IStream;
    skipStorages = skipStorages || rgiidExclude[i] == IID_IStorage;
  }
  const auto snapshot = self().deepCopy();
  hr = pstgDest->SetClass(snapshot->clsid);
  for (std::size_t i = 0; SUCCEEDED(hr) && i < snapshot->children.size(); ++i) {
    const CompoundElement& child = *snapshot->children[i];
    if ((child.isStorage ? skipStorages : skipStreams) || excluded(snbExclude, child.name)) continue;
    hr = copyElement(child, pstgDest, child.name.c_str());
  }
  return hr;
}

HRESULT CompoundStorage::MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                       const OLECHAR* pwcsNewName, DWORD grfFlags) {
  HRESULT hr = usable();
  if (SUCCEEDED(hr)) hr = checkName(pwcsName);
  if (SUCCEEDED(hr)) hr = checkName(pwcsNewName);
  if (FAILED(hr)) return hr;
  if (!pstgDest) return STG_E_INVALIDPOINTER;
  if (grfFlags != STGMOVE_MOVE && grfFlags != STGMOVE_COPY) return STG_E_INVALIDFLAG;
  const auto element = self().find(pwcsName);
  if (!element) return STG_E_FILENOTFOUND;
  if (grfFlags == STGMOVE_MOVE) {
    hr = changeable();
    if (FAILED(hr)) return hr;
    if (element->open) return STG_E_ACCESSDENIED;
  }
  hr = copyElement(*element->deepCopy(), pstgDest, pwcsNewName);
  if (FAILED(hr) || grfFlags != STGMOVE_MOVE) return hr;
  self().remove(element);
  document_->markChanged();
  return S_OK;
}

HRESULT CompoundStorage::Commit(DWORD) {
  const HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  return element_ ? document_->flush() : document_->commit();
}

HRESULT CompoundStorage::Revert() {
  const HRESULT hr = usable();
  if (FAILED(hr) || element_) return hr;
  return document_->revert();
}

HRESULT CompoundStorage::EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** ppenum) {
  if (!ppenum) return STG_E_INVALIDPOINTER;
  *ppenum = nullptr;
  const HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  try {
    std::vector<StorageEnumerator::Entry> entries;
    for (const auto& child : self().children)
      entries.push_back({child->name, child->isStorage ? DWORD{STGTY_STORAGE} : DWORD{STGTY_STREAM},
                         child->data.size(), child->clsid, child->stateBits});
    // The file format keeps siblings ordered by name length, then by name without case.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
      return CompoundElement::nameLess(a.name, b.name);
    });
    *ppenum = new StorageEnumerator(std::move(entries));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CompoundStorage::DestroyElement(const OLECHAR* pwcsName) {
  HRESULT hr = changeable();
  if (SUCCEEDED(hr)) hr = checkName(pwcsName);
  if (FAILED(hr)) return hr;
  const auto element = self().find(pwcsName);
  if (!element) return STG_E_FILENOTFOUND;
  self().remove(element);
  document_->markChanged();
  return S_OK;
}

HRESULT CompoundStorage::RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) {
  HRESULT hr = changeable();
  if (SUCCEEDED(hr)) hr = checkName(pwcsOldName);
  if (SUCCEEDED(hr)) hr = checkName(pwcsNewName);
  if (FAILED(hr)) return hr;
  const auto element = self().find(pwcsOldName);
  if (!element) return STG_E_FILENOTFOUND;
  const auto clash = self().find(pwcsNewName);
  if (clash && clash != element) return STG_E_FILEALREADYEXISTS;
  if (element->open) return STG_E_ACCESSDENIED;
  element->name = pwcsNewName;
  document_->markChanged();
  return S_OK;
}

HRESULT CompoundStorage::SetElementTimes(const OLECHAR* pwcsName, const FILETIME*, const FILETIME*,
                                         const FILETIME*) {
  // Times are accepted but not kept: the files we write carry none.
  HRESULT hr = changeable();
  if (FAILED(hr) || !pwcsName) return hr;
  hr = checkName(pwcsName);
  if (FAILED(hr)) return hr;
  return self().find(pwcsName) ? S_OK : STG_E_FILENOTFOUND;
}

HRESULT CompoundStorage::SetClass(REFCLSID clsid) {
  const HRESULT hr = changeable();
  if (FAILED(hr)) return hr;
  self().clsid = clsid;
  document_->markChanged();
  return S_OK;
}

HRESULT CompoundStorage::SetStateBits(DWORD grfStateBits, DWORD grfMask) {
  const HRESULT hr = changeable();
  if (FAILED(hr)) return hr;
  self().stateBits = (self().stateBits & ~grfMask) | (grfStateBits & grfMask);
  document_->markChanged();
  return S_OK;
}

HRESULT CompoundStorage::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  const HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STORAGE;
  pstatstg->clsid = self().clsid;
  pstatstg->grfStateBits = self().stateBits;
  pstatstg->grfMode = mode_;
  if (!(grfStatFlag & STATFLAG_NONAME)) {
    pstatstg->pwcsName = taskMemString(element_ ? element_->name : utf8ToUtf16(document_->path()));
    if (!pstatstg->pwcsName) return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}
