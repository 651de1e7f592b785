// Every output's failures as one table: a full disk, a read-only folder or
// file, a missing folder, and each output's own refusals. Whatever fails, the
// files there before are left byte for byte and no scratch file stays.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "OutputFixture.h"
#include "platform/files/FileFailure.h"
#include "server/typelib/ServerErrors.h"
#include "testing/ScopedFileSizeLimit.h"

namespace workspace_test {
namespace {

// Makes the workspace's outputs fail and checks that the folder and the module state are as they
// were before. The first test crosses a table of outputs with a list of file-system conditions on
// one shared workspace, so a change left by one failure would show in the comparison with the
// state taken at the start. The second builds a new workspace for each row, because a row names
// its own release image and preparation. Both put an old file where the output would write, take
// snapshots, make the call, and compare its code and the snapshots.
class WorkspaceOutputFailures : public modules_test::RegisteredComponents {};

enum class Condition { NoSpace, ReadOnlyFolder, ReadOnlyFile, MissingFolder, TargetIsFolder };
const char* nameOf(Condition condition) {
  switch (condition) {
    case Condition::NoSpace:
      return "no space";
    case Condition::ReadOnlyFolder:
      return "read-only folder";
    case Condition::ReadOnlyFile:
      return "read-only file";
    case Condition::MissingFolder:
      return "missing folder";
    case Condition::TargetIsFolder:
      return "a folder in the file's place";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "";
}

// The name in file must be the one that call writes, because the test puts the old file, or a
// folder, in exactly that place.
struct Output {
  const char* name;
  const char* file;  // the file the output writes in its folder
  // The folder is a parameter so that the same entry can run against the prepared folder and
  // against a missing one below it.
  std::function<HRESULT(IWorkspace*, const std::filesystem::path& folder)> call;
  HRESULT noSpace, refused;  // refused: a read-only or missing folder, a read-only file, a folder
};

// The codes differ by output and are part of what is tested. The INI outputs tell a full disk
// (E_FAIL) from a refused path (E_OUTOFMEMORY), the two batch outputs answer E_FAIL for both, and
// DumpBio passes on the system's disk-full code, 112 or 0x70, as 0x80070070.
const Output kOutputs[] = {
    {"DumpIni", "settings.ini",
     [](IWorkspace* w, const std::filesystem::path& folder) {
       return w->DumpIni(wide(folder / "settings.ini"), SUB_SYS_MASK_OFFERED, 0);
     },
     E_FAIL, E_OUTOFMEMORY},
    {"DumpIniToFloppy", "SETUP.ini",
     [](IWorkspace* w, const std::filesystem::path& folder) {
       return w->DumpIniToFloppy(wide(folder), CComBSTR(u"SETUP"), SUB_SYS_MASK_CMOS);
     },
     E_FAIL, E_OUTOFMEMORY},
    {"DumpBatchToFloppy", "qrn.bat",
     [](IWorkspace* w, const std::filesystem::path& folder) {
       return w->DumpBatchToFloppy(wide(folder), CComBSTR(u"SETUP"), CComBSTR(u"BIOS.BIO"), SUB_SYS_MASK_CMOS,
                                   3);
     },
     E_FAIL, E_FAIL},
    {"ModifyAutoexecBatFile", "autoexec.bat",
     [](IWorkspace* w, const std::filesystem::path& folder) {
       return w->ModifyAutoexecBatFile(wide(folder));
     },
     E_FAIL, E_FAIL},
    {"DumpBio", "custom.bio",
     [](IWorkspace* w, const std::filesystem::path& folder) {
       return w->DumpBio(wide(folder / "custom.bio"),
                         SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
     },
     HRESULT_FROM_WIN32(112), E_OUTOFMEMORY},  // the write's disk-full error
};

// An old file larger than the size limit, without a call of qrn.bat.
const std::string kOldText = "REM the file that was here\r\n" + std::string(600, 'x') + "\r\n";
// The old text is 28 + 600 + 2 = 630 bytes. An output that cut the old file and then tried to
// write it back could not do so under this limit, so it has to leave the file alone until the new
// one is complete.
constexpr std::uint64_t kSizeLimit = 512;

TEST_F(WorkspaceOutputFailures, EveryOutputLeavesTheOldFileWholeWhenItFails) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = changedWorkspace(release);
  const ModuleState modulesBefore = moduleStateOf(workspace);
  const std::filesystem::path out = release.folder() / "out";
  for (const Output& output : kOutputs) {
    for (const Condition condition : {Condition::NoSpace, Condition::ReadOnlyFolder, Condition::ReadOnlyFile,
                                      Condition::MissingFolder, Condition::TargetIsFolder}) {
      SCOPED_TRACE(std::string(output.name) + ", " + nameOf(condition));
      // Starting from an empty folder also gets rid of the read-only file or the folder that the
      // previous condition left in the file's place.
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);
      if (condition == Condition::TargetIsFolder) {
        std::filesystem::create_directory(out / output.file);
      } else {
        writeText(out / output.file, kOldText);
      }
      const FolderFiles before = filesIn(out);
      // Taking the noted failure clears it, so what is taken after the call can only come from
      // that call.
      takeFileFailure();
      HRESULT hr = S_OK;
      switch (condition) {
        case Condition::NoSpace: {
          // The limit ends with this block, before the folder is read back and compared.
          const fixture::ScopedFileSizeLimit limit(kSizeLimit);
          hr = output.call(workspace, out);
          break;
        }
        // Without write permission on the folder no file can be created or renamed in it. The
        // permission is given back at once, because the next round has to empty the folder. Root
        // is not bound by mode bits, so this condition needs an ordinary user.
        case Condition::ReadOnlyFolder:
          ::chmod(out.c_str(), 0555);
          hr = output.call(workspace, out);
          ::chmod(out.c_str(), 0755);
          break;
        // A POSIX rename asks for write permission on the folder, not on the file it replaces. An
        // output that replaces by renaming must therefore look at the file's own mode to refuse
        // here.
        case Condition::ReadOnlyFile:
          ::chmod((out / output.file).c_str(), 0444);
          hr = output.call(workspace, out);
          break;
        case Condition::MissingFolder:
          // The output must not create the folder itself. The old file stays in the parent, where
          // the snapshot still covers it.
          hr = output.call(workspace, out / "missing");
          EXPECT_FALSE(std::filesystem::exists(out / "missing"));
          break;
        case Condition::TargetIsFolder:
          hr = output.call(workspace, out);
          break;
      }
      EXPECT_EQ(hr, condition == Condition::NoSpace ? output.noSpace : output.refused);
      // For the box that names the file and why it was not written.
      const std::filesystem::path folder = condition == Condition::MissingFolder ? out / "missing" : out;
      const std::optional<FileFailure> noted = takeFileFailure();
      // The fallback text makes a failure that was never noted readable in the test's message.
      EXPECT_EQ(noted ? noted->path : "nothing noted", (folder / output.file).string());
      EXPECT_EQ(filesIn(out), before);
      EXPECT_EQ(moduleStateOf(workspace), modulesBefore);
    }
  }
}

// For refusals that come from the image, the workspace's content or the arguments, while the
// folder itself is writable.
struct OwnRefusal {
  const char* name;
  std::vector<std::uint8_t> (*image)();
  std::function<void(IWorkspace*)> prepare;
  std::function<HRESULT(IWorkspace*, const std::filesystem::path& folder)> call;
  const char* file;
  HRESULT expected;
};

TEST_F(WorkspaceOutputFailures, OwnRefusalsLeaveTheOldFileWhole) {
  const OwnRefusal cases[] = {
      {"an image too large", &fixture::flashReleaseWithLogo,
       [](IWorkspace* w) {
         CComPtr<IFlex> flex;
         // An ASSERT inside a lambda returns from the lambda only, so the test goes on with the
         // call after a failed preparation.
         ASSERT_EQ(w->get_Flex(&flex), S_OK);
         ASSERT_EQ(modules_test::moduleNamed(flex, u"Diagnostics Suite")->put_InUpdate(VARIANT_TRUE), S_OK);
       },
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpBio(wide(folder / "custom.bio"), SUB_SYS_MASK_FLEX);
       },
       "custom.bio", QRN_E_IMAGE_TOO_LARGE},
      {"an image without variables", &fixture::flashReleaseWithoutVariableStore, [](IWorkspace*) {},
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpBio(wide(folder / "custom.bio"), SUB_SYS_MASK_CMOS | SUB_SYS_MASK_FLEX);
       },
       "custom.bio", QRN_E_NO_VARIABLES},
      {"SMBIOS strings into an image without variables", &fixture::flashReleaseWithoutVariableStore,
       [](IWorkspace* w) {
         CComPtr<ISmbiosList> smbios;
         ASSERT_EQ(w->get_SmbiosList(&smbios), S_OK);
         // The row above is refused with nothing changed. This one first sets a string, so that
         // there is an SMBIOS value to store.
         ASSERT_EQ(smbios_test::nodeAt(smbios, 0)->put_Value(CComBSTR(u"Board X")), S_OK);
       },
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpBio(wide(folder / "custom.bio"), SUB_SYS_MASK_SMBIOS);
       },
       "custom.bio", QRN_E_NO_VARIABLES},
      {"an SMBIOS question longer than the image's room for it",
       &fixture::flashReleaseWithNarrowSmbiosVariables,
       [](IWorkspace* w) {
         CComPtr<ISmbiosList> smbios;
         ASSERT_EQ(w->get_SmbiosList(&smbios), S_OK);
         CComPtr<ISmbiosNode> node = smbios_test::nodeAt(smbios, 0);
         // With the prompt mark set, the value is the text of a question, and it is this text that
         // exceeds the room in the narrow image.
         ASSERT_EQ(node->put_Prompt(VARIANT_TRUE), S_OK);
         ASSERT_EQ(node->put_Value(CComBSTR(u"Which manufacturer should the system report?")), S_OK);
       },
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpBio(wide(folder / "custom.bio"), SUB_SYS_MASK_SMBIOS | SUB_SYS_MASK_FLEX);
       },
       "custom.bio", QRN_E_VARIABLE_TOO_LONG},
      {"a floppy base name DOS cannot open", &fixture::flashReleaseWithLogo, [](IWorkspace*) {},
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpIniToFloppy(wide(folder), CComBSTR(u"Q%1"), SUB_SYS_MASK_CMOS);
       },
       "Q%1.ini", E_FAIL},
      {"a batch base name of a device", &fixture::flashReleaseWithLogo, [](IWorkspace*) {},
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpBatchToFloppy(wide(folder), CComBSTR(u"CON"), CComBSTR(u"BIOS.BIO"), SUB_SYS_MASK_CMOS,
                                     3);
       },
       "qrn.bat", E_FAIL},
      {"an image name DOS stores under another name", &fixture::flashReleaseWithLogo, [](IWorkspace*) {},
       [](IWorkspace* w, const std::filesystem::path& folder) {
         // The part before the point has 13 characters, while a DOS name holds eight.
         return w->DumpBatchToFloppy(wide(folder), CComBSTR(u"SETUP"), CComBSTR(u"QS-B450M-0412.bio"), 0, 3);
       },
       "qrn.bat", E_FAIL},
      {"a refused batch name", &fixture::flashReleaseWithLogo, [](IWorkspace*) {},
       [](IWorkspace* w, const std::filesystem::path& folder) {
         return w->DumpBatchToFloppy(wide(folder), CComBSTR(u"SETUP"), CComBSTR(u"BIOS.BIO & DEL *.*"), 0, 3);
       },
       "qrn.bat", E_FAIL},
  };
  for (const OwnRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseFolder release(c.image());
    CComPtr<IWorkspace> workspace = builtWorkspace(release);
    // The preparation must run before the snapshot of the modules. Otherwise its own change, such
    // as put_InUpdate, would be counted as one made by the failed call.
    c.prepare(workspace);
    const ModuleState modulesBefore = moduleStateOf(workspace);
    const std::filesystem::path out = release.folder() / "out";
    std::filesystem::create_directory(out);
    writeText(out / c.file, kOldText);
    const FolderFiles before = filesIn(out);
    EXPECT_EQ(c.call(workspace, out), c.expected);
    EXPECT_EQ(filesIn(out), before);
    EXPECT_EQ(moduleStateOf(workspace), modulesBefore);
  }
}

}  // namespace
}  // namespace workspace_test
