// Writing the changed flash image to a file, read back by our engine, and the
// failure paths that must leave no new file behind and an old one whole.

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/ComBSTR.h"
#include "platform/Global.h"
#include "platform/files/NativePath.h"
#include "testing/ScopedFileSizeLimit.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"
#include "testing/modules/ModulesFixture.h"

namespace modules_test {
namespace {

using ::testing::ElementsAre;

class BiosFileTest : public RegisteredComponents {
 protected:
  void SetUp() override {
    RegisteredComponents::SetUp();
    flex_ = flexOver(fixture::flashReleaseWithLogo());
    folder_ = flex_.image->path().parent_path();
  }

  CComBSTR targetPath(const char* name) const { return CComBSTR(std::u16string(fromNative(folder_ / name))); }

  static std::u16string fromNative(const std::filesystem::path& path) {
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
  }

  FlexUnderTest flex_;
  std::filesystem::path folder_;
};

TEST_F(BiosFileTest, WrittenImageReadsBackWithTheChanges) {
  ASSERT_EQ(moduleNamed(flex_.flex, u"Network Boot")->put_InUpdate(VARIANT_TRUE), S_OK);
  ASSERT_EQ(moduleNamed(flex_.flex, u"English")->put_InUpdate(VARIANT_FALSE), S_OK);
  const std::vector<std::uint8_t> bmp = fixture::logoBmp(48, 32);
  fixture::TempFile pictureFile(bmp, "logo.bmp");
  CComBSTR picturePath(pictureFile.wide().c_str());
  ASSERT_EQ(logoOf(flex_.flex)->SetImage(picturePath, 48, 32), S_OK);
  const LONG size = sizeRemaining(flex_.flex);

  CComBSTR target = targetPath("custom.bio");
  ASSERT_EQ(flex_->CreateBiosUpdateFile(target), S_OK);
  const std::vector<std::uint8_t> written = readFile(folder_ / "custom.bio");
  ASSERT_FALSE(written.empty());
  LONG isFlex = 0;
  EXPECT_EQ(flex_->CheckIfFlexCapsule(target, &isFlex), S_OK);
  EXPECT_EQ(isFlex, 1);

  // Loading restores the defaults; undo brings back the image's own state.
  FlexUnderTest readBack = flexOver(written);
  ASSERT_EQ(readBack->UndoAllFlexChanges(), S_OK);
  EXPECT_THAT(selectedNames(readBack.flex), ElementsAre(u"Boot Logo", u"Board Badge", u"Network Boot",
                                                        u"Network Stack", u"Platform Security"));
  EXPECT_EQ(sizeRemaining(readBack.flex), size);
  CComPtr<IStream> picture;
  ASSERT_EQ(logoOf(readBack.flex)->GetImage(&picture), S_OK);
  EXPECT_EQ(bytesOfStream(picture), bmp);
}

TEST_F(BiosFileTest, FreeSpaceIsAskedOfTheTargetsFolder) {
  const struct {
    std::u16string target;
    std::string folder;
  } cases[] = {
      {u"custom.bio", "."},
      {u"sub/custom.bio", "sub"},
      {u"sub\\dir\\custom.bio", nativePath(std::u16string_view(u"sub\\dir"))},
      {u"/custom.bio", "/"},
      {fromNative(folder_ / "custom.bio"), folder_.string()},
  };
  for (const auto& c : cases) {
    std::string asked;
    flex_.impl->m_freeSpaceQuery = [&](const std::string& folder, ULONGLONG&) {
      asked = folder;
      return false;
    };
    CComBSTR target(c.target);
    EXPECT_EQ(flex_->CreateBiosUpdateFile(target), E_OUTOFMEMORY) << "a failed query";
    EXPECT_EQ(asked, c.folder);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "custom.bio"));
}

TEST_F(BiosFileTest, FailuresLeaveNoFile) {
  const auto fewBytes = [](const std::string&, ULONGLONG& freeBytes) {
    freeBytes = 4096;
    return true;
  };
  flex_.impl->m_freeSpaceQuery = fewBytes;
  CComBSTR target = targetPath("custom.bio");
  EXPECT_EQ(flex_->CreateBiosUpdateFile(target), E_OUTOFMEMORY) << "less space than the image";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "custom.bio"));

  flex_.impl->m_freeSpaceQuery = nullptr;
  CComBSTR intoMissingFolder = targetPath("missing/custom.bio");
  EXPECT_TRUE(FAILED(flex_->CreateBiosUpdateFile(intoMissingFolder)));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));

  CComBSTR empty(u"");
  EXPECT_EQ(flex_->CreateBiosUpdateFile(empty), E_INVALIDARG);
}

enum class Obstacle { FileSizeLimit, ReadOnlyFile, ReadOnlyFolder };

// The image is written beside the target and renamed over it only when whole;
// read-only is the owner write bit clear, also to root.
TEST_F(BiosFileTest, AFailedWriteLeavesTheOldFileByteForByte) {
  const struct {
    const char* name;
    Obstacle obstacle;
    HRESULT expected;
  } cases[] = {
      {"files may not grow past 512 bytes", Obstacle::FileSizeLimit, HRESULT_FROM_WIN32(112)},
      {"read-only file", Obstacle::ReadOnlyFile, E_ACCESSDENIED},
      {"read-only folder", Obstacle::ReadOnlyFolder, E_ACCESSDENIED},
  };
  const std::vector<std::uint8_t> old = {'o', 'l', 'd', '\r', '\n', 0, 0xFF};
  const std::filesystem::path file = folder_ / "custom.bio";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file, old);
    CComBSTR target = targetPath("custom.bio");
    HRESULT answer = S_OK;
    if (c.obstacle == Obstacle::FileSizeLimit) {
      const fixture::ScopedFileSizeLimit limit(512);
      answer = flex_->CreateBiosUpdateFile(target);
    } else {
      const std::filesystem::path locked = c.obstacle == Obstacle::ReadOnlyFile ? file : folder_;
      const auto permissions = std::filesystem::status(locked).permissions();
      std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
      answer = flex_->CreateBiosUpdateFile(target);
      std::filesystem::permissions(locked, permissions);
    }
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(readFile(file), old);
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      EXPECT_EQ(entry.path().filename().string().rfind(".qrn-save-", 0), std::string::npos)
          << "no temporary file left";
  }
}

}  // namespace
}  // namespace modules_test
