/*
 * Checks the profile file that keeps the settings and the recent workspaces: its keys and
 * defaults, its access modes, and what is left after a save that is killed or refused. A typical
 * test writes through one Profile, calls sync and lets the object go, then looks at the file
 * through a new Profile, QSettings or stat, so that the answer comes from the file and not from
 * memory. The umask and the environment belong to the whole process, so tests that change them put
 * them back.
 */
#include <sys/stat.h>

#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "gui/common/Profile.h"
#include "testing/OtherUser.h"
#include "testing/ScopedVariable.h"
#include "testing/faults/CrashPoints.h"

namespace gui_test {
namespace {

using fixture::ScopedVariable;
using qrn::gui::Profile;
using qrn::gui::ProfileSettings;
using qrn::gui::RecentFileList;

class ProfileTest : public GuiFixture {
 protected:
  // The profile as another reader sees the file.
  QStringList keysOnFile(const QString& group) {
    QSettings file(qstr(profileFile()), QSettings::IniFormat);
    file.beginGroup(group);
    return file.childKeys();
  }

  // The values are chosen to expose mistakes: warnThermal is 0 where a missing key reads as 1, no
  // folder is empty as a missing one would be, and all folders differ, so swapped keys show up.
  static ProfileSettings sample() {
    ProfileSettings s;
    s.warnAdvancedCmos = 0;
    s.warnThermal = 0;
    s.biosDefaultDir = QStringLiteral("/w/bios");
    s.pellarDefaultDir = QStringLiteral("/w/pellar");
    s.iniDefaultDir = QStringLiteral("/w/ini");
    s.jpegDefaultDir = QStringLiteral("/w/jpeg");
    s.workspaceDefaultDir = QStringLiteral("/w/workspaces");
    s.reportDefaultDir = QStringLiteral("/w/reports");
    return s;
  }
};

TEST_F(ProfileTest, WrittenSettingsReadBackUnderTheirKeys) {
  {
    Profile profile;
    profile.write(sample(), true);
    ASSERT_FALSE(profile.sync());
  }
  ASSERT_TRUE(std::filesystem::exists(profileFile()));
  QStringList keys = keysOnFile(QStringLiteral("Settings"));
  keys.sort();
  // The workspace folder is the one stored as IwpDefaultDir; the other keys resemble their fields.
  EXPECT_EQ(keys, (QStringList{"BiosDefaultDir", "IniDefaultDir", "IwpDefaultDir", "JPEGDefaultDir",
                               "PellarDefaultDir", "ReportDefaultDir", "WarnAdvancedCMOS", "WarnThermal"}));

  Profile profile;
  ProfileSettings read;
  profile.readWarnAdvancedCmos(read);
  profile.readServerSettings(read);
  const ProfileSettings expected = sample();
  EXPECT_EQ(read.warnAdvancedCmos, expected.warnAdvancedCmos);
  EXPECT_EQ(read.warnThermal, expected.warnThermal);
  EXPECT_EQ(read.biosDefaultDir, expected.biosDefaultDir);
  EXPECT_EQ(read.pellarDefaultDir, expected.pellarDefaultDir);
  EXPECT_EQ(read.iniDefaultDir, expected.iniDefaultDir);
  EXPECT_EQ(read.jpegDefaultDir, expected.jpegDefaultDir);
  EXPECT_EQ(read.workspaceDefaultDir, expected.workspaceDefaultDir);
  EXPECT_EQ(read.reportDefaultDir, expected.reportDefaultDir);
}

TEST_F(ProfileTest, WithoutServerOnlyWarnAdvancedCmosIsWritten) {
  {
    Profile profile;
    // sample() fills every field, so it is the flag alone that keeps the other seven keys out of
    // the file.
    profile.write(sample(), false);
    ASSERT_FALSE(profile.sync());
  }
  EXPECT_EQ(keysOnFile(QStringLiteral("Settings")), QStringList{QStringLiteral("WarnAdvancedCMOS")});
}

TEST_F(ProfileTest, MissingKeysGiveTheirDefaults) {
  Profile profile;
  ProfileSettings read;
  read.warnAdvancedCmos = 7;  // the current value is the default
  // This and the stale folder below must be overwritten: a read that skipped missing keys would
  // leave them as they are.
  read.warnThermal = 0;
  read.biosDefaultDir = QStringLiteral("stale");
  profile.readWarnAdvancedCmos(read);
  profile.readServerSettings(read);
  EXPECT_EQ(read.warnAdvancedCmos, 7);
  EXPECT_EQ(read.warnThermal, 1);
  EXPECT_TRUE(read.biosDefaultDir.isEmpty());
  EXPECT_TRUE(read.reportDefaultDir.isEmpty());
}

TEST_F(ProfileTest, TenRecentFilesRoundTripMostRecentFirst) {
  RecentFileList list;
  // The list holds ten, so of twelve files added the first two fall off the end: file12 is in
  // front and file3 last.
  for (int i = 1; i <= 12; ++i) list.add(QStringLiteral("/w/file%1.qrw").arg(i));
  ASSERT_EQ(list.files().size(), 10);
  EXPECT_EQ(list.files().front(), QStringLiteral("/w/file12.qrw"));
  EXPECT_EQ(list.files().back(), QStringLiteral("/w/file3.qrw"));
  {
    Profile profile;
    profile.writeRecentFiles(list.files());
    ASSERT_FALSE(profile.sync());
  }
  EXPECT_EQ(keysOnFile(QStringLiteral("Recent File List")).size(), 10);
  EXPECT_EQ(Profile().readRecentFiles(), list.files());

  // A shorter list leaves no stale entries behind.
  {
    Profile profile;
    profile.writeRecentFiles({QStringLiteral("/w/only.qrw")});
    ASSERT_FALSE(profile.sync());
  }
  EXPECT_EQ(Profile().readRecentFiles(), QStringList{QStringLiteral("/w/only.qrw")});
}

TEST_F(ProfileTest, RecentFileListMovesAReopenedFileFirstAndRemovesByPath) {
  RecentFileList list({QStringLiteral("/w/a.qrw"), QStringLiteral("/w/b.qrw"), QStringLiteral("/w/c.qrw")});
  // Another spelling of the path of c.qrw: the old entry goes, the new spelling moves to the
  // front, and the list stays at three.
  list.add(QStringLiteral("/w/./c.qrw"));
  EXPECT_EQ(list.files(), (QStringList{"/w/./c.qrw", "/w/a.qrw", "/w/b.qrw"}));
  list.remove(QStringLiteral("/w/a.qrw"));
  EXPECT_EQ(list.files(), (QStringList{"/w/./c.qrw", "/w/b.qrw"}));
}

// The profile names the recent workspaces: only its owner reads it, whether
// it is new or was left readable by others, whichever write comes first and
// after every save that follows, whatever the umask.
TEST_F(ProfileTest, TheFileIsTheOwnersAloneAfterEverySave) {
  const std::function<void(Profile&)> writes[] = {
      [](Profile& p) { p.writeRecentFiles({QStringLiteral("/w/secret.qrw")}); },
      [](Profile& p) { p.write(sample(), true); },
  };
  // umask can only be read by setting it; the loop replaces this value at once, and the call is
  // here for the old mask it returns.
  const mode_t umaskBefore = ::umask(022);
  // Three masks, two starting states, two first writes and three saves make 36 checks of the mode.
  for (const mode_t mask : {0000, 0002, 0022}) {
    ::umask(mask);
    for (const bool existedOpen : {false, true}) {
      for (const auto& write : writes) {
        std::filesystem::remove(profileFile());
        if (existedOpen) {
          std::filesystem::create_directories(profileFile().parent_path());
          // The temporary stream closes at the end of this statement. The chmod after it sets
          // exactly 0644, whatever mode the current mask gave the new file.
          std::ofstream(profileFile()) << "[General]\n";
          ::chmod(profileFile().c_str(), 0644);
        }
        // The first save meets no file or an open one, the later ones what the save before them
        // left, so a mode that is right only at creation would be caught.
        for (int save = 1; save <= 3; ++save) {
          {
            Profile profile;
            write(profile);
            profile.writeRecentFiles({QStringLiteral("/w/save%1.qrw").arg(save)});
            ASSERT_FALSE(profile.sync());
          }
          struct stat info {};
          ASSERT_EQ(::stat(profileFile().c_str(), &info), 0);
          EXPECT_EQ(info.st_mode & 0777, 0600u)
              << "umask " << std::oct << mask << ", existed open " << existedOpen << ", save " << save;
        }
      }
    }
  }
  ::umask(umaskBefore);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no particular order, and the lists are compared element by element.
  std::sort(names.begin(), names.end());
  return names;
}

// A save killed at any of its calls leaves the profile as it was or as it
// was to be, whole, and the next save leaves nothing else in its folder.
TEST_F(ProfileTest, ASaveKilledAnywhereLeavesTheOldOrTheNewProfileAndTheNextNothingElse) {
  const QStringList before{QStringLiteral("/w/before.qrw")}, after{QStringLiteral("/w/after.qrw")};
  const auto save = [](const QStringList& files) {
    Profile profile;
    profile.writeRecentFiles(files);
    // sync returns a failure only when there is one, so true means that the save went through.
    return !profile.sync();
  };
  ASSERT_TRUE(save(before));
  const std::filesystem::path folder = profileFile().parent_path();
  // The names after one complete save are the measure: a leftover temporary file would make the
  // list differ.
  const std::vector<std::string> names = namesIn(folder);
  // The first callable is the save to be killed, the second the check after a kill at call k. The
  // check ends by saving the old list again, so the next kill starts from the same state and the
  // folder is compared after a complete save.
  const fixture::KillRun run =
      fixture::killAtEveryCall([&] { return save(after); },
                               [&](int k) {
                                 const QStringList found = Profile().readRecentFiles();
                                 EXPECT_TRUE(found == before || found == after) << "killed at call " << k;
                                 EXPECT_TRUE(save(before)) << "killed at call " << k;
                                 EXPECT_EQ(namesIn(folder), names) << "killed at call " << k;
                               });
  EXPECT_TRUE(run.finished && run.succeeded);
  // Guards against a run that found hardly any calls to kill at and so would have passed without
  // testing much.
  EXPECT_GT(run.killPoints, 3);
  // Each check puts the old list back, so the new one is on file only if the last save ran to its
  // end.
  EXPECT_EQ(Profile().readRecentFiles(), after);
}

// The folders the profile goes into are made 0700, whatever the umask: one
// that others may write would have the registry beside it refused.
TEST_F(ProfileTest, TheFoldersItMakesAreTheOwnersAlone) {
  // Neither "new" nor "config" exists yet, so the save has to make three levels of folders. With
  // the mask 0002 an ordinary mkdir with 0777 would leave them at 0775, writable by the group.
  const std::filesystem::path config = folder() / "new" / "config";
  const ScopedVariable configHome("XDG_CONFIG_HOME", config.string());
  const mode_t umaskBefore = ::umask(0002);
  {
    Profile profile;
    profile.writeRecentFiles({QStringLiteral("/w/a.qrw")});
    EXPECT_FALSE(profile.sync());
  }
  ::umask(umaskBefore);
  for (const std::filesystem::path& made : {folder() / "new", config, config / "Tavix"}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    // The mask 07777 takes in the setuid, setgid and sticky bits, so none of these may be set
    // either.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
  }
}

// What a run of the program as root left in the user's folder (sudo with the
// user's HOME) cannot be written by the user: the failure names the file and
// the system's reason.
TEST_F(ProfileTest, AProfileThatCannotBeWrittenNamesTheFileAndTheReason) {
  {
    Profile asRoot;  // root's file, and its folder, in the user's configuration folder
    asRoot.writeRecentFiles({QStringLiteral("/w/a.qrw")});
    ASSERT_FALSE(asRoot.sync());
  }
  // 0755 lets the other user reach the profile's folder but not write there, so it is the save
  // that fails and not the way to it.
  for (const std::filesystem::path& reachable : {folder(), settingsFolder(), profileFile().parent_path()})
    ASSERT_EQ(::chmod(reachable.c_str(), 0755), 0);
  const std::string expected = profileFile().string();
  // The number tells which check failed: 1 if the save reported no failure, 2 if it named another
  // path, 3 if the error was not EACCES.
  const int outcome = fixture::asOtherUser([&] {
    Profile profile;
    profile.writeRecentFiles({QStringLiteral("/w/b.qrw")});
    const std::optional<FileFailure> failure = profile.sync();
    if (!failure) return 1;
    if (failure->path != expected) return 2;
    return failure->error == EACCES ? 0 : 3;
  });
  EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace gui_test
