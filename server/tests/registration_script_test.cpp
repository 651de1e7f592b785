// The registrar scripts written from the class and library tables.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "server/RegistrationScript.h"
#include "server/typelib/QrnSEServer.h"

namespace {

const CoclassInfo& coclass(std::u16string_view name) {
  for (const CoclassInfo& info : serverTypeLibrary().coclasses)
    if (info.name == name) return info;
  throw std::logic_error("no such class");
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct ScriptCase {
  const char16_t* coclass;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

class ClassScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ClassScript, WritesTheClassesKeysAndValues) {
  const std::string script = classRegistrationScript(coclass(GetParam().coclass), LIBID_QRNSESERVERLib);
  for (const std::string& part : GetParam().present) EXPECT_TRUE(contains(script, part)) << part;
  for (const std::string& part : GetParam().absent) EXPECT_FALSE(contains(script, part)) << part;
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ClassScript,
    ::testing::Values(
        ScriptCase{u"Workspace",
                   {"'QrnSEServer.Workspace.1' = s 'Workspace Class'",
                    "'QrnSEServer.Workspace' = s 'Workspace Class'", "CurVer = s 'QrnSEServer.Workspace.1'",
                    "ForceRemove '{3A7E51B6-70AA-42D9-9701-018F1AFC7E0A}' = s 'Workspace Class'",
                    "val ThreadingModel = s 'Apartment'", "Programmable",
                    "TypeLib = s '{AD4B282E-8233-42C1-B7B3-CE37AD152F6D}'", "InprocServer32 = s '%MODULE%'"},
                   {}},
        ScriptCase{u"Report", {"val ThreadingModel = s 'both'"}, {"CurVer", "Programmable", "TypeLib"}},
        ScriptCase{u"Server",
                   {"'qUarnex.Server.1' = s 'Server Class'", "VersionIndependentProgID = s 'qUarnex.Server'"},
                   {"QrnSEServer.Server"}}),
    [](const auto& info) {
      const std::u16string_view name = info.param.coclass;
      return std::string(name.begin(), name.end());
    });

TEST(RegistrationScript, TypeLibraryScriptRegistersEveryDualInterface) {
  const std::string script = typeLibraryRegistrationScript(serverTypeLibrary());
  EXPECT_TRUE(contains(script, "ForceRemove '{AD4B282E-8233-42C1-B7B3-CE37AD152F6D}'"));
  EXPECT_TRUE(contains(script, "'1.0' = s 'QrnSEServer 1.0 Type Library'"));
  EXPECT_TRUE(contains(script, "HELPDIR = s '%MODULEDIR%'"));
  for (const InterfaceInfo& itf : serverTypeLibrary().interfaces)
    EXPECT_EQ(contains(script, "'" + guidToString(*itf.iid) + "'"), itf.dual) << guidToString(*itf.iid);
}

}  // namespace
