#pragma once
// The module engine's interfaces, shared by the engine library and its
// clients. A client reaches the engine only through these: it creates
// CLSID_FlexEngine with CoCreateInstance (IID_IUnknown), runs it with OleRun
// and asks for IFlexEngine; modules come from the engine's enumerator.
//
// Every interface continues IDispatch, so its own methods start at vtable
// slot 7. The slots are fixed; a slot without an operation (the UnusedN
// methods) answers E_NOTIMPL, so that the later slots keep their places.

#include "platform/Bstr.h"
#include "platform/Dispatch.h"
#include "platform/Guid.h"
#include "platform/HResult.h"
#include "platform/Stream.h"
#include "platform/Types.h"
#include "platform/Unknown.h"

struct IFlexEngineModule;

// Walks the modules of the loaded image in image order.
struct IFlexEngineEnum : IDispatch {
  QRN_INTERFACE_IID("{1CC8072E-F06A-4901-9205-D89AB6266E08}");
  virtual HRESULT Reset() = 0;                           // slot 7
  virtual HRESULT HasMore(VARIANT_BOOL* more) = 0;       // slot 8: -1 while a module is left
  virtual HRESULT Next(IFlexEngineModule** module) = 0;  // slot 9: S_FALSE and null at the end
};

// Module kinds as the image stores them; any other value is an ordinary module.
constexpr LONG FLEX_KIND_LOGO = 0;
constexpr LONG FLEX_KIND_LANGUAGE = 1;
constexpr LONG FLEX_KIND_BADGE = 2;
constexpr LONG FLEX_KIND_NORMAL = 3;

// One module of the loaded image.
struct IFlexEngineModule : IDispatch {
  QRN_INTERFACE_IID("{8BBD5D4D-8922-4F95-A783-AABD88EEF2C3}");
  virtual HRESULT GetHandle(GUID* handle) = 0;              // slot 7
  virtual HRESULT GetKind(LONG* kind) = 0;                  // slot 8
  virtual HRESULT GetLocked(VARIANT_BOOL* locked) = 0;      // slot 9
  virtual HRESULT GetSelected(VARIANT_BOOL* selected) = 0;  // slot 10
  // Selecting also selects what the module requires; deselecting also
  // deselects what requires it. A locked module answers E_FAIL.
  virtual HRESULT Select(VARIANT_BOOL select) = 0;                  // slot 11
  virtual HRESULT GetHasUserData(VARIANT_BOOL* has) = 0;            // slot 12
  virtual HRESULT GetUserUpdateable(VARIANT_BOOL* updateable) = 0;  // slot 13
  // The stream (at position 0) holds a BMP or JPEG picture; E_INVALIDARG when
  // it is no such picture, FLEX_E_PICTURE_TOO_LARGE when it is one larger than
  // a logo's pixels or the module's maximum of bytes.
  virtual HRESULT SetUserData(IStream* stream) = 0;     // slot 14
  virtual HRESULT WriteUserData(IStream* stream) = 0;   // slot 15
  virtual HRESULT RemoveUserData() = 0;                 // slot 16
  virtual HRESULT GetShortDescription(BSTR* text) = 0;  // slot 17
  virtual HRESULT GetLongDescription(BSTR* text) = 0;   // slot 18
};

// The badge of a logo module (a module of kind FLEX_KIND_LOGO answers it).
struct IFlexEngineLogo : IDispatch {
  QRN_INTERFACE_IID("{E35E113A-6BC3-4876-AD19-E71D6C399992}");
  virtual HRESULT GetBadgeX(LONG* x) = 0;                  // slot 7
  virtual HRESULT SetBadgeX(LONG x) = 0;                   // slot 8
  virtual HRESULT GetBadgeY(LONG* y) = 0;                  // slot 9
  virtual HRESULT SetBadgeY(LONG y) = 0;                   // slot 10
  virtual HRESULT GetBadgeShown(VARIANT_BOOL* shown) = 0;  // slot 11
  virtual HRESULT ShowBadge(VARIANT_BOOL show) = 0;        // slot 12
};

// SetVariable's answer for data longer than the variable's declared room
// (ERROR_INSUFFICIENT_BUFFER); E_FAIL stays the answer for an image without a
// variable store or a variable it does not declare.
inline constexpr HRESULT FLEX_E_VARIABLE_TOO_LONG = HRESULT_FROM_WIN32(122);

// SetUserData's answer for a sound picture that is too large: more pixels than
// a logo shows (1024 x 768) or more bytes than the module takes
// (ERROR_FILE_TOO_LARGE); any other refused data answers E_INVALIDARG.
inline constexpr HRESULT FLEX_E_PICTURE_TOO_LARGE = HRESULT_FROM_WIN32(223);

// The engine: one flash image and the changes made to it.
struct IFlexEngine : IDispatch {
  QRN_INTERFACE_IID("{F5C3B21C-B438-4109-846B-49181629617B}");
  virtual HRESULT GetVersion(BSTR* text) = 0;  // slot 7
  virtual HRESULT Unused8() = 0;               // slot 8
  virtual HRESULT Unused9() = 0;               // slot 9
  // -1 only for a well-formed module image, 0 for any other bytes; S_FALSE
  // (with 0) when the bytes begin with the image magic but are no sound
  // image. Fails only when the stream fails. A loaded image is not disturbed.
  virtual HRESULT IsModuleImage(IStream* stream, VARIANT_BOOL* isModuleImage) = 0;  // slot 10
  virtual HRESULT LoadImage(IStream* stream) = 0;                                   // slot 11
  // The changed image, written with Write and Seek only.
  virtual HRESULT WriteImage(IStream* stream) = 0;               // slot 12
  virtual HRESULT UnloadImage() = 0;                             // slot 13
  virtual HRESULT Unused14() = 0;                                // slot 14
  virtual HRESULT Unused15() = 0;                                // slot 15
  virtual HRESULT Unused16() = 0;                                // slot 16
  virtual HRESULT Unused17() = 0;                                // slot 17
  virtual HRESULT GetModuleEnum(IFlexEngineEnum** modules) = 0;  // slot 18
  virtual HRESULT Unused19() = 0;                                // slot 19
  virtual HRESULT RestoreDefaults() = 0;                         // slot 20
  virtual HRESULT Unused21() = 0;                                // slot 21
  // Non-empty while an image is loaded.
  virtual HRESULT GetLoadedImageText(BSTR* text) = 0;  // slot 22
  virtual HRESULT Unused23() = 0;                      // slot 23
  // Bytes left in the image; below 0 when the selection does not fit.
  virtual HRESULT GetSizeRemaining(LONG* bytes) = 0;  // slot 24
  // Laid into the written image as (old & ~mask) | (data & mask);
  // FLEX_E_VARIABLE_TOO_LONG for data longer than the declaration.
  virtual HRESULT SetVariable(REFGUID vendor, BSTR name, ULONG dataSize, ULONG maskSize, const BYTE* data,
                              const BYTE* mask) = 0;  // slot 25
  virtual HRESULT Unused26() = 0;                     // slot 26
  virtual HRESULT Unused27() = 0;                     // slot 27
  // Back to the image's own selection, user data, badges and variables.
  virtual HRESULT UndoChanges() = 0;                  // slot 28
  virtual HRESULT SaveState(IStream* stream) = 0;     // slot 29
  virtual HRESULT RestoreState(IStream* stream) = 0;  // slot 30
};

// The engine's class.
inline constexpr CLSID CLSID_FlexEngine = makeGuid("{61ECDE9B-F3B9-42F5-8912-0EE59593B964}");
inline constexpr IID IID_IFlexEngine = IFlexEngine::iid;
inline constexpr IID IID_IFlexEngineEnum = IFlexEngineEnum::iid;
inline constexpr IID IID_IFlexEngineModule = IFlexEngineModule::iid;
inline constexpr IID IID_IFlexEngineLogo = IFlexEngineLogo::iid;

// The class contexts a client creates the engine with: in-process, handler,
// local and remote.
inline constexpr DWORD FLEX_ENGINE_CLSCTX = 0x17;
