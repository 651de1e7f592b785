// What the installer trusts: root installs only where root alone can add names
// or write (a sticky folder as /tmp is others' too, a group's write is
// harmless only when the group is the owner's alone), takes an earlier
// installation and its DOS files only when no other user could have made or
// changed them, and puts back only the very tree it swapped out. A user
// installing into his own folders keeps the sticky rule for his own files.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "InstallerFixture.h"
#include "LauncherRun.h"
#include "testing/OtherUser.h"
#include "testing/SharedFolder.h"

namespace launcher_test {
namespace {
namespace fs = std::filesystem;
using P = fs::perms;
using fixture::kOtherGroupId;
using fixture::kOtherUserId;

// The mode is set in a second step because the umask cuts the mode of a newly made folder;
// `permissions` sets all the bits, the sticky one too. A folder that exists already gets the mode
// as well, while parents made on the way keep the default one.
fs::path folderWithMode(const fs::path& at, fs::perms mode) {
  fs::create_directories(at);
  fs::permissions(at, mode);
  return at;
}

// What another user made, as he would have it. Made here and given to him:
// where root installs, only root may add names.
fs::path givenTo(const fs::path& entry, uid_t user, gid_t group = kOtherGroupId) {
  // `lchown` changes a link itself and not what it leads to, so a case can hand over a link while
  // its target stays root's. The check is an EXPECT because an ASSERT cannot stand in a function
  // that returns a value.
  EXPECT_EQ(lchown(entry.c_str(), user, group), 0) << entry;
  return entry;
}
// Only the last folder changes hands; parents made on the way stay with the user who runs the
// test, so an installer walking up the path has just this one entry to blame.
fs::path othersFolder(const fs::path& at) {
  fs::create_directories(at);
  return givenTo(at, kOtherUserId);
}
// The target keeps its owner. A relative target counts from the folder that holds the link, not
// from the working directory.
fs::path othersLink(const fs::path& target, const fs::path& link) {
  fs::create_symlink(target, link);
  return givenTo(link, kOtherUserId);
}

// The iterator does not visit the folder it starts from, so that one is given first. `user` serves
// as the group id too, which leaves no group of root's in the tree.
void giveTreeTo(const fs::path& folder, uid_t user) {
  givenTo(folder, user, user);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) givenTo(entry.path(), user, user);
}

// A group that an account other than root has as its own: writing by it is others' writing.
gid_t groupOfAnotherAccount() {
  // Starts the listing of accounts from its beginning, whatever was read before. The result stays
  // 0 when no account fits, which the caller must take as "none", since 0 is root's own group.
  setpwent();
  gid_t found = 0;
  while (const passwd* account = getpwent())
    if (account->pw_uid != 0 && account->pw_gid != 0) {
      // The entry belongs to the C library and may be overwritten by later calls, so the number is
      // copied out before the listing is closed.
      found = account->pw_gid;
      break;
    }
  endpwent();
  return found;
}

// Where a case points the installer, and the entry on the way that it must blame and why.
struct Arranged {
  // `folder` goes into the path that the case is about; `blamed` must appear in the message. They
  // differ when the fault lies further up or behind a link, and are the same when the folder
  // itself is at fault.
  fs::path folder;
  fs::path blamed;
};

// `folder` is a pointer to a member of the fixture, so one loop can set any of the installer's
// target paths. `reason` is searched for as part of the error text and may therefore stop in the
// middle of a sentence.
struct UnsafeCase {
  const char* label;
  fs::path InstallerTest::*folder;
  std::function<Arranged(const fs::path& at)> arrange;
  std::string reason;
};

TEST_F(InstallerTest, AFolderAnotherUserCanChangeOnTheWayIsRefusedAndNothingChanges) {
  const gid_t anotherAccountsGroup = groupOfAnotherAccount();
  ASSERT_NE(anotherAccountsGroup, 0u) << "the system has no account of its own group beside root";
  const auto groupWritable = P::owner_all | P::group_all | P::others_read | P::others_exec;
  // The owner stays root and the mode is 0775, so the group is the one thing left to object to.
  const auto groupWritableBy = [&](const fs::path& at, gid_t group) {
    folderWithMode(at, groupWritable);
    EXPECT_EQ(lchown(at.c_str(), 0, group), 0);
    return at;
  };
  // `name` in a sticky folder that everyone may write, as /tmp.
  const auto inSticky = [](const char* name) {
    // The inner function copies the pointer `name`, which stays valid because the callers pass
    // string literals. The path below the sticky folder is not created: the installer has to judge
    // the folder that would receive the new name.
    return [name](const fs::path& at) {
      const fs::path sticky = folderWithMode(at / "tmp", P::all | P::sticky_bit);
      return Arranged{sticky / name, sticky};
    };
  };
  // The prefix in a folder that `group` may write.
  const auto inGroupWritable = [&](gid_t group) {
    // `group` is copied because the parameter is gone once the outer function returns. What is
    // captured by reference lives in the test body, which outlasts the calls in the loop.
    return [&, group](const fs::path& at) {
      return Arranged{groupWritableBy(at / "group", group) / "qrnse", at / "group"};
    };
  };
  const std::string belongs = "it belongs to another user (uid " + std::to_string(kOtherUserId) + ")";
  const std::string stickyReason = "every user may add names to it (mode 1777; the sticky bit keeps";
  const std::string byItsGroup =
      "its group (gid " + std::to_string(anotherAccountsGroup) + ") may write in it";
  // Each case spoils one path and names the entry to blame. The functions run later, inside the
  // loop, when the case has its own folder and the other paths have been set to harmless places.
  const UnsafeCase cases[] = {
      {"the prefix lies in another user's folder", &InstallerTest::prefix_,
       [](const fs::path& at) {
         // For the first case the prefix is case-0/theirs/opt/qrnse. Neither `opt` nor `qrnse`
         // exists, so the blame must fall on `theirs`, the nearest folder that does.
         const fs::path theirs = othersFolder(at / "theirs");
         return Arranged{theirs / "opt" / "qrnse", theirs};
       },
       belongs},
      {"the prefix lies in a sticky folder that everyone may write, as /tmp", &InstallerTest::prefix_,
       inSticky("qrnse"), stickyReason},
      {"a folder on the prefix's way is writable by the group of another account", &InstallerTest::prefix_,
       inGroupWritable(anotherAccountsGroup), byItsGroup},
      {"a folder on the prefix's way is writable by a group the system does not know",
       &InstallerTest::prefix_, inGroupWritable(kOtherGroupId),
       "its group (gid " + std::to_string(kOtherGroupId) + ") may write in it"},
      {"a folder on the prefix's way is writable by all and not sticky", &InstallerTest::prefix_,
       [](const fs::path& at) {
         const fs::path open = folderWithMode(at / "open", P::all);
         return Arranged{open / "opt" / "qrnse", open};
       },
       "every user may write in it (mode 0777)"},
      {"the prefix is root's link into another user's folder", &InstallerTest::prefix_,
       [](const fs::path& at) {
         // Both the link and the folder holding it are root's, so looking at the written path
         // alone would find nothing. The message must name the prefix as given but blame the
         // folder behind the link.
         const fs::path theirs = othersFolder(at / "theirs");
         fs::create_directories(at / "opt");
         fs::create_symlink(theirs / "qrnse", at / "opt" / "qrnse");
         return Arranged{at / "opt" / "qrnse", theirs};
       },
       belongs},
      {"the system registry file lies in a sticky folder", &InstallerTest::systemRegistry_,
       inSticky("registry"), stickyReason},
      {"the desktop entry's folder lies in another user's folder", &InstallerTest::applications_,
       [](const fs::path& at) {
         const fs::path theirs = othersFolder(at / "theirs");
         return Arranged{theirs / "applications", theirs};
       },
       belongs},
      {"the desktop entry's folder lies in a sticky folder", &InstallerTest::applications_,
       inSticky("applications"), stickyReason},
      {"the MIME folder lies behind another user's link", &InstallerTest::mime_,
       [](const fs::path& at) {
         // Here the folder behind the link is root's and only the link is not. Its owner could
         // point it elsewhere at any time, so the link itself is blamed.
         fs::create_directories(at / "root-mime");
         const fs::path link = othersLink("root-mime", at / "their-link");
         return Arranged{link / "mime", link};
       },
       belongs},
      {"the icons' folder is writable by the group of another account", &InstallerTest::icons_,
       [&](const fs::path& at) {
         // The folder to install into is itself the faulty one, not a parent, so checking only the
         // way to it would miss this case.
         const fs::path icons = groupWritableBy(at / "icons", anotherAccountsGroup);
         return Arranged{icons, icons};
       },
       byItsGroup},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const UnsafeCase& c = cases[i];
    SCOPED_TRACE(c.label);
    // Mode 0755 is set outright, so that a loose umask cannot make the case's own folder a second
    // reason for refusal. A folder for each case also keeps leftovers from affecting the next.
    const fs::path at =
        folderWithMode(root_ / ("case-" + std::to_string(i)),
                       P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec);
    // All five paths are set anew before `arrange` spoils one of them; otherwise the unsafe path
    // of the case before would still be in force and could be blamed instead.
    prefix_ = at / "opt" / "qrnse";
    systemRegistry_ = at / "etc" / "qrnse" / "registry";
    applications_ = at / "applications";
    mime_ = at / "mime";
    icons_ = at / "icons";
    const Arranged arranged = c.arrange(at);
    this->*c.folder = arranged.folder;
    // Taken after the arranging and over the whole root, so a write to any of the five targets
    // shows, not only one to the path under test.
    const TreeListing before = treeOf(root_);

    const LaunchOutcome outcome = install();
    EXPECT_EQ(outcome.exitCode, 1);
    // The expected text joins the blamed entry, the target and the reason in one string, so a
    // refusal for some other cause does not pass.
    EXPECT_NE(outcome.errorText.find("another user can change " + arranged.blamed.string() +
                                     ", so nothing is installed into " + arranged.folder.string() + ": " +
                                     c.reason),
              std::string::npos)
        << outcome.errorText;
    EXPECT_EQ(treeOf(root_), before) << "something changed";
    EXPECT_FALSE(fs::exists(systemRegistry_));
  }
}

TEST_F(InstallerTest, AFolderWritableByAGroupThatIsItsOwnersAloneIsAccepted) {
  // The acceptance rests on root's group having no other member. `gr_mem` ends with a null
  // pointer, so a null first entry means an empty list. A machine set up otherwise fails here with
  // its own message and not as a fault of the installer.
  const group* rootGroup = getgrgid(0);
  ASSERT_NE(rootGroup, nullptr);
  ASSERT_EQ(rootGroup->gr_mem[0] == nullptr || std::string(rootGroup->gr_mem[0]) == "root", true)
      << "root's group has other members on this machine";
  // This is the same mode 0775 that is refused for a foreign group. The folder's group is not
  // changed here, so the group alone makes the difference between refusal and acceptance.
  const fs::path team =
      folderWithMode(root_ / "team", P::owner_all | P::group_all | P::others_read | P::others_exec);
  prefix_ = team / "qrnse";
  const LaunchOutcome outcome = install();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_EQ(checkThroughTheSystemFile(), 0);
}

// Accounts that cannot be listed to their end might hide another member of
// the group: its write counts as others'.
TEST_F(InstallerTest, AGroupWhoseAccountsCannotBeListedCountsAsOthers) {
  const fs::path team =
      folderWithMode(root_ / "team", P::owner_all | P::group_all | P::others_read | P::others_exec);
  prefix_ = team / "qrnse";
  const fs::path stubs = root_ / "stubs";
  fs::create_directories(stubs);
  std::ofstream(stubs / "getent") << "#!/bin/sh\n"
                                     "[ \"$#\" -eq 1 ] && [ \"$1\" = passwd ] && exit 2\n"
                                     "exec /usr/bin/getent \"$@\"\n";
  fs::permissions(stubs / "getent",
                  P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec);
  // `install()` takes no environment, so the test builds one and runs the program itself. The
  // stub's folder stands first in PATH because the first match wins.
  std::map<std::string, std::string> env = environment();
  env["PATH"] = stubs.string() + ":" + env["PATH"];
  const LaunchOutcome outcome = runProgram(QRN_INSTALLER, env);
  EXPECT_NE(outcome.exitCode, 0);
  // The message must name the group-writable folder; otherwise a failure from some unrelated use
  // of the stub would pass as the refusal.
  EXPECT_NE(outcome.errorText.find(team.string()), std::string::npos) << outcome.errorText;
  EXPECT_FALSE(fs::exists(prefix_));
}

// What a case changes in a copy of an installed tree before the installer is
// run over it, and what the refusal must say.
struct EarlierCase {
  // `arrange` returns the expected message instead of a fixed field holding it, because the text
  // contains paths below a prefix that is known only inside the loop.
  const char* label;
  std::function<std::string(const fs::path& prefix)> arrange;
};

TEST_F(InstallerTest, AnEarlierTreeOrDosFilesAnotherUserCouldHaveMadeAreRefusedAndNothingChanges) {
  // One real installation is made and then copied for each case, so every case starts from the
  // same accepted tree. The loop changes `prefix_`, which is why the original place is kept in
  // `installed`.
  ASSERT_EQ(install().exitCode, 0);
  putBuildersDosFiles();
  const fs::path installed = prefix_;
  const std::string belongs = "it belongs to another user (uid " + std::to_string(kOtherUserId) + ")";
  const auto notTaken = [](const fs::path& entry, const char* kind) {
    return entry.string() + " is not a " + kind + " of the installing user's own";
  };
  // Two wordings are told apart: this one for faults in the `dos` folder itself or below it, the
  // next for a `dos` that is a link and leads to files kept elsewhere.
  const auto dosNotKept = [](const fs::path& blamed, const fs::path& prefix, const std::string& reason) {
    return "another user can change " + blamed.string() + ", so the DOS files in " +
           (prefix / "dos").string() + " are not kept: " + reason;
  };
  const auto linkedDosNotKept = [&](const fs::path& blamed, const fs::path& prefix) {
    return "another user can change " + blamed.string() + ", so the DOS files that " +
           (prefix / "dos").string() + " leads to are not kept: " + belongs;
  };
  const EarlierCase cases[] = {
      {"the prefix is another user's",
       [&](const fs::path& prefix) {
         // Only the prefix folder changes owner and all that it holds stays root's. That is enough
         // for a refusal, since the owner of a folder can replace the entries in it.
         givenTo(prefix, kOtherUserId);
         return "another user can change " + prefix.string() + ", so nothing is installed into " +
                prefix.string() + ": " + belongs;
       }},
      {"the marker is another user's",
       [&](const fs::path& prefix) {
         return notTaken(givenTo(prefix / "share/qrnse/installed-tree", kOtherUserId), "file");
       }},
      {"the marker's folder is another user's",
       [&](const fs::path& prefix) {
         return notTaken(givenTo(prefix / "share/qrnse", kOtherUserId), "directory");
       }},
      {"the marker is a link",
       [&](const fs::path& prefix) {
         // The moved marker keeps its owner and bytes, so only its being a link can cause the
         // refusal. It stays beside the prefix, where the listing of the case's folder covers it.
         const fs::path marker = prefix / "share/qrnse/installed-tree";
         fs::rename(marker, prefix.parent_path() / "marker-elsewhere");
         fs::create_symlink(prefix.parent_path() / "marker-elsewhere", marker);
         return notTaken(marker, "file");
       }},
      {"dos is another user's link to a folder of his",
       [&](const fs::path& prefix) {
         // `dos` has to go first, as a link cannot be made at a name in use. Both the link and its
         // target are the other user's; the message is expected to name the link, which comes
         // first on the way.
         fs::remove_all(prefix / "dos");
         return linkedDosNotKept(othersLink(othersFolder(prefix.parent_path() / "their-dos"), prefix / "dos"),
                                 prefix);
       }},
      {"dos is root's link to another user's folder",
       [&](const fs::path& prefix) {
         fs::remove_all(prefix / "dos");
         // With a link of root's, the blame moves on to the target folder. Together with the case
         // before, this shows that the link and what it leads to are judged separately.
         const fs::path theirs = othersFolder(prefix.parent_path() / "their-dos");
         fs::create_symlink(theirs, prefix / "dos");
         return linkedDosNotKept(theirs, prefix);
       }},
      {"dos is another user's folder",
       [&](const fs::path& prefix) {
         return dosNotKept(givenTo(prefix / "dos", kOtherUserId), prefix, belongs);
       }},
      {"dos is root's and every user may write in it",
       [&](const fs::path& prefix) {
         return dosNotKept(folderWithMode(prefix / "dos", P::all), prefix,
                           "every user may write in it (mode 0777)");
       }},
      {"dos is root's, sticky, and every user may add names to it",
       [&](const fs::path& prefix) {
         return dosNotKept(folderWithMode(prefix / "dos", P::all | P::sticky_bit), prefix,
                           "every user may add names to it (mode 1777");
       }},
      {"a folder in dos is another user's",
       [&](const fs::path& prefix) {
         // `dos` itself is in order here, so the fault is found only by looking through the whole
         // tree below it.
         return dosNotKept(givenTo(prefix / "dos" / "tools", kOtherUserId), prefix, belongs);
       }},
      {"a link in dos is another user's",
       [&](const fs::path& prefix) {
         // The link's own owner counts and not that of its target: whoever owns the link could
         // have chosen where it leads.
         return dosNotKept(othersLink("quarnex.exe", prefix / "dos" / "tool-link"), prefix, belongs);
       }},
  };
  // The registry text after the good installation. Each refused run must leave it exactly so,
  // without an entry for the new prefix.
  const std::string registry = readText(systemRegistry_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const EarlierCase& c = cases[i];
    SCOPED_TRACE(c.label);
    prefix_ = root_ / ("case-" + std::to_string(i)) / "qrnse";
    fs::create_directories(prefix_.parent_path());
    // Without `copy_symlinks` the links would be copied as the files they lead to. The copies
    // belong to the user running the test, so only what `arrange` changes can look foreign.
    fs::copy(installed, prefix_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string refusal = c.arrange(prefix_);
    const TreeListing before = treeOf(prefix_.parent_path());

    const LaunchOutcome outcome = install();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errorText.find(refusal), std::string::npos) << outcome.errorText;
    EXPECT_EQ(treeOf(prefix_.parent_path()), before) << "something changed";
    EXPECT_EQ(readText(systemRegistry_), registry);
  }
}

// Waits up to 60 s for a process to wait on the flock of `lockFile`, as the
// kernel lists it ("-> FLOCK ... <major>:<minor>:<inode>").
bool someoneWaitsFor(const fs::path& lockFile) {
  // The kernel lists a lock by device and inode, not by path. A file that does not exist has
  // neither, and the answer is false at once.
  struct stat info {};
  if (stat(lockFile.c_str(), &info) != 0) return false;
  char id[64];
  // Device numbers are two-digit hex and the inode is decimal, for example " 08:02:1234 ". The
  // spaces at both ends keep inode 1234 from matching 12345.
  std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long>(info.st_ino));
  // 3000 rounds of 20 ms make the 60 s. The file is opened anew in each round because an open
  // stream would not show later changes. The arrow marks a waiter, so the line of the lock's
  // holder does not count.
  for (int i = 0; i < 3000; ++i) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find("-> FLOCK") != std::string::npos && line.find(id) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(InstallerTest, WhatChangedWhileTheInstallerWaitedForItsLockIsJudgedAgain) {
  ASSERT_EQ(install().exitCode, 0);
  const fs::path lock = prefix_.parent_path() / kLockFileName;
  // An `optional` lets the test drop the lock in the middle by `reset()`. The lock must be held
  // before the thread starts, or the installer could run through before anything has changed.
  std::optional<HeldLock> held(std::in_place, lock);
  ASSERT_TRUE(held->held());
  LaunchOutcome outcome;
  std::thread installer([&] { outcome = install(); });
  // The result is only stored here. An ASSERT that failed now would leave the test with the thread
  // still running, and destroying a joinable `std::thread` ends the whole program; so it is
  // checked after `join()`.
  const bool waited = someoneWaitsFor(lock);
  // What the installer judged before it waited changes while it waits.
  const fs::path marker = givenTo(prefix_ / "share/qrnse/installed-tree", kOtherUserId);
  const TreeListing before = treeOf(prefix_.parent_path());
  // The order matters: the marker is given away and the listing taken while the installer is still
  // held up, and only then is the lock released. `outcome` is written by the thread and must not
  // be read before the join.
  held.reset();
  installer.join();
  ASSERT_TRUE(waited) << "the installer did not wait for the lock";
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errorText.find(marker.string() + " is not a file of the installing user's own"),
            std::string::npos)
      << outcome.errorText;
  EXPECT_EQ(treeOf(prefix_.parent_path()), before) << "something changed";
}

// A decoy tree put where one of the two swapped trees is while the installer
// runs, by a stand-in for update-desktop-database, the last step before the
// installation is complete, which then fails it. Only root can do so once
// the prefix's folder is root's alone; the installer still puts back only
// the tree it swapped out, and runs no program of another tree.
TEST_F(InstallerTest, AFailedInstallationPutsBackOnlyTheTreeItSwappedOut) {
  struct Case {
    const char* label;
    // Only the prefix's folder stands in quotes; the part with the star stays outside them, so the
    // shell fills in the name of the installer's working folder when the script runs.
    std::string replaced;  // a shell word: where the decoy goes
    // In the first case the decoy replaces the tree set aside, so the prefix keeps the new tree.
    // In the second it takes the prefix itself and must stay there, since nothing is swapped back.
    bool decoyEndsAtThePrefix;
  } const cases[] = {
      {"the earlier tree was replaced", "'" + prefix_.parent_path().string() + "'/.qrnse-install.*/tree",
       false},
      {"the new tree at the prefix was replaced", "'" + prefix_.string() + "'", true},
  };
  // An earlier installation must exist, or there would be no tree to swap out and nothing to put
  // back.
  ASSERT_EQ(install().exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path decoy = root_ / "opt" / "decoy";
    const fs::path ran = root_ / "decoy-ran";
    fs::remove(ran);
    fs::create_directories(decoy / "bin");
    fs::create_directories(decoy / "share" / "qrnse");
    std::ofstream(decoy / "share" / "qrnse" / "installed-tree") << "decoy";
    // The decoy carries its own swapping program, which leaves the file `ran` as a trace. If the
    // installer took the program from whatever tree lies there now, the trace would give it away.
    std::ofstream(decoy / "bin" / "qrn-swap-folders") << "#!/bin/sh\necho ran >'" << ran.string() << "'\n";
    fs::permissions(decoy / "bin" / "qrn-swap-folders", P::owner_all);
    const fs::path tools = root_ / "stand-in";
    fs::create_directories(tools);
    // For each match the script moves the real tree aside to a name ending in `.moved` and puts
    // the decoy in its place. `-T` takes the target as the name itself, never as a folder to move
    // into. The exit with 1 is what makes the installer turn back.
    std::ofstream(tools / "update-desktop-database")
        << "#!/bin/sh\nfor at in " << c.replaced << "; do mv -T \"$at\" \"$at.moved\" && mv -T '"
        << decoy.string() << "' \"$at\"; done\nexit 1\n";
    fs::permissions(tools / "update-desktop-database", P::owner_all);
    auto env = environment();
    env["PATH"] = tools.string() + ":" + env["PATH"];

    const LaunchOutcome outcome = runProgram(QRN_INSTALLER, env);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(
        outcome.errorText.find("is no longer the tree this installer put there, so nothing is swapped back"),
        std::string::npos)
        << outcome.errorText;
    EXPECT_FALSE(fs::exists(ran)) << "a program of the decoy ran";
    // The marker's text tells the trees apart: "decoy" at the prefix is expected in the second
    // case only.
    EXPECT_EQ(readText(prefix_ / "share" / "qrnse" / "installed-tree") == "decoy", c.decoyEndsAtThePrefix);
    // A whole installation again for the next case.
    fs::remove_all(prefix_.parent_path());
    ASSERT_EQ(install().exitCode, 0);
  }
}

// The desktop folders of a user installing as himself, sticky and writable by
// all, as he may keep them: the other user plants links at the names the
// installer writes; they are replaced, never followed.
TEST_F(InstallerTest, AUsersOwnInstallReplacesLinksAnotherUserPlantedAtTheDesktopFilesNames) {
  const fs::path own = root_ / "user";
  prefix_ = own / "opt" / "qrnse";
  systemRegistry_ = own / "etc" / "qrnse" / "registry";
  applications_ = own / "applications";
  mime_ = own / "mime";
  icons_ = own / "icons";
  const fs::path files[] = {applications_ / "qrnse.desktop", mime_ / "packages" / "qrnse-workspace.xml",
                            icons_ / "hicolor" / "32x32" / "apps" / "qrnse.png",
                            icons_ / "hicolor" / "48x48" / "apps" / "qrnse.png",
                            icons_ / "hicolor" / "128x128" / "apps" / "qrnse.png"};
  // Only the folder that holds each file is opened to all with mode 1777; the folders above it
  // keep their default mode.
  for (const fs::path& file : files) folderWithMode(file.parent_path(), P::all | P::sticky_bit);
  const fs::path victim = own / "precious";
  std::ofstream(victim) << "nobody must overwrite this";
  // This must come after the folders and `victim` are made and before the links are planted: the
  // links have to stay the other user's. `victim` becomes the installing user's own, so writing
  // through a link would succeed and show.
  giveTreeTo(own, kInstallingUser);
  for (const fs::path& file : files) {
    // The name itself, and the names the temporary files once had.
    for (const std::string& name : {file.filename().string(), file.filename().string() + ".new"})
      ASSERT_TRUE(fixture::symlinkAsOtherUser(victim, file.parent_path() / name)) << file;
  }

  const LaunchOutcome outcome = installAs(kInstallingUser);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errorText;
  EXPECT_EQ(readText(victim), "nobody must overwrite this");
  for (const fs::path& file : files) {
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file))) << file;
    // Finds the file in the installed tree to compare with. For icons the size comes from the
    // path: from 48x48/apps/qrnse.png two steps up give 48x48.
    const fs::path installed = file.extension() == ".desktop" ? prefix_ / "share/qrnse/qrnse.desktop.in"
                               : file.extension() == ".xml"
                                   ? prefix_ / "share/qrnse/qrnse-workspace.xml"
                                   : prefix_ / "share/icons/hicolor" /
                                         file.parent_path().parent_path().filename() / "apps/qrnse.png";
    // The desktop entry is made from a template and holds the real path of the program, so it
    // cannot equal its source; its Exec line is checked instead. The other files must match byte
    // for byte.
    if (file.extension() == ".desktop")
      EXPECT_NE(readText(file).find("Exec=" + (prefix_ / "bin/QRNSEGUI").string()), std::string::npos);
    else
      EXPECT_EQ(readText(file), readText(installed)) << file;
    // The mode must be 0644, so that other users can read the entries but not change them.
    EXPECT_EQ(fs::status(file).permissions(), P::owner_read | P::owner_write | P::group_read | P::others_read)
        << file;
  }
}

}  // namespace
}  // namespace launcher_test
