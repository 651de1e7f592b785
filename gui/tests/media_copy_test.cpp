/*
 * Checks how single files are copied to a medium and how the destination's free space is shown.
 * The copy tests work on real files and compare bytes, the error with its side, and the number of
 * files left in the folder, while injected kills and refused system calls stand for a destination
 * that goes wrong. The space tests open the sheet with a scripted probe, and once with the real
 * one, and read the label after a destination was chosen.
 */
#include <sys/statvfs.h>

#include <QLabel>
#include <cerrno>
#include <filesystem>

#include "MediaFixture.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/MediaFileCopy.h"
#include "testing/faults/CrashPoints.h"
#include "testing/faults/SyscallFaults.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Side = CopyResult::Side;

// One failed copy and its message. The side is part of the case because the same error can mean
// different things for source and target.
struct ErrnoCase {
  int error;
  Side side;
  int message;
};

TEST(MediaCopyMessages, EachFailureShowsItsOwnMessage) {
  // ENOENT shows why the side counts: on the target it is reported as a missing drive, on the
  // source as a part that could not be copied. Errors without a message of their own, such as
  // EACCES, get that general one too.
  const ErrnoCase cases[] = {
      {ENOSPC, Side::Target, IDS_COPY_DISK_FULL},        {EROFS, Side::Target, IDS_COPY_WRITE_PROTECTED},
      {EBUSY, Side::Target, IDS_COPY_SHARING_VIOLATION}, {ETXTBSY, Side::Target, IDS_COPY_SHARING_VIOLATION},
      {ENODEV, Side::Target, IDS_COPY_NO_DEVICE},        {ENXIO, Side::Target, IDS_COPY_NO_DEVICE},
      {ENOENT, Side::Target, IDS_COPY_NO_DRIVE},         {ENOENT, Side::Source, IDS_COPY_PART_FAILED},
      {EACCES, Side::Target, IDS_COPY_PART_FAILED},      {EIO, Side::Source, IDS_COPY_PART_FAILED},
      {EISDIR, Side::Source, IDS_COPY_PART_FAILED},
  };
  for (const ErrnoCase& c : cases)
    EXPECT_EQ(copyFailureMessageId({c.error, c.side}), c.message)
        << c.error << " " << static_cast<int>(c.side);
}

class MediaCopyTest : public GuiFixture {
 protected:
  QString path(const std::filesystem::path& file) const { return qstr(file); }
  // Writes the file anew at each call, always with the same 200000 bytes, so its contents can be
  // compared after the copy.
  std::filesystem::path source() {
    const auto file = folder() / "source.bin";
    writeFile(file, fillBytes(200000, 7));
    return file;
  }
};

TEST_F(MediaCopyTest, ACopyHasTheSourceBytesAndLeavesNoTemporaryFile) {
  const auto from = source();
  const auto to = folder() / "out" / "copy.bin";
  std::filesystem::create_directories(to.parent_path());
  EXPECT_TRUE(copyMediaFile(path(from), path(to)).ok());
  EXPECT_EQ(bytesOf(to), bytesOf(from));
  // Counts the folder's entries. The copy has to be the only one, so a temporary file left behind
  // would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(to.parent_path()), {}), 1);
}

TEST_F(MediaCopyTest, ACopyReplacesAnExistingTarget) {
  const auto from = source();
  const auto to = folder() / "copy.bin";
  // The old target is far shorter than the source and has other contents, so a copy that did
  // nothing could not pass.
  writeFile(to, fillBytes(10, 1));
  EXPECT_TRUE(copyMediaFile(path(from), path(to)).ok());
  EXPECT_EQ(bytesOf(to), bytesOf(from));
}

// The source exists and just the target's folder is missing, so the error must be put down to the
// target.
TEST_F(MediaCopyTest, AMissingDestinationFolderIsTheTargetsENOENT) {
  const CopyResult result = copyMediaFile(path(source()), path(folder() / "gone" / "copy.bin"));
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(result.side, Side::Target);
  EXPECT_EQ(copyFailureMessageId(result), IDS_COPY_NO_DRIVE);
}

TEST_F(MediaCopyTest, AMissingSourceFailsWithoutTouchingTheTarget) {
  const auto to = folder() / "copy.bin";
  writeFile(to, fillBytes(10, 1));
  const CopyResult result = copyMediaFile(path(folder() / "absent.bin"), path(to));
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(result.side, Side::Source);
  EXPECT_EQ(copyFailureMessageId(result), IDS_COPY_PART_FAILED);
  // The ten old bytes must still be there: a source that can't be opened must not cost the user
  // the existing target.
  EXPECT_EQ(bytesOf(to), fillBytes(10, 1));
}

TEST_F(MediaCopyTest, AFolderIsNoSource) {
  const CopyResult result = copyMediaFile(path(folder()), path(folder() / "copy.bin"));
  EXPECT_EQ(result.error, EISDIR);
  // A refused source must not leave an empty target behind either.
  EXPECT_FALSE(std::filesystem::exists(folder() / "copy.bin"));
}

// A copy killed at any of its file calls leaves the old target or the whole
// copy, and the next copy into that folder leaves no temporary behind.
TEST_F(MediaCopyTest, AKilledCopyLeavesTheOldOrTheNewTargetAndTheNextCopyNoTemporary) {
  const auto from = source();
  const auto to = folder() / "out" / "copy.bin";
  std::filesystem::create_directories(to.parent_path());
  const auto old = fillBytes(10, 1);
  writeFile(to, old);
  // The first function is the work that gets killed, the second runs after each kill with the
  // number of the call. It checks what is left, copies once more and looks for temporaries.
  const fixture::KillRun run = fixture::killAtEveryCall(
      [&] { return copyMediaFile(path(from), path(to)).ok(); },
      [&](int k) {
        const auto left = bytesOf(to);
        EXPECT_TRUE(left == old || left == bytesOf(from)) << "killed at call " << k;
        ASSERT_TRUE(copyMediaFile(path(from), path(to)).ok()) << "killed at call " << k;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(to.parent_path()), {}), 1)
            << "a temporary left, killed at call " << k;
        // Puts the old target back, since the copy just made has replaced it and the next kill
        // needs the same start.
        writeFile(to, old);
      });
  // Besides the killed runs, one must get through to its end and succeed. More than three kill
  // points show that the copy was really interrupted at several of its calls.
  EXPECT_TRUE(run.finished && run.succeeded);
  EXPECT_GT(run.killPoints, 3);
}

// A floppy or another destination without Unix modes refuses to set them (or
// to flush such a file); the copy is still whole. A failing disk still fails it.
class MediaCopyRefusalTest : public MediaCopyTest,
                             public ::testing::WithParamInterface<fixture::CallRefusal> {};

TEST_P(MediaCopyRefusalTest, RefusedModesAreNoFailureButAFailingDiskIs) {
  const auto from = source();
  const auto to = folder() / "out" / "copy.bin";
  std::filesystem::create_directories(to.parent_path());
  writeFile(to, fillBytes(10, 1));
  CopyResult result;
  {
    // The refusal lasts only for this block, so the comparisons below read their files with
    // working calls.
    const fixture::ScopedCallFailure refused(GetParam().call, GetParam().error);
    result = copyMediaFile(path(from), path(to));
    // Without a single refusal the copy would have succeeded untouched and the case would prove
    // nothing.
    ASSERT_GT(refused.refusals(), 0);
  }
  EXPECT_EQ(result.ok(), GetParam().succeeds) << result.error;
  // A failed copy must leave the ten old bytes, a successful one the whole source. In both cases
  // the target stays the folder's only file.
  EXPECT_EQ(bytesOf(to), GetParam().succeeds ? bytesOf(from) : fillBytes(10, 1));
  if (!GetParam().succeeds) {
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(result.side, Side::Target);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(to.parent_path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Destinations, MediaCopyRefusalTest,
                         ::testing::ValuesIn(fixture::destinationRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the probe answers and the text expected for it. An empty optional stands for a query that
// failed, which differs from a volume of zero bytes.
struct SpaceCase {
  const char* name;
  std::optional<MediaSpace> space;
  QString shown;
};

void PrintTo(const SpaceCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uint64_t kMiB = 1024 * 1024;

class SpaceDisplayTest : public MediaFixture, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceDisplayTest, ShowsTheDestinationsVolume) {
  openWorkspace(Release::Plain);
  // Set before the destination is chosen, because the page asks the probe at that moment.
  probe.spaceAnswer = GetParam().space;
  makeSheet();
  chooseDestination();
  EXPECT_EQ(control<QLabel>(GenerateFloppyFilesPage::kSpaceId)->text(), GetParam().shown);
}

// Large volumes are shown in whole megabytes, cut and not rounded: 2.5 MB gives 2, and 40 MB with
// 5 bytes more gives 40. A small volume gets two decimals, so 1457664 / 1048576 = 1.390 is shown
// as 1.39.
INSTANTIATE_TEST_SUITE_P(
    Volumes, SpaceDisplayTest,
    ::testing::Values(SpaceCase{"WholeMegabytesWithASlash", MediaSpace{5 * kMiB / 2, 40 * kMiB + 5},
                                "2 MB Available/40 MB Total"},
                      SpaceCase{"HalfAMegabyteOnAFloppy", MediaSpace{kMiB / 2, 1457664},
                                "0.50MB Available / 1.39MB Total"},
                      SpaceCase{"NothingAtAllIsNoDrive", MediaSpace{0, 0}, "Drive not available"},
                      SpaceCase{"AFailedQuery", std::nullopt, "Could not determine available disk space"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaFixture, TheRealProbeShowsTheTemporaryFoldersVolume) {
  openWorkspace(Release::Plain);
  makeSheet(true);
  chooseDestination();
  struct statvfs volume {};
  ASSERT_EQ(statvfs(destination.c_str(), &volume), 0);
  // statvfs counts blocks of f_frsize bytes, so both counts are multiplied by it, in 64 bits to
  // keep large volumes from overflowing.
  const MediaSpace space{std::uint64_t{volume.f_bfree} * volume.f_frsize,
                         std::uint64_t{volume.f_blocks} * volume.f_frsize};
  const QString shown = control<QLabel>(GenerateFloppyFilesPage::kSpaceId)->text();
  // The free space may move between the two questions; the total does not.
  EXPECT_TRUE(shown.endsWith(GenerateFloppyFilesPage::spaceText(space).section(u'/', -1)))
      << shown.toStdString();
  EXPECT_NE(shown, loadString(IDS_SPACE_UNKNOWN));
}

}  // namespace
}  // namespace gui_test
