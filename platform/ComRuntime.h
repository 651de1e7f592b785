#pragma once
// The component runtime: apartments, creating objects by class identifier,
// class identifier <-> ProgID and text, and running objects.
//
// A class is found, in this order, among the class objects registered in
// this process with CoRegisterClassObject, then under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, whose default value is the
// path of a shared library exporting (extern "C")
//   HRESULT DllGetClassObject(REFCLSID, REFIID, void**);
//   HRESULT DllCanUnloadNow();
// A library stays loaded until CoFreeUnusedLibraries, or the last
// CoUninitialize of the process, finds that DllCanUnloadNow answers S_OK.

#include "platform/ComCreateForward.h"
#include "platform/Types.h"
#include "platform/Unknown.h"

// Class contexts.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC_SERVER16 = 0x8;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
static_assert(CLSCTX_ALL == comptr_detail::kAllClassContexts);

// Apartment kinds of CoInitializeEx.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// CoRegisterClassObject flags.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

constexpr HRESULT CO_E_OBJNOTREG = hresultOf(0x800401FB);

struct IBindCtx;
using LPBINDCTX = IBindCtx*;

// An object that must be put into its running state before it is used.
struct IRunnableObject : IUnknown {
  QRN_INTERFACE_IID("{00000126-0000-0000-C000-000000000046}");
  virtual HRESULT GetRunningClass(CLSID* lpClsid) = 0;
  virtual HRESULT Run(LPBINDCTX pbc) = 0;
  virtual BOOL IsRunning() = 0;
  virtual HRESULT LockRunning(BOOL fLock, BOOL fLastUnlockCloses) = 0;
  virtual HRESULT SetContainedObject(BOOL fContained) = 0;
};
constexpr IID IID_IRunnableObject = IRunnableObject::iid;

// S_OK for the first call on a thread, S_FALSE for each further one of the
// same kind, RPC_E_CHANGED_MODE for one of the other kind. Each success needs
// its CoUninitialize. Creating objects does not insist on an initialised
// thread: a server library linking the platform has its own copy of this
// state, and would otherwise never see its client's initialisation.
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
// A single-threaded apartment.
HRESULT CoInitialize(void* pvReserved);
void CoUninitialize();

// REGDB_E_CLASSNOTREG when
// the class is not registered for one of the asked contexts, CO_E_DLLNOTFOUND
// when its library cannot be loaded, CO_E_ERRORINDLL when the library has no
// DllGetClassObject; otherwise the library's own answer.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);
// CoCreateInstance (declared in ComCreateForward.h): CoGetClassObject for
// IClassFactory, then IClassFactory::CreateInstance. *ppv is null on failure.

// Makes a class object of this process the one CoGetClassObject answers for
// rclsid (before the registry); *lpdwRegister receives the cookie.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags,
                              DWORD* lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);
// Unloads every loaded server library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// HKEY_CLASSES_ROOT\<ProgID>\CLSID; CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// HKEY_CLASSES_ROOT\CLSID\{...}\ProgID, allocated with CoTaskMemAlloc (the
// caller frees it); REGDB_E_CLASSNOTREG when the class has none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// A braced GUID, or else a registered ProgID; CO_E_CLASSSTRING otherwise. A
// null string is the null class identifier.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
// A braced GUID only; E_INVALIDARG otherwise.
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
// Writes "{XXXXXXXX-...}" and answers the characters written with the
// terminator (39), or 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The braced text allocated with CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);

// Puts an object into its running state: IRunnableObject::Run when it has
// that interface, else S_OK. E_INVALIDARG for a null object.
HRESULT OleRun(IUnknown* pUnknown);

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
