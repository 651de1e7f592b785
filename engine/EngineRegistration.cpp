#include "engine/EngineRegistration.h"

#include "engine/FlexEngine.h"
#include "platform/TextCodec.h"

std::string engineRegistrationScript() {
  const std::string clsid = "'" + guidToString(CLSID_FlexEngine) + "'";
  const std::string description = "'" + utf16ToUtf8(kFlexEngineDescription) + "'";
  const std::string progId = "'" + utf16ToUtf8(kFlexEngineProgId) + "'";
  std::string s;
  const auto line = [&s](int depth, const std::string& text) {
    s += std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + "\n";
  };
  line(0, "HKCR");
  line(0, "{");
  line(1, progId + " = s " + description);
  line(1, "{");
  line(2, "CLSID = s " + clsid);
  line(1, "}");
  line(1, "NoRemove CLSID");
  line(1, "{");
  line(2, "ForceRemove " + clsid + " = s " + description);
  line(2, "{");
  line(3, "ProgID = s " + progId);
  line(3, "InprocServer32 = s '%MODULE%'");
  line(3, "{");
  line(4, "val ThreadingModel = s 'Apartment'");
  line(3, "}");
  line(2, "}");
  line(1, "}");
  line(0, "}");
  return s;
}

std::vector<ObjectMapEntry> engineObjectMap() {
  return {
      {CLSID_FlexEngine, &CFlexEngine::CreatorFunction, engineRegistrationScript(), kFlexEngineDescription}};
}
