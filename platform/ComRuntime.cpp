/*
 * Creates objects from class identifiers and translates between identifiers, ProgIDs and text.
 * CoCreateInstance obtains a factory through CoGetClassObject, which tries the class objects
 * registered in the process first, then reads a library path from the registry and has the library
 * cache load it. The cache and the class object table are shared by all threads, each behind its
 * own mutex, while apartment state belongs to a single thread. When the last initialised thread
 * uninitialises, the cache is swept for libraries that agree to be unloaded.
 */
#include "platform/ComRuntime.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Guid.h"
#include "platform/Registry.h"
#include "platform/TaskMem.h"
#include "platform/TextCodec.h"
#include "platform/files/NativePath.h"

namespace {
// ---- apartments ----

struct Apartment {
  // Successful CoInitializeEx calls not yet balanced by CoUninitialize; at 0 the thread has no
  // apartment and singleThreaded means nothing.
  int initCount = 0;
  bool singleThreaded = false;
};

thread_local Apartment tlsApartment;
// Counts threads, not calls: a thread adds one when its initCount leaves 0 and takes it back when
// it returns to 0.
std::atomic<int> initialisedThreads{0};

// ---- server libraries ----

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFunction = HRESULT (*)();

struct ServerLibrary {
  void* handle = nullptr;
  GetClassObjectFunction getClassObject = nullptr;
  CanUnloadNowFunction canUnloadNow = nullptr;  // a library without it stays loaded
};

class LibraryCache {
 public:
  static LibraryCache& instance() {
    static LibraryCache cache;
    return cache;
  }

  // The mutex is held across the load, so two threads asking for the same path load it once. Only
  // a library that exports DllGetClassObject enters the map; a failed attempt is not remembered
  // and is tried afresh next time.
  HRESULT Find(const std::string& path, GetClassObjectFunction& getClassObject) {
    std::lock_guard guard(mutex_);
    if (const auto it = libraries_.find(path); it != libraries_.end()) {
      getClassObject = it->second.getClassObject;
      return S_OK;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return CO_E_DLLNOTFOUND;
    ServerLibrary library;
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded after it.
    library.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) return CO_E_DLLNOTFOUND;
    library.getClassObject =
        reinterpret_cast<GetClassObjectFunction>(::dlsym(library.handle, "DllGetClassObject"));
    library.canUnloadNow = reinterpret_cast<CanUnloadNowFunction>(::dlsym(library.handle, "DllCanUnloadNow"));
    if (!library.getClassObject) {
      ::dlclose(library.handle);
      return CO_E_ERRORINDLL;
    }
    getClassObject = library.getClassObject;
    libraries_.emplace(path, library);
    return S_OK;
  }

  void FreeUnused() {
    std::lock_guard guard(mutex_);
    for (auto it = libraries_.begin(); it != libraries_.end();) {
      const ServerLibrary& library = it->second;
      if (library.canUnloadNow && library.canUnloadNow() == S_OK) {
        ::dlclose(library.handle);
        // The entry goes only after dlclose, because library refers into it; erase answers the
        // following entry, so the walk goes on from there.
        it = libraries_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, ServerLibrary> libraries_;
};

// ---- class objects registered by this process ----

struct RegisteredClassObject {
  DWORD cookie;
  CLSID clsid;
  // Holds one reference, taken in Add and given back in Remove.
  IUnknown* object;
  DWORD context;
};

class ClassObjectTable {
 public:
  static ClassObjectTable& instance() {
    static ClassObjectTable table;
    return table;
  }

  DWORD Add(REFCLSID clsid, IUnknown* object, DWORD context) {
    std::lock_guard guard(mutex_);
    object->AddRef();
    // The cookie is incremented before use, so the first one handed out is 1.
    entries_.push_back(RegisteredClassObject{++lastCookie_, clsid, object, context});
    return lastCookie_;
  }

  bool Remove(DWORD cookie) {
    IUnknown* object = nullptr;
    {
      std::lock_guard guard(mutex_);
      const auto it = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const RegisteredClassObject& e) { return e.cookie == cookie; });
      if (it == entries_.end()) return false;
      object = it->object;
      entries_.erase(it);
    }
    // Released outside the mutex: this may be the last reference, and a destructor that came back
    // to this table would otherwise block on a mutex its own thread holds.
    object->Release();
    return true;
  }

  // The registered object for clsid in one of the contexts, with a reference added.
  IUnknown* Find(REFCLSID clsid, DWORD context) {
    std::lock_guard guard(mutex_);
    for (const auto& entry : entries_) {
      // One common context bit is enough: an entry registered with 0x5 matches a request for 0x4.
      // Among several matches the earliest registration wins.
      if (entry.clsid == clsid && (entry.context & context) != 0) {
        // The reference is added while the mutex is held, so a concurrent Remove cannot release
        // the object before the caller has its own.
        entry.object->AddRef();
        return entry.object;
      }
    }
    return nullptr;
  }

 private:
  std::mutex mutex_;
  std::vector<RegisteredClassObject> entries_;
  DWORD lastCookie_ = 0;
};

// ---- registry lookups ----

// The default value of HKEY_CLASSES_ROOT\<path> as text.
LONG readClassesText(const std::u16string& path, std::u16string& text) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (status != ERROR_SUCCESS) return status;
  DWORD type = 0;
  // A class path or ProgID fits at once; only a longer value is asked again.
  std::vector<BYTE> data(512);
  DWORD size = static_cast<DWORD>(data.size());
  status = RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &size);
  if (status == ERROR_MORE_DATA) {
    // After ERROR_MORE_DATA, size holds the bytes needed, so a 600-byte value gets a 600-byte
    // buffer. If the value grows again in between, the second status is passed to the caller.
    data.resize(size);
    status = RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return status;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_FILE_NOT_FOUND;
  text.clear();
  // Joins little-endian byte pairs, so 0x43 0x00 becomes u'C'. The bound i + 1 < size drops an odd
  // last byte: with size 5 only the pairs at 0 and 2 are read. Stored terminators are stripped
  // afterwards.
  for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  while (!text.empty() && text.back() == 0) text.pop_back();
  return ERROR_SUCCESS;
}

// Only a damaged registry keeps its own code; every other status, a missing key included, reads as
// a class that is not registered.
HRESULT classNotFound(LONG status) { return status == ERROR_BADDB ? REGDB_E_READREGDB : REGDB_E_CLASSNOTREG; }

std::u16string classKeyPath(REFCLSID clsid, std::u16string_view below) {
  std::u16string path = u"CLSID\\" + guidToString16(clsid);
  if (!below.empty()) path.append(u"\\").append(below);
  return path;
}

HRESULT copyToTaskMemory(std::u16string_view text, LPOLESTR* out) {
  // One extra unit for the terminator: the 38 characters of a braced GUID take 39 units. *out is
  // written only on success, so callers set it to null beforehand.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!copy) return E_OUTOFMEMORY;
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  *out = copy;
  return S_OK;
}

std::string libraryPath(std::u16string_view registered) { return nativePath(registered); }
}  // namespace

HRESULT CoInitializeEx(void* /*pvReserved*/, DWORD dwCoInit) {
  // Only this bit selects the kind; the other flags are ignored, so 0x6 is single-threaded and 0x4
  // is not.
  const bool singleThreaded = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
  Apartment& apartment = tlsApartment;
  if (apartment.initCount > 0) {
    // Refused without counting, so this call must not be paired with a CoUninitialize.
    if (apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
    ++apartment.initCount;
    return S_FALSE;
  }
  apartment = Apartment{1, singleThreaded};
  ++initialisedThreads;
  return S_OK;
}

HRESULT CoInitialize(void* pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  Apartment& apartment = tlsApartment;
  // A surplus call is ignored, which keeps initCount from going negative and initialisedThreads
  // from being lowered twice for one thread.
  if (apartment.initCount == 0) return;
  if (--apartment.initCount > 0) return;
  if (--initialisedThreads == 0) CoFreeUnusedLibraries();
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* /*pvReserved*/, REFIID riid, void** ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  // A registered object settles the request: if it lacks riid, its error is the answer and the
  // registry is not consulted.
  if (IUnknown* registered = ClassObjectTable::instance().Find(rclsid, dwClsContext)) {
    const HRESULT hr = registered->QueryInterface(riid, ppv);
    registered->Release();
    return hr;
  }
  // The registry path serves in-process servers only. A request for CLSCTX_LOCAL_SERVER alone
  // (0x4) ends here, while CLSCTX_ALL (0x17) contains 0x1 and goes on.
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  std::u16string registeredPath;
  if (const LONG status = readClassesText(classKeyPath(rclsid, u"InprocServer32"), registeredPath))
    return classNotFound(status);
  if (registeredPath.empty()) return REGDB_E_CLASSNOTREG;
  GetClassObjectFunction getClassObject = nullptr;
  if (const HRESULT hr = LibraryCache::instance().Find(libraryPath(registeredPath), getClassObject);
      FAILED(hr))
    return hr;
  try {
    return getClassObject(rclsid, riid, ppv);
  } catch (...) {
    *ppv = nullptr;
    return E_UNEXPECTED;  // a library that lets an exception out is broken, but the caller goes on
  }
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr =
      CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  // The factory was needed only for the one call; the new object is held through the reference in
  // *ppv.
  factory->Release();
  // Clears whatever a failing factory may have left there, so that the caller never sees a pointer
  // together with an error.
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD /*flags*/,
                              DWORD* lpdwRegister) {
  if (!pUnk || !lpdwRegister) return E_INVALIDARG;
  *lpdwRegister = ClassObjectTable::instance().Add(rclsid, pUnk, dwClsContext);
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
  return ClassObjectTable::instance().Remove(dwRegister) ? S_OK : CO_E_OBJNOTREG;
}

void CoFreeUnusedLibraries() { LibraryCache::instance().FreeUnused(); }

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  const std::u16string_view progId(lpszProgID);
  // A backslash would separate registry keys, so a name such as A\B would reach into a subkey
  // instead of naming a ProgID.
  if (progId.empty() || progId.find(u'\\') != std::u16string_view::npos) return CO_E_CLASSSTRING;
  std::u16string text;
  if (readClassesText(std::u16string(progId) + u"\\CLSID", text) != ERROR_SUCCESS) return CO_E_CLASSSTRING;
  const auto clsid = guidFromString(text);
  // The value must be in the braced form; text without the opening brace is refused even if it
  // parses.
  if (!clsid || text.front() != u'{') return CO_E_CLASSSTRING;
  *lpclsid = *clsid;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (!lplpszProgID) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  std::u16string progId;
  if (const LONG status = readClassesText(classKeyPath(clsid, u"ProgID"), progId))
    return classNotFound(status);
  return copyToTaskMemory(progId, lplpszProgID);
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!pclsid) return E_INVALIDARG;
  *pclsid = CLSID_NULL;
  if (!lpsz) return S_OK;
  const std::u16string_view text(lpsz);
  if (!text.empty() && text.front() == u'{') {
    // 38 is 32 hex digits, four hyphens and two braces. Text that opens with a brace is never
    // tried as a ProgID, so a malformed GUID fails here without a registry lookup.
    const auto clsid = text.size() == 38 ? guidFromString(text) : std::nullopt;
    if (!clsid) return CO_E_CLASSSTRING;
    *pclsid = *clsid;
    return S_OK;
  }
  return CLSIDFromProgID(lpsz, pclsid);
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) {
  if (!lpiid) return E_INVALIDARG;
  *lpiid = IID_NULL;
  if (!lpsz) return S_OK;
  const std::u16string_view text(lpsz);
  // The same length and brace test as in CLSIDFromString, but with no ProgID to fall back on,
  // since interfaces have none.
  const auto iid = text.size() == 38 && text.front() == u'{' ? guidFromString(text) : std::nullopt;
  if (!iid) return E_INVALIDARG;
  *lpiid = *iid;
  return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  const std::u16string text = guidToString16(rguid);
  // The terminator must fit too: cchMax of 39 suffices, while 38 answers 0 and leaves the buffer
  // untouched.
  if (!lpsz || cchMax < static_cast<int>(text.size()) + 1) return 0;
  std::copy(text.begin(), text.end(), lpsz);
  lpsz[text.size()] = 0;
  return static_cast<int>(text.size()) + 1;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (!lplpsz) return E_INVALIDARG;
  *lplpsz = nullptr;
  return copyToTaskMemory(guidToString16(rclsid), lplpsz);
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

HRESULT OleRun(IUnknown* pUnknown) {
  if (!pUnknown) return E_INVALIDARG;
  IRunnableObject* runnable = nullptr;
  // Any failure to obtain the interface counts as an object with no running state to enter, hence
  // success.
  if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable))) || !runnable)
    return S_OK;
  const HRESULT hr = runnable->Run(nullptr);
  runnable->Release();
  return hr;
}
