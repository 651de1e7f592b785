#pragma once
// IStorage over one storage of an open compound file. Elements inside it are
// opened exclusively (STGM_SHARE_EXCLUSIVE is required, and an element that
// is open already answers STG_E_ACCESSDENIED); a storage opened for reading
// refuses every change with STG_E_ACCESSDENIED. Objects whose storage was
// released, reverted or destroyed answer STG_E_REVERTED.

#include <memory>

#include "platform/CompoundDocument.h"
#include "platform/RefCounted.h"
#include "platform/Storage.h"

class CompoundStorage final : public RefCounted<IStorage> {
 public:
  // The root storage of `document`; its last release closes the document.
  static IStorage* root(std::shared_ptr<CompoundDocument> document);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                       IStream** ppstm) override;
  HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                     IStream** ppstm) override;
  HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                        IStorage** ppstg) override;
  HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                      DWORD reserved, IStorage** ppstg) override;
  HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override;
  HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                        DWORD grfFlags) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Revert() override;
  HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) override;
  HRESULT DestroyElement(const OLECHAR* pwcsName) override;
  HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) override;
  HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                          const FILETIME* pmtime) override;
  HRESULT SetClass(REFCLSID clsid) override;
  HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

 private:
  CompoundStorage(std::shared_ptr<CompoundDocument> document, std::shared_ptr<CompoundElement> element,
                  DWORD mode);
  ~CompoundStorage() override;

  CompoundElement& self() const { return element_ ? *element_ : *document_->root(); }
  bool writable() const;
  // S_OK while this storage may be used, else STG_E_REVERTED.
  HRESULT usable() const;
  // usable() and, for a change, writable().
  HRESULT changeable() const;
  // The checks every create and open makes of a child's name and mode.
  HRESULT checkChild(const OLECHAR* name, DWORD mode, bool creating) const;
  // Replaces or refuses an existing element before a create.
  HRESULT makeRoom(std::u16string_view name, DWORD mode);
  // A new stream or storage element named `name`, after the checks of a create.
  HRESULT addChild(const OLECHAR* name, DWORD mode, bool storage, std::shared_ptr<CompoundElement>& added);
  // The closed element of that kind named `name`, after the checks of an open.
  HRESULT findChild(const OLECHAR* name, DWORD mode, bool storage,
                    std::shared_ptr<CompoundElement>& found) const;
  HRESULT openStream(const std::shared_ptr<CompoundElement>& element, DWORD mode, IStream** ppstm);
  HRESULT openStorage(const std::shared_ptr<CompoundElement>& element, DWORD mode, IStorage** ppstg);

  std::shared_ptr<CompoundDocument> document_;
  std::shared_ptr<CompoundElement> element_;  // null for the root, which follows the document's current tree
  DWORD mode_;
  unsigned generation_;
};
