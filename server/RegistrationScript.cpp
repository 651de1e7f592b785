#include "server/RegistrationScript.h"

#include <cstdio>

#include "platform/TextCodec.h"

namespace {

// Interfaces marshalled by the platform's automation marshaler.
constexpr const char* kAutomationMarshaler = "{00020424-0000-0000-C000-000000000046}";
constexpr const char* kPlatformKey = sizeof(void*) == 8 ? "linux64" : "linux32";

// A registrar word in quotes, so that braces, points and blanks stay in it.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string quoted(const char16_t* text) { return quoted(utf16ToUtf8(text)); }

std::string line(int depth, const std::string& text) {
  return std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + "\n";
}

std::string versionText(const TypeLibraryInfo& library) {
  return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

std::string hexLcid(LCID lcid) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(lcid));
  return text;
}

}  // namespace

std::string classRegistrationScript(const CoclassInfo& coclass, const GUID& libid) {
  const std::string clsid = quoted(guidToString(*coclass.clsid));
  const std::string description = quoted(coclass.description);
  const std::string progId = quoted(coclass.progId);
  std::string s = "HKCR\n{\n";
  s += line(1, progId + " = s " + description);
  s += line(1, "{");
  s += line(2, "CLSID = s " + clsid);
  s += line(1, "}");
  s += line(1, quoted(coclass.versionIndependentProgId) + " = s " + description);
  s += line(1, "{");
  s += line(2, "CLSID = s " + clsid);
  if (coclass.writesCurVer) s += line(2, "CurVer = s " + progId);
  s += line(1, "}");
  s += line(1, "NoRemove CLSID");
  s += line(1, "{");
  s += line(2, "ForceRemove " + clsid + " = s " + description);
  s += line(2, "{");
  s += line(3, "ProgID = s " + progId);
  s += line(3, "VersionIndependentProgID = s " + quoted(coclass.versionIndependentProgId));
  if (coclass.writesProgrammable) s += line(3, "Programmable");
  s += line(3, "InprocServer32 = s '%MODULE%'");
  s += line(3, "{");
  s += line(4, "val ThreadingModel = s " + quoted(coclass.threadingModel));
  s += line(3, "}");
  if (coclass.writesTypeLib) s += line(3, "TypeLib = s " + quoted(guidToString(libid)));
  s += line(2, "}");
  s += line(1, "}");
  return s + "}\n";
}

std::string typeLibraryRegistrationScript(const TypeLibraryInfo& library) {
  const std::string libid = quoted(guidToString(*library.libid));
  const std::string version = quoted(versionText(library));
  std::string s = "HKCR\n{\n";
  s += line(1, "NoRemove TypeLib");
  s += line(1, "{");
  s += line(2, "ForceRemove " + libid);
  s += line(2, "{");
  s += line(3, version + " = s " + quoted(library.helpString));
  s += line(3, "{");
  s += line(4, quoted(hexLcid(library.lcid)));
  s += line(4, "{");
  s += line(5, std::string(kPlatformKey) + " = s '%MODULE%'");
  s += line(4, "}");
  s += line(4, "FLAGS = s '0'");
  s += line(4, "HELPDIR = s '%MODULEDIR%'");
  s += line(3, "}");
  s += line(2, "}");
  s += line(1, "}");
  s += line(1, "NoRemove Interface");
  s += line(1, "{");
  for (const InterfaceInfo& itf : library.interfaces) {
    if (!itf.dual) continue;
    s += line(2, "ForceRemove " + quoted(guidToString(*itf.iid)) + " = s " + quoted(itf.name));
    s += line(2, "{");
    s += line(3, std::string("ProxyStubClsid = s '") + kAutomationMarshaler + "'");
    s += line(3, std::string("ProxyStubClsid32 = s '") + kAutomationMarshaler + "'");
    s += line(3, "TypeLib = s " + libid);
    s += line(3, "{");
    s += line(4, "val Version = s " + version);
    s += line(3, "}");
    s += line(2, "}");
  }
  s += line(1, "}");
  return s + "}\n";
}
