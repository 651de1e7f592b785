// The fuzz targets' checksum fix-up: changed bytes of a flash image, a saved
// engine state (alone or inside other bytes) and a registry text pass their
// readers' checks once fixed up, and so reach the parsers behind them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/EngineStateRecord.h"
#include "engine/FlashImage.h"
#include "engine/FlashImageCheck.h"
#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "platform/RegistryText.h"
#include "testing/RecordStreams.h"
#include "testing/builders/ChecksumFixup.h"
#include "testing/builders/FlashReleases.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes savedState() {
  EngineState state(FlashImage::read(fixture::flashReleaseWithLogo()));
  EXPECT_EQ(state.setBadgeX(0, 3), S_OK);
  CComPtr<IStream> stream = record_streams::streamOver(nullptr, 0);
  EXPECT_EQ(engine_state_record::save(&state, stream), S_OK);
  HGLOBAL block = nullptr;
  GetHGlobalFromStream(stream, &block);
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
  Bytes out(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

bool restores(const Bytes& bytes, std::size_t from = 0) {
  std::unique_ptr<EngineState> state;
  return engine_state_record::restore(record_streams::streamOver(bytes.data() + from, bytes.size() - from),
                                      state) == S_OK;
}

TEST(ChecksumFixup, ChangedOrLongerFlashImagePassesTheFrameCheck) {
  Bytes image = fixture::flashReleaseWithLogo();
  image[flash_image::kHeaderSize + 7] ^= 0x5A;
  image.push_back(0);
  ASSERT_FALSE(flash_image::isModuleImageFrame(image));
  fixture::fixUpEngineInput(image);
  EXPECT_TRUE(flash_image::isModuleImageFrame(image));
}

TEST(ChecksumFixup, ChangedStateRecordAndItsImageRestore) {
  Bytes record = savedState();
  record[record.size() - 8] ^= 0x01;                    // in the last journal entry: the badge
  record[0x20 + flash_image::kHeaderSize + 3] ^= 0x5A;  // in the image it holds
  ASSERT_FALSE(restores(record));
  fixture::fixUpEngineInput(record);
  EXPECT_TRUE(restores(record));
}

TEST(ChecksumFixup, StateRecordInsideOtherBytesKeepsItsLengthOrRunsToTheEnd) {
  const Bytes record = savedState();
  Bytes within{'h', 'e', 'a', 'd'};
  within.insert(within.end(), record.begin(), record.end());
  within[4 + record.size() - 8] ^= 0x01;
  within.insert(within.end(), 100, 0xEE);  // sector padding after it, as in a file
  ASSERT_FALSE(restores(within, 4));
  Bytes kept = within;
  fixture::fixUpEngineStatesWithin(kept, false);
  EXPECT_TRUE(restores(kept, 4));
  fixture::fixUpEngineStatesWithin(within, true);
  std::uint64_t total = 0;
  for (int i = 7; i >= 0; --i) total = total << 8 | within[4 + 0x10 + static_cast<std::size_t>(i)];
  EXPECT_EQ(total, within.size() - 4);
}

TEST(ChecksumFixup, ChangedRegistryTextParses) {
  RegistryKeyNode tree;
  tree.CreateSubkey(u"HKEY_CURRENT_USER").CreateSubkey(u"Software");
  const std::string text = RegistryToText(tree);
  for (const std::string& changed :
       {text + "", std::string(text).replace(text.find("Software"), 4, "Hard"),
        text.substr(0, text.rfind("end")), text.substr(0, text.rfind("end") - 1)}) {
    SCOPED_TRACE(changed);
    EXPECT_NE(RegistryFromText(fixture::fixUpRegistryText(changed)), nullptr);
  }
  EXPECT_EQ(RegistryFromText(std::string(text).replace(text.find("Software"), 4, "Hard")), nullptr);
}

}  // namespace
