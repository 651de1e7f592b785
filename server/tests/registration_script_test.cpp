// The registrar scripts written from the class and library tables.

#include <gtest/gtest.h>

#include <string>

#include "server/RegistrationScript.h"
#include "server/typelib/QrnSEServer.h"

namespace {

const CoclassInfo& coclass(std::u16string_view name) {
  for (const CoclassInfo& info : serverTypeLibrary().coclasses)
    if (info.name == name) return info;
  throw std::logic_error("no such class");
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RegistrationScript, ClassScriptNamesBothProgIdsAndTheClassKey) {
  const std::string script = classRegistrationScript(coclass(u"Workspace"), LIBID_QRNSESERVERLib);
  EXPECT_TRUE(contains(script, "'QrnSEServer.Workspace.1' = s 'Workspace Class'"));
  EXPECT_TRUE(contains(script, "'QrnSEServer.Workspace' = s 'Workspace Class'"));
  EXPECT_TRUE(contains(script, "CurVer = s 'QrnSEServer.Workspace.1'"));
  EXPECT_TRUE(contains(script, "ForceRemove '{3A7E51B6-70AA-42D9-9701-018F1AFC7E0A}' = s 'Workspace Class'"));
  EXPECT_TRUE(contains(script, "val ThreadingModel = s 'Apartment'"));
  EXPECT_TRUE(contains(script, "Programmable"));
  EXPECT_TRUE(contains(script, "TypeLib = s '{AD4B282E-8233-42C1-B7B3-CE37AD152F6D}'"));
  EXPECT_TRUE(contains(script, "InprocServer32 = s '%MODULE%'"));
}

TEST(RegistrationScript, ReportScriptLeavesOutCurVerProgrammableAndTypeLib) {
  const std::string script = classRegistrationScript(coclass(u"Report"), LIBID_QRNSESERVERLib);
  EXPECT_TRUE(contains(script, "val ThreadingModel = s 'both'"));
  EXPECT_FALSE(contains(script, "CurVer"));
  EXPECT_FALSE(contains(script, "Programmable"));
  EXPECT_FALSE(contains(script, "TypeLib"));
}

TEST(RegistrationScript, ServerUsesItsOwnProgIds) {
  const std::string script = classRegistrationScript(coclass(u"Server"), LIBID_QRNSESERVERLib);
  EXPECT_TRUE(contains(script, "'qUarnex.Server.1' = s 'Server Class'"));
  EXPECT_TRUE(contains(script, "VersionIndependentProgID = s 'qUarnex.Server'"));
}

TEST(RegistrationScript, TypeLibraryScriptRegistersEveryDualInterface) {
  const std::string script = typeLibraryRegistrationScript(serverTypeLibrary());
  EXPECT_TRUE(contains(script, "ForceRemove '{AD4B282E-8233-42C1-B7B3-CE37AD152F6D}'"));
  EXPECT_TRUE(contains(script, "'1.0' = s 'QrnSEServer 1.0 Type Library'"));
  EXPECT_TRUE(contains(script, "HELPDIR = s '%MODULEDIR%'"));
  for (const InterfaceInfo& itf : serverTypeLibrary().interfaces)
    EXPECT_EQ(contains(script, "'" + guidToString(*itf.iid) + "'"), itf.dual) << guidToString(*itf.iid);
}

}  // namespace
