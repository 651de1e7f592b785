// A script client's walk of a setup tree built from a builder-made release:
// the classes come from the server's object map through CoCreateInstance,
// and every step goes through IDispatch by name (GetIDsOfNames, Invoke).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ComClassFactory.h"
#include "platform/ComPtr.h"
#include "platform/ComRuntime.h"
#include "platform/Dispatch.h"
#include "platform/TextCodec.h"
#include "platform/Variant.h"
#include "server/ObjectMap.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/Config.h"
#include "server/typelib/QrnSEServer.h"
#include "testing/TempFile.h"
#include "testing/builders/RealisticRelease.h"

namespace {

// The creatable classes of the object map, registered in this process for
// as long as the object lives.
class RegisteredClasses {
 public:
  RegisteredClasses() {
    for (const ObjectMapEntry& entry : serverObjectMap()) {
      if (!entry.creator) continue;
      CComPtr<IUnknown> factory;
      EXPECT_EQ(CComClassFactory::Create(entry.creator, IID_IUnknown, reinterpret_cast<void**>(&factory)),
                S_OK);
      DWORD cookie = 0;
      EXPECT_EQ(
          CoRegisterClassObject(entry.clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
          S_OK);
      cookies_.push_back(cookie);
    }
  }
  ~RegisteredClasses() {
    for (const DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  }
  RegisteredClasses(const RegisteredClasses&) = delete;
  RegisteredClasses& operator=(const RegisteredClasses&) = delete;

 private:
  std::vector<DWORD> cookies_;
};

// One late-bound step: the member found by name, invoked without arguments.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* operator&() { return &value_; }
  const VARIANT& operator*() const { return value_; }

 private:
  VARIANT value_;
};

HRESULT invokeByName(IDispatch* object, const char16_t* name, WORD kind, VARIANT* result) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXCEPINFO exception{};
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &none, result, &exception, nullptr);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

CComPtr<IDispatch> objectOf(IDispatch* object, const char16_t* name, WORD kind = DISPATCH_PROPERTYGET) {
  Variant result;
  EXPECT_EQ(invokeByName(object, name, kind, &result), S_OK) << utf16ToUtf8(name);
  if ((*result).vt != VT_DISPATCH) {
    ADD_FAILURE() << utf16ToUtf8(name) << " answered type " << (*result).vt;
    return nullptr;
  }
  return (*result).pdispVal;
}

std::string textOf(IDispatch* object, const char16_t* name) {
  Variant result;
  EXPECT_EQ(invokeByName(object, name, DISPATCH_PROPERTYGET, &result), S_OK) << utf16ToUtf8(name);
  EXPECT_EQ((*result).vt, VT_BSTR) << utf16ToUtf8(name);
  if ((*result).vt != VT_BSTR) return "?";
  return utf16ToUtf8(std::u16string((*result).bstrVal, SysStringLen((*result).bstrVal)));
}

bool flagOf(IDispatch* object, const char16_t* name) {
  Variant result;
  EXPECT_EQ(invokeByName(object, name, DISPATCH_PROPERTYGET, &result), S_OK) << utf16ToUtf8(name);
  EXPECT_EQ((*result).vt, VT_BOOL) << utf16ToUtf8(name);
  return (*result).vt == VT_BOOL && (*result).boolVal == VARIANT_TRUE;
}

// The script's loop over a list: GetFirst, then while not EOL, visit and GetNext.
template <class Visit>
void forEachElement(IDispatch* list, Visit&& visit) {
  CComPtr<IDispatch> element = objectOf(list, u"GetFirst", DISPATCH_METHOD);
  for (int guard = 0; guard < 1000 && !flagOf(list, u"EOL"); ++guard) {
    ASSERT_TRUE(element);
    visit(element.p);
    element = objectOf(list, u"GetNext", DISPATCH_METHOD);
  }
}

// "Group[Setting=Current choice,...|Child[...] ...]".
std::string describeGroup(IDispatch* group) {
  std::string settings, children;
  CComPtr<IDispatch> settingList = objectOf(group, u"SettingList");
  if (settingList) {
    forEachElement(settingList.p, [&](IDispatch* setting) {
      CComPtr<IDispatch> current = objectOf(setting, u"CurrentChoice");
      settings += (settings.empty() ? "" : ",") + textOf(setting, u"Name") + "=" +
                  (current ? textOf(current, u"Name") : "?");
    });
  }
  CComPtr<IDispatch> childList = objectOf(group, u"ChildList");
  if (childList) {
    forEachElement(childList.p, [&](IDispatch* child) {
      children += (children.empty() ? "" : " ") + describeGroup(child);
    });
  }
  return textOf(group, u"Name") + "[" + settings + (children.empty() ? "" : "|" + children) + "]";
}

const std::string kRealisticTree =
    "BIOS Settings[|Main[Language=English,[CHECKBOX] Quiet Boot=CHECKED"
    "|Advanced[Hyper-Threading=Enabled,Fan Threshold=5"
    "|CPU[[CHECKBOX] Turbo=UNCHECKED|Chipset[Memory Remap=Disabled]]]"
    " Boot[|Boot Order[Boot Order 1=HDD,Boot Order 2=CD,Boot Order 3=USB]]]"
    " Power[Wake on LAN=Disabled]]";

TEST(SetupTreeScript, WalksABuiltTreeByName) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    const RegisteredClasses classes;
    CComPtr<IDispatch> config;
    ASSERT_EQ(
        CoCreateInstance(CLSID_Config, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&config)),
        S_OK);
    // The workspace builds the tree from its release; here the test does.
    const fixture::TempFile map(fixture::RealisticRelease().bytes());
    CVeltoMapReader reader;
    ASSERT_EQ(reader.Load(map.wide().c_str(), u"eng"), S_OK);
    CComQIPtr<ICmos> cmos(config);
    ASSERT_TRUE(cmos);
    ASSERT_EQ(static_cast<CConfig*>(cmos.p)->BuildFromMap(&reader), S_OK);

    EXPECT_TRUE(flagOf(config, u"Valid"));
    CComPtr<IDispatch> root = objectOf(config, u"DataTree");
    ASSERT_TRUE(root);
    EXPECT_TRUE(flagOf(root, u"HasChildren"));
    EXPECT_EQ(describeGroup(root), kRealisticTree);

    // Names are found whatever their letter case, as a script writes them.
    EXPECT_EQ(textOf(root, u"NAME"), "BIOS Settings");
    Variant missing;
    EXPECT_EQ(invokeByName(root, u"NoSuchMember", DISPATCH_PROPERTYGET, &missing), DISP_E_UNKNOWNNAME);
  }
  CoUninitialize();
}

}  // namespace
