// Every file the server writes, as one table, against what a kill, a failing
// disk and a second user on the machine can do: a writer killed at any
// file-system call leaves the old file or the new one, whole, and the next
// write leaves no temporary; a folder flush that fails is a failed write; a
// link another user planted is not written through, nor is a file he made
// under a name the writer was going to use.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "OutputFixture.h"
#include "platform/files/FileFailure.h"
#include "platform/files/PosixFile.h"
#include "server/report/Report.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/OtherUser.h"
#include "testing/ScopedTemporaryFolder.h"
#include "testing/SharedFolder.h"
#include "testing/faults/CrashPoints.h"
#include "testing/faults/SyscallFaults.h"

namespace workspace_test {
namespace {

namespace fs = std::filesystem;

std::tm fixedTime() {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mday = 5;
  return time;
}

// What a written file holds: its bytes, a workspace file's record (the
// compound file around it may lay it out differently each time).
std::string contentOf(const fs::path& path) {
  if (path.extension() != ".qrw") return ini_test::fileText(path);
  WorkspaceFileStream file;
  if (FAILED(OpenWorkspaceFileStream(wide(path), file))) return ini_test::fileText(path);
  std::string record;
  char buffer[64 * 1024];
  for (ULONG read = 0; SUCCEEDED(file.stream->Read(buffer, sizeof buffer, &read)) && read > 0;)
    record.append(buffer, read);
  return record;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : filesIn(folder)) names.push_back(name);
  return names;
}

struct Writer {
  const char* name;
  const char* file;  // the file it writes in its folder
  std::function<HRESULT(IWorkspace*, const fs::path& folder)> write;
  HRESULT refusedLink;  // its answer to a link it does not follow
  bool namesTheLink;    // the failure it notes for the user's box names that link
};

const Writer kWriters[] = {
    {"the workspace save", "saved.qrw",
     [](IWorkspace* w, const fs::path& folder) {
       return SaveWorkspaceFile(implOf(w), wide(folder / "saved.qrw"));
     },
     STG_E_ACCESSDENIED, false},
    {"DumpIni", "settings.ini",
     [](IWorkspace* w, const fs::path& folder) {
       return w->DumpIni(wide(folder / "settings.ini"), SUB_SYS_MASK_OFFERED, 0);
     },
     E_ACCESSDENIED, true},
    {"DumpBio", "custom.bio",
     [](IWorkspace* w, const fs::path& folder) {
       return w->DumpBio(wide(folder / "custom.bio"),
                         SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
     },
     E_ACCESSDENIED, true},
    {"DumpBatchToFloppy", "qrn.bat",
     [](IWorkspace* w, const fs::path& folder) {
       return w->DumpBatchToFloppy(wide(folder), CComBSTR(u"SETUP"), CComBSTR(u"BIOS.BIO"), SUB_SYS_MASK_CMOS,
                                   3);
     },
     E_ACCESSDENIED, true},
    {"ModifyAutoexecBatFile", "autoexec.bat",
     [](IWorkspace* w, const fs::path& folder) { return w->ModifyAutoexecBatFile(wide(folder)); },
     E_ACCESSDENIED, true},
    {"GenerateReport", "report.txt",
     [](IWorkspace* w, const fs::path& folder) {
       CComPtr<IReport> report;
       if (FAILED(w->get_Report(&report))) return E_FAIL;
       static_cast<CReport*>(report.p)->m_clock = &fixedTime;
       return report->GenerateReport(wide(folder / "report.txt"), SUB_SYS_MASK_OFFERED);
     },
     E_ACCESSDENIED, true},
};

// An old file the writers replace (autoexec.bat without a call of qrn.bat).
const std::string kOldText = "REM the file that was here\r\n";

class DurableOutputs : public modules_test::RegisteredComponents {
 protected:
  fs::path folder(const char* name) const {
    const fs::path path = release_.folder() / name;
    fs::create_directories(path);
    return path;
  }

  ReleaseFolder release_;
};

using fixture::ScopedTemporaryFolder;

class WorkspaceDurableOutputs : public DurableOutputs, public ::testing::WithParamInterface<Writer> {};

TEST_P(WorkspaceDurableOutputs, AKilledWriteLeavesTheOldOrTheNewFileAndTheNextNoTemporary) {
  const Writer& writer = GetParam();
  CComPtr<IWorkspace> workspace = changedWorkspace(release_);
  const fs::path out = folder("out"), temporary = folder("tmp");
  const ScopedTemporaryFolder temporaryFolder(temporary);
  // Twice: the first save clears the flags that the record carries.
  writeText(out / writer.file, kOldText);
  ASSERT_EQ(writer.write(workspace, out), S_OK);
  writeText(out / writer.file, kOldText);
  ASSERT_EQ(writer.write(workspace, out), S_OK);
  const std::string written = contentOf(out / writer.file);
  ASSERT_NE(written, kOldText);

  writeText(out / writer.file, kOldText);
  const std::vector<std::string> onlyTheFile{writer.file};
  const fixture::KillRun run =
      fixture::killAtEveryCall([&] { return writer.write(workspace, out) == S_OK; },
                               [&](int k) {
                                 SCOPED_TRACE(k);
                                 const std::string now = contentOf(out / writer.file);
                                 EXPECT_TRUE(now == kOldText || now == written) << now.size() << " bytes";
                                 ASSERT_EQ(writer.write(workspace, out), S_OK);
                                 EXPECT_EQ(contentOf(out / writer.file), written);
                                 EXPECT_EQ(namesIn(out), onlyTheFile);
                                 EXPECT_TRUE(filesIn(temporary).empty());
                                 writeText(out / writer.file, kOldText);
                               });
  EXPECT_TRUE(run.succeeded);
  EXPECT_GE(run.killPoints, 5);
  EXPECT_EQ(contentOf(out / writer.file), written);
  EXPECT_EQ(namesIn(out), onlyTheFile);
  std::printf("%s: %d kill points\n", writer.name, run.killPoints);
}

// The folder is flushed after the rename, so that the rename reaches the
// disk: when the flush fails, the new file is already in place.
TEST_P(WorkspaceDurableOutputs, AFolderFlushThatFailsIsAFailedWrite) {
  const Writer& writer = GetParam();
  CComPtr<IWorkspace> workspace = changedWorkspace(release_);
  const fs::path out = folder("out");
  writeText(out / writer.file, kOldText);
  const fixture::ScopedCallFailure failing(fixture::FaultyCall::FolderFsync, EIO);
  EXPECT_TRUE(FAILED(writer.write(workspace, out)));
  EXPECT_GT(failing.refusals(), 0);
  EXPECT_NE(contentOf(out / writer.file), kOldText);
  EXPECT_EQ(namesIn(out), std::vector<std::string>{writer.file});
}

// Another user's link, at the output's name or on the way to its folder,
// points at a root-only file or folder of this user's: in a shared folder,
// sticky or not, or in a folder of his own, the writer follows it no more
// than the kernel would in a sticky one, and the failure it notes names the
// link. This user's own link in his own folder is still written through.
TEST_P(WorkspaceDurableOutputs, AnotherUsersLinkIsNotWrittenThrough) {
  const Writer& writer = GetParam();
  CComPtr<IWorkspace> workspace = changedWorkspace(release_);
  const fixture::SharedFolder shared;
  const fs::path victim = shared.privateFolder() / writer.file;
  writeText(victim, kOldText);
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path his = shared.path() / "his";
  ASSERT_EQ(fixture::asOtherUser([&] { return ::mkdir(his.c_str(), 0755) == 0 ? 0 : 1; }), 0);
  const struct {
    const char* name;
    mode_t mode;
    bool onTheWay;
    fs::path folder;  // of the link
  } places[] = {
      {"at the name in a sticky shared folder", 01777, false, shared.path()},
      {"at the name in a shared folder without the sticky bit", 0777, false, shared.path()},
      {"at the name in his own folder", 0755, false, his},
      {"on the way in a shared folder", 0777, true, shared.path()},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    if (place.folder == shared.path()) {
      ASSERT_EQ(::chmod(shared.path().c_str(), place.mode), 0);
    }
    const fs::path link = place.folder / (place.onTheWay ? "d" : writer.file);
    ASSERT_TRUE(fixture::symlinkAsOtherUser(place.onTheWay ? shared.privateFolder() : victim, link));
    const fs::path outputs = place.onTheWay ? link : place.folder;
    const FolderFiles before = filesIn(place.folder);
    takeFileFailure();

    EXPECT_EQ(writer.write(workspace, outputs), writer.refusedLink);
    const std::optional<FileFailure> failure = takeFileFailure();
    if (writer.namesTheLink) {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->path, link.string());
      EXPECT_EQ(failure->error, kLinkNotFollowed);
    }
    EXPECT_EQ(ini_test::fileText(victim), kOldText);
    EXPECT_EQ(filesIn(place.folder), before);
    EXPECT_EQ(filesIn(shared.privateFolder()), (FolderFiles{{writer.file, kOldText}}));
    ASSERT_EQ(fixture::asOtherUser([&] { return ::unlink(link.c_str()) == 0 ? 0 : 1; }), 0);
  }

  const fs::path own = folder("own");
  fs::create_symlink(victim, own / writer.file);
  EXPECT_EQ(writer.write(workspace, own), S_OK);
  EXPECT_NE(ini_test::fileText(victim), kOldText);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(own / writer.file)));
}

INSTANTIATE_TEST_SUITE_P(Writers, WorkspaceDurableOutputs, ::testing::ValuesIn(kWriters),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// The image's scratch file had a name anyone could foresee, in the target's
// folder, and was written through a link found there.
TEST_F(DurableOutputs, LinksPlantedAtForeseeableScratchNamesAreNotWrittenThrough) {
  CComPtr<IWorkspace> workspace = changedWorkspace(release_);
  const fixture::SharedFolder shared;
  const fs::path victim = shared.privateFolder() / "profile";
  writeText(victim, kOldText);
  const pid_t pid = ::getpid();
  ASSERT_EQ(fixture::asOtherUser([&] {
              for (int n = 0; n < 2000; ++n) {
                const fs::path link =
                    shared.path() / (".qrn-image-" + std::to_string(pid) + "-" + std::to_string(n));
                if (::symlink(victim.c_str(), link.c_str()) != 0) return 1;
              }
              return 0;
            }),
            0);
  const FolderFiles before = filesIn(shared.path());
  EXPECT_EQ(workspace->DumpBio(wide(shared.path() / "custom.bio"), SUB_SYS_MASK_FLEX), S_OK);
  EXPECT_EQ(ini_test::fileText(victim), kOldText);
  FolderFiles after = filesIn(shared.path());
  EXPECT_EQ(after.erase("custom.bio"), 1u);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace workspace_test
