// The update package's file transaction under a kill at each of its file
// calls: the package is the earlier one or the new one, whole, and the next
// package write leaves no temporary behind, in the package's folder or in the
// temporary folder that holds the server's image.

#include <QDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "GuiFixture.h"
#include "gui/output/PackageScratch.h"
#include "gui/output/UpdatePackage.h"
#include "testing/faults/CrashPoints.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

Bytes bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PackageWriteTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    temporaryFolder_.emplace(temporary());
    fs::create_directories(packages());
    for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<BYTE>(i * 7 + 3);
    writeBytes(folder() / "image.bio", image_);
  }
  void TearDown() override {
    temporaryFolder_.reset();
    GuiFixture::TearDown();
  }
  fs::path temporary() const { return folder() / "tmp"; }
  fs::path packages() const { return folder() / "packages"; }

  // What Generate does for the package once the server has an image: the
  // image into the private folder, the package from it, the image deleted.
  bool writePackage(const fs::path& target) const {
    const PackageScratch scratch;
    fs::copy_file(folder() / "image.bio", scratch.imagePath().toStdString());
    return writeUpdatePackage(scratch.imagePath(), qstr(target)) == PackageWritten::Yes &&
           scratch.removeImage();
  }
  static long entries(const fs::path& path) { return std::distance(fs::directory_iterator(path), {}); }

  Bytes image_ = Bytes(50000);

 private:
  std::optional<ScopedTemporaryFolder> temporaryFolder_;
};

TEST_F(PackageWriteTest, AKilledWriteLeavesTheEarlierOrTheNewPackageAndTheNextWriteNoTemporary) {
  const fs::path target = packages() / "update.exe";
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  Bytes fresh;
  ASSERT_TRUE(buildPackage(image_, fresh));
  writeBytes(target, earlier);

  const fixture::KillRun run = fixture::killAtEveryCall(
      [&] { return writePackage(target); },
      [&](int k) {
        const Bytes left = bytesOf(target);
        EXPECT_TRUE(left == earlier || left == fresh) << "killed at call " << k;
        ASSERT_TRUE(writePackage(target)) << "killed at call " << k;
        EXPECT_EQ(bytesOf(target), fresh);
        EXPECT_EQ(entries(packages()), 1) << "a temporary beside the package, killed at call " << k;
        EXPECT_EQ(entries(temporary()), 0) << "a temporary image folder, killed at call " << k;
        writeBytes(target, earlier);
      });
  EXPECT_TRUE(run.finished && run.succeeded);
  EXPECT_GT(run.killPoints, 5);
}

// A folder a live run holds is not another run's to take; one a killed run left is.
TEST_F(PackageWriteTest, ANewScratchFolderSweepsAbandonedOnesAndKeepsHeldOnes) {
  std::string abandoned = (temporary() / (std::string(PackageScratch::kPrefix) + "XXXXXX")).string();
  ASSERT_NE(::mkdtemp(abandoned.data()), nullptr);
  writeBytes(fs::path(abandoned) / "BIO", image_);
  const PackageScratch held;
  const fs::path heldFolder = fs::path(held.imagePath().toStdString()).parent_path();
  ASSERT_TRUE(fs::exists(heldFolder));
  const PackageScratch next;
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(heldFolder));
  EXPECT_EQ(entries(temporary()), 2);
}

}  // namespace
}  // namespace gui_test
