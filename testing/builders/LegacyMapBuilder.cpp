#include "testing/builders/LegacyMapBuilder.h"

namespace fixture {

LegacyMapBuilder& LegacyMapBuilder::raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.bytes(bytes);
  return *this;
}

LegacyMapBuilder& LegacyMapBuilder::align(std::size_t extra) {
  bytes_.zeros((16 - bytes_.size() % 16) % 16 + extra);
  return *this;
}

LegacyMapBuilder& LegacyMapBuilder::section(const std::string& name, const std::vector<std::uint8_t>& body,
                                            std::uint32_t word1, std::uint32_t word2) {
  std::vector<std::uint8_t> tag(24, 0);
  tag[0] = '$';
  for (std::size_t i = 0; i < name.size() && i < 23; ++i) tag[1 + i] = static_cast<std::uint8_t>(name[i]);
  bytes_.bytes(tag).u32le(word1).u32le(word2).bytes(body);
  return *this;
}

void LegacyMapBuilder::string(ByteWriter& w, const std::string& text) {
  w.bytes(std::vector<std::uint8_t>(text.begin(), text.end())).u8(0);
}

std::vector<std::uint8_t> LegacyMapBuilder::aboutBody(const std::string& buildDate) {
  ByteWriter w;
  w.u16le(1).u16le(2).u16le(3).u16le(4);
  for (const auto* text : {"Text one"}) string(w, text);
  string(w, buildDate);
  string(w, "V1.0");
  string(w, "LEGACY.ID");
  string(w, "Text five");
  w.u32le(10).u32le(20).u32le(1);
  string(w, "a");
  string(w, "b");
  string(w, "c");
  return w.data();
}

std::vector<std::uint8_t> LegacyMapBuilder::stringTableBody(const std::vector<std::string>& strings) {
  ByteWriter w;
  w.u32le(0)
      .u32le(0)
      .bytes(std::vector<std::uint8_t>{'U', 'S', 'E', 'N'})
      .bytes(std::vector<std::uint8_t>{'u', 's'});
  w.u16le(0).u32le(0).u32le(0).u32le(0).u32le(0);
  std::size_t at = 2 * strings.size();
  for (const auto& text : strings) {
    w.u16le(static_cast<std::uint16_t>(at));
    at += text.size() + 1;
  }
  for (const auto& text : strings) string(w, text);
  return w.data();
}

LegacyMapBuilder LegacyMapBuilder::complete(const std::string& buildDate,
                                            const std::vector<std::string>& strings) {
  const std::vector<std::uint8_t> noItems{0, 0, 0, 0};
  LegacyMapBuilder b;
  b.raw({'J', 'U', 'N', 'K'}).align();
  b.section("AboutThisBIOSBuild", aboutBody(buildDate));
  b.section("NVStorageTokenList", noItems).section("ControlDatabaseList", noItems);
  b.section("SetupEngineTemplate", noItems).section("PortableCMOSInfo", noItems);
  ByteWriter splash;
  splash.u32le(1).u32le(2).u32le(3).u32le(4);
  string(splash, "logo");
  string(splash, "badge");
  b.section("SplashBIOSInfo", splash.data()).section("BIOSLanguageInfo", noItems);
  b.section("BIOSStringUs", stringTableBody(strings));
  ByteWriter checksum;
  checksum.u32le(0xAABBCCDD).u32le(0x11223344);
  b.section("EndOfFileCheckSum", checksum.data());
  return b;
}

}  // namespace fixture
