// Late-bound calls through IDispatchImpl on small objects that implement
// generated interfaces: name lookup, coercion, properties, [out] references,
// and the errors automation defines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bstr.h"
#include "platform/ErrorInfo.h"
#include "platform/SafeArray.h"
#include "server/typelib/IDispatchImpl.h"
#include "server/typelib/QrnSEServer.h"

namespace {

// Reference counting and QueryInterface for one dual interface, with error
// information supported for it.
template <class Interface>
class DualObject : public IDispatchImpl<Interface>, public ISupportErrorInfo {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == uuidof<Interface>())
      *ppv = static_cast<Interface*>(this);
    else if (riid == IID_ISupportErrorInfo)
      *ppv = static_cast<ISupportErrorInfo*>(this);
    else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }  // objects live on the test's stack
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
    return riid == uuidof<Interface>() ? S_OK : S_FALSE;
  }

  ULONG references = 1;
};

std::u16string text(BSTR value) {
  return value ? std::u16string(value, SysStringLen(value)) : std::u16string();
}

class LogoModule : public DualObject<IFlexLogoModule> {
 public:
  HRESULT get_BadgeLocX(LONG* pVal) override { return *pVal = x, S_OK; }
  HRESULT put_BadgeLocX(LONG newVal) override {
    if (newVal < 0) return failWith(E_UNEXPECTED, u"badge outside the picture");
    x = newVal;
    return S_OK;
  }
  HRESULT get_BadgeLocY(LONG* pVal) override { return *pVal = y, S_OK; }
  HRESULT put_BadgeLocY(LONG newVal) override { return y = newVal, S_OK; }
  HRESULT get_DisplayBadge(VARIANT_BOOL* pVal) override { return *pVal = shown, S_OK; }
  HRESULT put_DisplayBadge(VARIANT_BOOL newVal) override { return shown = newVal, S_OK; }
  HRESULT get_ImageName(BSTR* pVal) override {
    return (*pVal = SysAllocString(u"logo.bmp")) ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SetImage(BSTR bstrImageName, LONG nWidth, LONG nHeight) override {
    image = text(bstrImageName);
    width = nWidth;
    height = nHeight;
    return S_OK;
  }
  HRESULT get_BadgeLocYMax(LONG* pVal) override { return *pVal = 0, S_OK; }
  HRESULT put_BadgeLocYMax(LONG) override { return E_FAIL; }
  HRESULT get_BadgeLocXMax(LONG* pVal) override { return *pVal = 0, S_OK; }
  HRESULT put_BadgeLocXMax(LONG) override { return S_FALSE; }
  HRESULT GetImage(IStream** ppStream) override { return *ppStream = nullptr, S_FALSE; }
  HRESULT SetImageStream(IStream* pStream) override { return pStream ? S_OK : E_POINTER; }

  HRESULT failWith(HRESULT hr, const char16_t* description) {
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
      create->SetSource(const_cast<LPOLESTR>(u"QrnSEServer.FlexLogoModule.1"));
      create->SetDescription(const_cast<LPOLESTR>(description));
      IErrorInfo* info = nullptr;
      if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
      }
      create->Release();
    }
    return hr;
  }

  LONG x = 0, y = 0, width = 0, height = 0;
  VARIANT_BOOL shown = 0;
  std::u16string image;
};

class ChoiceNode : public DualObject<IChoiceNode> {
 public:
  HRESULT get_Name(BSTR* pVal) override {
    return (*pVal = SysAllocString(name.c_str())) ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_Name(BSTR newVal) override { return name = text(newVal), S_OK; }
  HRESULT get_Default(VARIANT_BOOL* pVal) override { return *pVal = VARIANT_TRUE, S_OK; }
  HRESULT get_Current(VARIANT_BOOL* pVal) override { return *pVal = current, S_OK; }
  HRESULT put_Current(VARIANT_BOOL newVal) override { return current = newVal, S_OK; }
  HRESULT get_Valid(VARIANT_BOOL* pVal) override { return *pVal = VARIANT_TRUE, S_OK; }
  HRESULT get_CmosValue(SHORT* pVal) override { return *pVal = cmos, S_OK; }
  HRESULT put_CmosValue(SHORT newVal) override { return cmos = newVal, S_OK; }

  std::u16string name = u"Enabled";
  VARIANT_BOOL current = 0;
  SHORT cmos = 0;
};

// The members with references, interfaces, arrays and byte buffers.
class Flex : public DualObject<IFlex> {
 public:
  HRESULT get_ValidUpdate(VARIANT_BOOL* pVal) override { return *pVal = VARIANT_TRUE, S_OK; }
  HRESULT get_BiosFileVersion(BSTR* pVal) override { return *pVal = nullptr, S_OK; }
  HRESULT get_OptionalModuleList(IFlexModuleList** pVal) override { return *pVal = nullptr, S_OK; }
  HRESULT CreateBiosUpdateFile(BSTR) override { return E_NOTIMPL; }
  HRESULT RestoreTavixDefaults() override { return S_OK; }
  HRESULT get_SizeRemaining(LONG* pVal) override { return *pVal = -5, S_OK; }
  HRESULT get_NeedsReview(VARIANT_BOOL* pVal) override { return *pVal = 0, S_OK; }
  HRESULT ModuleNeedsReview(IFlexModule*, VARIANT_BOOL* pb) override { return *pb = 0, S_OK; }
  HRESULT RetrieveMissingFlexModules(SAFEARRAY** ppsa) override {
    *ppsa = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG index = 0;
    BSTR name = SysAllocString(u"French");
    SafeArrayPutElement(*ppsa, &index, name);
    SysFreeString(name);
    return S_OK;
  }
  HRESULT TransferSettings(IFlex* pIFlex, HRESULT hTransferArgs) override {
    transferFrom = pIFlex;
    transferFlags = hTransferArgs;
    return S_OK;
  }
  HRESULT GetSplashUpdateInfo(IFlex* pIFlex, BSTR* pbstrSplashFile) override {
    if (!pIFlex || !pbstrSplashFile) return E_POINTER;
    *pbstrSplashFile = SysAllocString(u"splash.bmp");
    return 0x00441102;
  }
  HRESULT ClearAllReviewFlags() override { return S_OK; }
  HRESULT CheckIfFlexCapsule(BSTR, LONG* bIsFlex) override { return *bIsFlex = 1, S_OK; }
  HRESULT get_IsDirty(VARIANT_BOOL* pVal) override { return *pVal = dirty, S_OK; }
  HRESULT put_IsDirty(VARIANT_BOOL newVal) override { return dirty = newVal, S_OK; }
  HRESULT get_AllTransferred(VARIANT_BOOL* pVal) override { return *pVal = VARIANT_TRUE, S_OK; }
  HRESULT SetVariable(BSTR bstrName, BYTE* pContents, BYTE* pMask, LONG lSize, BYTE* pVendorGuid) override {
    variable = text(bstrName);
    contents.assign(pContents, pContents + lSize);
    mask.assign(pMask, pMask + lSize);
    vendorFirstByte = pVendorGuid[0];
    return S_OK;
  }
  HRESULT TakeFlexModulesSnapshot() override { return S_OK; }
  HRESULT ReapplyFlexModulesSnapshot() override { return S_FALSE; }
  HRESULT UndoAllFlexChanges() override { return E_FAIL; }

  IFlex* transferFrom = nullptr;
  HRESULT transferFlags = 0;
  VARIANT_BOOL dirty = 0;
  std::u16string variable;
  std::vector<BYTE> contents, mask;
  BYTE vendorFirstByte = 0;
};

// Owns the arguments of one call, given first to last as a program writes them.
class Arguments {
 public:
  explicit Arguments(std::vector<VARIANT> firstToLast) : args_(firstToLast.rbegin(), firstToLast.rend()) {}
  ~Arguments() {
    for (VARIANT& arg : args_) VariantClear(&arg);
  }
  DISPPARAMS* positional() {
    params_ = {args_.data(), nullptr, static_cast<UINT>(args_.size()), 0};
    return &params_;
  }
  DISPPARAMS* propertyValue() {
    params_ = {args_.data(), &putId_, static_cast<UINT>(args_.size()), 1};
    return &params_;
  }

 private:
  std::vector<VARIANT> args_;
  DISPPARAMS params_{};
  DISPID putId_ = DISPID_PROPERTYPUT;
};

VARIANT i4(LONG value) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
VARIANT str(const char16_t* value) {
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(value);
  return v;
}
VARIANT boolean(VARIANT_BOOL value) {
  VARIANT v{};
  v.vt = VT_BOOL;
  v.boolVal = value;
  return v;
}
VARIANT object(IDispatch* value) {
  VARIANT v{};
  v.vt = VT_DISPATCH;
  v.pdispVal = value;
  value->AddRef();
  return v;
}
VARIANT reference(VARTYPE vt, void* target) {
  VARIANT v{};
  v.vt = static_cast<VARTYPE>(VT_BYREF | vt);
  v.byref = target;
  return v;
}

DISPID idOf(IDispatch* dispatch, const char16_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << "no member";
  return id;
}

HRESULT call(IDispatch* dispatch, const char16_t* name, WORD flags, DISPPARAMS* params,
             VARIANT* result = nullptr, EXCEPINFO* exception = nullptr, UINT* argError = nullptr) {
  return dispatch->Invoke(idOf(dispatch, name), IID_NULL, LOCALE_USER_DEFAULT, flags, params, result,
                          exception, argError);
}

DISPPARAMS* none() {
  static DISPPARAMS empty{nullptr, nullptr, 0, 0};
  return &empty;
}

struct NameCase {
  const char16_t* name;
  DISPID expected;
};

class NameLookup : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameLookup, IgnoresCase) {
  LogoModule logo;
  LPOLESTR names[] = {const_cast<LPOLESTR>(GetParam().name)};
  DISPID id = 99;
  const HRESULT hr = logo.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  EXPECT_EQ(hr, GetParam().expected == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK);
  EXPECT_EQ(id, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NameLookup,
                         ::testing::Values(NameCase{u"BadgeLocX", 1}, NameCase{u"badgelocx", 1},
                                           NameCase{u"SETIMAGE", 5}, NameCase{u"SetImageStream", 9},
                                           NameCase{u"BadgeLocXMax", 7}, NameCase{u"Badge", DISPID_UNKNOWN},
                                           NameCase{u"get_BadgeLocX", DISPID_UNKNOWN}));

TEST(Dispatch, ParameterNamesGetTheirPositions) {
  LogoModule logo;
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"SetImage"), const_cast<LPOLESTR>(u"nheight"),
                      const_cast<LPOLESTR>(u"bstrImageName"), const_cast<LPOLESTR>(u"depth")};
  DISPID ids[4]{};
  EXPECT_EQ(logo.GetIDsOfNames(IID_NULL, names, 4, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 5);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], DISPID_UNKNOWN);
}

TEST(Dispatch, OffersNoTypeInformation) {
  LogoModule logo;
  UINT count = 7;
  EXPECT_EQ(logo.GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(logo.GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

TEST(Dispatch, MethodArgumentsArriveInOrderAndAreCoerced) {
  LogoModule logo;
  Arguments args({str(u"C:\\logo.bmp"), str(u"640"), boolean(VARIANT_TRUE)});
  EXPECT_EQ(call(&logo, u"SetImage", DISPATCH_METHOD, args.positional()), S_OK);
  EXPECT_EQ(logo.image, u"C:\\logo.bmp");
  EXPECT_EQ(logo.width, 640);
  EXPECT_EQ(logo.height, -1);
}

TEST(Dispatch, NamedArgumentsFindTheirParameters) {
  LogoModule logo;
  VARIANT values[] = {i4(480), i4(640), str(u"b.bmp")};  // named height, named width, first positional
  DISPID named[] = {2, 1};
  DISPPARAMS params{values, named, 3, 2};
  EXPECT_EQ(call(&logo, u"SetImage", DISPATCH_METHOD, &params), S_OK);
  EXPECT_EQ(logo.image, u"b.bmp");
  EXPECT_EQ(logo.width, 640);
  EXPECT_EQ(logo.height, 480);
  VariantClear(&values[2]);
}

TEST(Dispatch, PropertyGetAndPutShareTheirDispid) {
  LogoModule logo;
  Arguments value({str(u"42")});
  EXPECT_EQ(call(&logo, u"BadgeLocX", DISPATCH_PROPERTYPUT, value.propertyValue()), S_OK);
  EXPECT_EQ(logo.x, 42);
  VARIANT result{};
  EXPECT_EQ(call(&logo, u"BadgeLocX", DISPATCH_PROPERTYGET | DISPATCH_METHOD, none(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
}

TEST(Dispatch, RetvalsComeBackInTheirVariantTypes) {
  ChoiceNode choice;
  choice.cmos = 7;
  VARIANT result{};
  EXPECT_EQ(call(&choice, u"Name", DISPATCH_PROPERTYGET, none(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(text(result.bstrVal), u"Enabled");
  VariantClear(&result);
  EXPECT_EQ(call(&choice, u"CmosValue", DISPATCH_PROPERTYGET, none(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_I2);
  EXPECT_EQ(result.iVal, 7);
  EXPECT_EQ(call(&choice, u"Default", DISPATCH_PROPERTYGET, none(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);
  // Without a result VARIANT the value is dropped, not leaked.
  EXPECT_EQ(call(&choice, u"Name", DISPATCH_PROPERTYGET, none()), S_OK);
}

struct PutCase {
  const char* what;
  VARIANT (*make)();
  HRESULT expected;
  SHORT stored;
};

class ShortPut : public ::testing::TestWithParam<PutCase> {};

TEST_P(ShortPut, CoercesOrRefuses) {
  ChoiceNode choice;
  choice.cmos = 5;
  Arguments value({GetParam().make()});
  UINT argError = 99;
  EXPECT_EQ(choice.Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, value.propertyValue(),
                          nullptr, nullptr, &argError),
            GetParam().expected);
  EXPECT_EQ(choice.cmos, GetParam().stored);
  if (FAILED(GetParam().expected)) {
    EXPECT_EQ(argError, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ShortPut,
                         ::testing::Values(PutCase{"integer", [] { return i4(-12); }, S_OK, -12},
                                           PutCase{"text", [] { return str(u"300"); }, S_OK, 300},
                                           PutCase{"boolean", [] { return boolean(VARIANT_TRUE); }, S_OK, -1},
                                           PutCase{"too large", [] { return i4(70000); }, DISP_E_OVERFLOW, 5},
                                           PutCase{"not a number", [] { return str(u"seven"); },
                                                   DISP_E_TYPEMISMATCH, 5}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(Dispatch, WrongArgumentTypeNamesTheArgument) {
  LogoModule logo;
  Arguments args({str(u"a.bmp"), str(u"wide"), i4(3)});
  UINT argError = 99;
  EXPECT_EQ(call(&logo, u"SetImage", DISPATCH_METHOD, args.positional(), nullptr, nullptr, &argError),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argError, 1u);  // rgvarg index of the second argument
  EXPECT_EQ(logo.image, u"");
}

class ArgumentCount : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ArgumentCount, OtherThanThreeIsRefused) {
  LogoModule logo;
  std::vector<VARIANT> values;
  for (std::size_t i = 0; i < GetParam(); ++i) values.push_back(i4(1));
  Arguments args(values);
  EXPECT_EQ(call(&logo, u"SetImage", DISPATCH_METHOD, args.positional()), DISP_E_BADPARAMCOUNT);
}

INSTANTIATE_TEST_SUITE_P(Counts, ArgumentCount, ::testing::Values(0, 2, 4));

TEST(Dispatch, UnknownMembersAndKindsAreNotFound) {
  LogoModule logo;
  EXPECT_EQ(
      logo.Invoke(77, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, none(), nullptr, nullptr, nullptr),
      DISP_E_MEMBERNOTFOUND);
  // ImageName is read-only, and a method is not a property.
  Arguments value({str(u"x")});
  EXPECT_EQ(call(&logo, u"ImageName", DISPATCH_PROPERTYPUT, value.propertyValue()), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call(&logo, u"SetImage", DISPATCH_PROPERTYGET, none()), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(logo.Invoke(1, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, none(), nullptr, nullptr,
                        nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST(Dispatch, PutWithoutItsNamedValueIsRefused) {
  LogoModule logo;
  Arguments value({i4(3)});
  EXPECT_EQ(call(&logo, u"BadgeLocX", DISPATCH_PROPERTYPUT, value.positional()), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(logo.x, 0);
}

TEST(Dispatch, FailureCarriesTheErrorInformationInExcepInfo) {
  LogoModule logo;
  Arguments value({i4(-1)});
  EXCEPINFO exception{};
  EXPECT_EQ(call(&logo, u"BadgeLocX", DISPATCH_PROPERTYPUT, value.propertyValue(), nullptr, &exception),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_UNEXPECTED);
  EXPECT_EQ(text(exception.bstrSource), u"QrnSEServer.FlexLogoModule.1");
  EXPECT_EQ(text(exception.bstrDescription), u"badge outside the picture");
  ClearExcepInfo(&exception);
}

TEST(Dispatch, FailureWithoutErrorInformationReportsNoOlderText) {
  LogoModule logo;
  logo.failWith(E_UNEXPECTED, u"left by an earlier call");
  Arguments value({i4(9)});
  EXCEPINFO exception{};
  EXPECT_EQ(call(&logo, u"BadgeLocYMax", DISPATCH_PROPERTYPUT, value.propertyValue(), nullptr, &exception),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_FAIL);
  EXPECT_EQ(exception.bstrSource, nullptr);
  EXPECT_EQ(exception.bstrDescription, nullptr);
  ClearExcepInfo(&exception);
}

TEST(Dispatch, FailureWithoutExcepInfoIsTheMethodsResult) {
  LogoModule logo;
  Arguments value({i4(9)});
  EXPECT_EQ(call(&logo, u"BadgeLocYMax", DISPATCH_PROPERTYPUT, value.propertyValue()), E_FAIL);
  Arguments other({i4(9)});
  EXPECT_EQ(call(&logo, u"BadgeLocXMax", DISPATCH_PROPERTYPUT, other.propertyValue()), S_FALSE);
}

TEST(Dispatch, InterfaceArgumentsAreQueriedAndReferencesWrittenThrough) {
  Flex flex, old;
  BSTR splash = nullptr;
  Arguments args({object(&old), reference(VT_BSTR, &splash)});
  EXPECT_EQ(call(&flex, u"GetSplashUpdateInfo", DISPATCH_METHOD, args.positional()), 0x00441102);
  EXPECT_EQ(text(splash), u"splash.bmp");
  SysFreeString(splash);
}

TEST(Dispatch, InterfaceArgumentOfAnotherTypeIsATypeMismatch) {
  Flex flex;
  LogoModule logo;
  Arguments args({object(&logo), i4(0x10)});
  UINT argError = 99;
  EXPECT_EQ(call(&flex, u"TransferSettings", DISPATCH_METHOD, args.positional(), nullptr, nullptr, &argError),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argError, 1u);
  EXPECT_EQ(logo.references, 2u);  // the argument's own reference; the call kept none
}

TEST(Dispatch, HresultArgumentsTakeErrorsAndIntegers) {
  Flex flex, old;
  VARIANT flags{};
  flags.vt = VT_ERROR;
  flags.scode = static_cast<SCODE>(0xE0441106);
  Arguments args({object(&old), flags});
  EXPECT_EQ(call(&flex, u"TransferSettings", DISPATCH_METHOD, args.positional()), S_OK);
  EXPECT_EQ(flex.transferFrom, &old);
  EXPECT_EQ(flex.transferFlags, static_cast<HRESULT>(0xE0441106));
  EXPECT_EQ(old.references, 2u);  // the argument's own reference; the call kept none
}

TEST(Dispatch, OutArgumentMustBeAReferenceOfItsType) {
  Flex flex;
  LONG wrong = 0;
  Arguments args({reference(VT_I4, &wrong)});
  EXPECT_EQ(call(&flex, u"RetrieveMissingFlexModules", DISPATCH_METHOD, args.positional()),
            DISP_E_TYPEMISMATCH);
  SAFEARRAY* missing = nullptr;
  Arguments good({reference(VT_ARRAY | VT_BSTR, &missing)});
  EXPECT_EQ(call(&flex, u"RetrieveMissingFlexModules", DISPATCH_METHOD, good.positional()), S_OK);
  ASSERT_NE(missing, nullptr);
  LONG index = 0;
  BSTR name = nullptr;
  EXPECT_EQ(SafeArrayGetElement(missing, &index, &name), S_OK);
  EXPECT_EQ(text(name), u"French");
  SysFreeString(name);
  SafeArrayDestroy(missing);
}

TEST(Dispatch, ByteBuffersPassByReference) {
  Flex flex;
  BYTE data[3] = {1, 2, 3}, mask[3] = {0xFF, 0xFF, 0}, guid[16] = {0x5E};
  Arguments args(
      {str(u"Setup"), reference(VT_UI1, data), reference(VT_UI1, mask), i4(3), reference(VT_UI1, guid)});
  EXPECT_EQ(call(&flex, u"SetVariable", DISPATCH_METHOD, args.positional()), S_OK);
  EXPECT_EQ(flex.variable, u"Setup");
  EXPECT_EQ(flex.contents, (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(flex.mask, (std::vector<BYTE>{0xFF, 0xFF, 0}));
  EXPECT_EQ(flex.vendorFirstByte, 0x5E);
}

TEST(Dispatch, MembersWithoutAVariantFormAreRefused) {
  // IFlexModuleList::GetModule takes a GUID, which no VARIANT carries.
  const DispatchInterface& table = dispatchInterfaceOf(static_cast<const IFlexModuleList*>(nullptr));
  const DispatchMember& getModule = table.members[4];
  EXPECT_EQ(std::u16string(getModule.name), u"GetModule");
  EXPECT_EQ(getModule.thunk, nullptr);
}

}  // namespace
