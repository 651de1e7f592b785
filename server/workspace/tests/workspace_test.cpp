// The workspace built from generated releases: its getters by mask, the
// change of components, the fan-control review marks, and the .qrw file.

#include "server/workspace/Workspace.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "WorkspaceFixture.h"
#include "platform/ComBSTR.h"
#include "platform/ErrorInfo.h"
#include "platform/Global.h"
#include "server/release/ReleaseLimits.h"
#include "server/typelib/ServerErrors.h"
#include "server/typelib/SubsystemMask.h"
#include "server/workspace/WorkspaceFile.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/FormsExportBuilder.h"
#include "testing/builders/MapFileBuilder.h"
#include "testing/builders/NumericRelease.h"

namespace workspace_test {
namespace {

using modules_test::readFile;
using modules_test::writeFile;

// Drives a workspace through building, changing its components, saving and loading, mostly through
// IWorkspace and through implOf where the interface offers no way in. The bytes of a saved record
// stand for the whole state, so two workspaces are compared by comparing their records. The damage
// tests start from one good record, alter or shorten it at a known offset, and load it into a new
// workspace, which must then be invalid and hold no components. The last test replaces the map
// file of a release to get the reader's error codes.
constexpr LONG kAllComponents = SUB_SYS_MASK_OFFERED;

// GetErrorInfo hands over the thread's error object and clears it, so a text can be read once.
// With no error object set the result is an empty string, which is what a successful load is
// expected to leave.
std::u16string errorText() {
  CComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, &info) != S_OK || !info) return {};
  CComBSTR text;
  info->GetDescription(&text);
  return text.Length() ? std::u16string(text.m_str, text.Length()) : std::u16string();
}

class WorkspaceTest : public modules_test::RegisteredComponents {};

TEST_F(WorkspaceTest, BuiltWithSetupAndSmbiosHandsOutOnlyThoseComponents) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  CComPtr<ICmos> cmos;
  CComPtr<ISmbiosList> smbios;
  CComPtr<ITherm> therm;
  CComPtr<IFlex> flex;
  EXPECT_EQ(workspace->get_Cmos(&cmos), S_OK);
  EXPECT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  EXPECT_EQ(workspace->get_Therm(&therm), E_ACCESSDENIED);
  EXPECT_EQ(workspace->get_Flex(&flex), E_ACCESSDENIED);
  // These start at the opposite of the expected value, so a getter that returned S_OK without
  // writing would be noticed.
  VARIANT_BOOL inUse = 0, requiresSave = 0, flexAvailable = 0;
  EXPECT_EQ(workspace->get_MapFileInUse(&inUse), S_OK);
  EXPECT_EQ(inUse, VARIANT_TRUE);
  EXPECT_EQ(workspace->get_RequiresSave(&requiresSave), S_OK);
  EXPECT_EQ(requiresSave, VARIANT_TRUE);
  // Availability does not depend on the mask: this workspace was built without modules and
  // get_Flex is refused, yet they are reported as available.
  EXPECT_EQ(workspace->IsFlexAvailable(&flexAvailable), S_OK);
  EXPECT_EQ(flexAvailable, VARIANT_TRUE);
  CComBSTR version, id, ini, map;
  EXPECT_EQ(workspace->get_BIOSVersion(&version), S_OK);
  EXPECT_EQ(workspace->get_BIOSID(&id), S_OK);
  EXPECT_EQ(workspace->get_IniFilePath(&ini), S_OK);
  EXPECT_EQ(workspace->get_MapFilePath(&map), S_OK);
  EXPECT_GT(id.Length(), 0u);
  EXPECT_TRUE(version == id);
  // No INI file has been written yet, so the getter hands out a null string.
  EXPECT_TRUE(ini == nullptr);
  EXPECT_TRUE(map == release.mapFile());
  // A workspace is built once. A second InitSubsystems is refused even with the same map file and
  // a mask it already has.
  EXPECT_EQ(workspace->InitSubsystems(SUB_SYS_MASK_CMOS, release.mapFile()), E_FAIL);
}

TEST_F(WorkspaceTest, GettersOfAWorkspaceNotBuiltFailAndNullPointersAreRefused) {
  CComPtr<IWorkspace> workspace = newWorkspace();
  CComPtr<ICmos> cmos;
  EXPECT_EQ(workspace->get_Cmos(&cmos), E_FAIL);
  // The pointer is checked before the state: the same getter on the same workspace answers E_FAIL
  // for a good pointer and E_POINTER for a null one.
  EXPECT_EQ(workspace->get_Cmos(nullptr), E_POINTER);
  EXPECT_EQ(workspace->get_SubsystemMask(nullptr), E_POINTER);
  EXPECT_EQ(workspace->get_BIOSID(nullptr), E_POINTER);
  VARIANT_BOOL review = 1;
  EXPECT_EQ(workspace->get_ThermalNeedsReview(&review), E_FAIL);
  EXPECT_EQ(workspace->MarkThermalReviewed(), E_FAIL);
}

TEST_F(WorkspaceTest, MaskKeepsOnlyTheOfferedComponents) {
  ReleaseFolder release;
  // 0x7F sets the seven lowest bits. Bits outside the offered components are dropped without an
  // error.
  CComPtr<IWorkspace> workspace = builtWorkspace(release, 0x7F);
  LONG mask = 0;
  EXPECT_EQ(workspace->get_SubsystemMask(&mask), S_OK);
  EXPECT_EQ(mask, kAllComponents);
}

TEST_F(WorkspaceTest, BuildFailuresLeaveTheWorkspaceNotValid) {
  ReleaseFolder release;
  // The map file stays, so the first row gets as far as needing the image. The second row fails on
  // the map file itself.
  std::filesystem::remove(release.folder() / "release.bio");
  const struct {
    CComBSTR mapFile;
    bool (*failed)(HRESULT);
  } cases[] = {
      {release.mapFile(), [](HRESULT hr) { return FAILED(hr); }},  // no flash image beside the map file
      {release.path("missing.qrn"), [](HRESULT hr) { return FAILED(hr); }},
  };
  for (const auto& c : cases) {
    CComPtr<IWorkspace> workspace = newWorkspace();
    EXPECT_TRUE(c.failed(workspace->InitSubsystems(SUB_SYS_MASK_CMOS, c.mapFile)));
    VARIANT_BOOL valid = 1;
    // Unlike the component getters, get_Valid also succeeds on a workspace that is not built and
    // reports the state in its value.
    EXPECT_EQ(workspace->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
  }
}

// Dropping a component empties the object but does not replace it. A client that kept the list or
// a node from before can go on using it after the component is added again.
TEST_F(WorkspaceTest, DroppedSmbiosIsEmptiedAndHandedOutAgainWhenAdded) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release, SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS);
  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(workspace->get_SmbiosList(&smbios), S_OK);
  CComPtr<ISmbiosNode> node;
  ASSERT_EQ(smbios->GetFirst(&node), S_OK);
  ASSERT_EQ(node->put_Value(CComBSTR(u"Changed")), S_OK);
  EXPECT_EQ(implOf(workspace)->ChangeSubsystems(SUB_SYS_MASK_CMOS), S_OK);
  CComPtr<ISmbiosList> refused;
  EXPECT_EQ(workspace->get_SmbiosList(&refused), E_ACCESSDENIED);
  EXPECT_EQ(implOf(workspace)->ChangeSubsystems(SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS), S_OK);
  CComPtr<ISmbiosList> again;
  ASSERT_EQ(workspace->get_SmbiosList(&again), S_OK);
  // The pointers are compared, not the content: the list handed out must be the very same object.
  EXPECT_EQ(again.p, smbios.p);
  CComBSTR value;
  // The node was fetched before the drop. It still answers, and the text "Changed" is gone.
  EXPECT_EQ(node->get_Value(&value), S_OK);
  EXPECT_EQ(value.Length(), 0u);
}

TEST_F(WorkspaceTest, ReviewMarksAreClearedAndReadingThemChangesNothing) {
  ReleaseFolder release;
  CComPtr<IWorkspace> workspace = builtWorkspace(release, kAllComponents);
  VARIANT_BOOL first = 0, second = 0;
  EXPECT_EQ(workspace->get_ThermalNeedsReview(&first), S_OK);
  EXPECT_EQ(workspace->get_ThermalNeedsReview(&second), S_OK);
  // What the mark is after a build is not fixed here, only that reading it twice gives the same
  // answer.
  EXPECT_EQ(first, second);
  EXPECT_EQ(workspace->MarkThermalReviewed(), S_OK);
  EXPECT_EQ(workspace->get_ThermalNeedsReview(&first), S_OK);
  EXPECT_EQ(first, VARIANT_FALSE);
}

TEST_F(WorkspaceTest, SavedFileOpensEqualInEveryComponentAndClean) {
  ReleaseFolder release;
  CComPtr<IWorkspace> built = builtWorkspace(release, kAllComponents);
  CComPtr<ISmbiosList> smbios;
  ASSERT_EQ(built->get_SmbiosList(&smbios), S_OK);
  CComPtr<ISmbiosNode> node;
  ASSERT_EQ(smbios->GetFirst(&node), S_OK);
  ASSERT_EQ(node->put_Value(CComBSTR(u"Board 7")), S_OK);
  const CComBSTR file = release.path("saved.qrw");
  ASSERT_EQ(SaveWorkspaceFile(implOf(built), file), S_OK);
  // Taken after the file was saved, so these bytes describe the same state that the file holds.
  const std::vector<std::uint8_t> first = savedBytes(built);

  CComPtr<IWorkspace> opened = newWorkspace();
  ASSERT_EQ(LoadWorkspaceFile(implOf(opened), file), S_OK);
  VARIANT_BOOL valid = 0, requiresSave = 1, flexAvailable = 0;
  EXPECT_EQ(opened->get_Valid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_TRUE);
  EXPECT_EQ(opened->get_RequiresSave(&requiresSave), S_OK);
  // A workspace just built asks to be saved, while one just opened equals its file and must not.
  EXPECT_EQ(requiresSave, VARIANT_FALSE);
  EXPECT_EQ(opened->IsFlexAvailable(&flexAvailable), S_OK);
  EXPECT_EQ(flexAvailable, VARIANT_TRUE);
  LONG mask = 0;
  EXPECT_EQ(opened->get_SubsystemMask(&mask), S_OK);
  EXPECT_EQ(mask, kAllComponents);
  // Every component writes its whole state: the same bytes again mean the
  // same setup, SMBIOS, fan-control, module and identity state.
  EXPECT_EQ(savedBytes(opened), first);
}

// The size a save is given room for: exact but for the fan control's, which
// answers at least what it writes.
TEST_F(WorkspaceTest, GetSizeMaxIsWhatSaveWritesButForTheFanControlsMargin) {
  ReleaseFolder release;
  CComPtr<IWorkspace> built = builtWorkspace(release, kAllComponents);
  CComPtr<ITherm> therm;
  ASSERT_EQ(built->get_Therm(&therm), S_OK);
  ULARGE_INTEGER thermSize{}, size{};
  ASSERT_EQ(CComQIPtr<IPersistStreamInit>(therm)->GetSizeMax(&thermSize), S_OK);
  CComPtr<IStream> thermStream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &thermStream), S_OK);
  // FALSE asks the component to keep its changed mark, so this trial save does not pass for a real
  // one.
  ASSERT_EQ(CComQIPtr<IPersistStreamInit>(therm)->Save(thermStream, FALSE), S_OK);
  // The margin is the promised size less the bytes written. The subtraction is unsigned and relies
  // on the promise never being smaller than what is written.
  const std::uint64_t thermMargin = thermSize.QuadPart - modules_test::bytesOfStream(thermStream).size();
  ASSERT_EQ(implOf(built)->GetSizeMax(&size), S_OK);
  // The other parts must be exact, so the whole promise may exceed the record by the fan control's
  // margin and no more.
  EXPECT_EQ(size.QuadPart, savedBytes(built).size() + thermMargin);
}

TEST_F(WorkspaceTest, OlefileFindsTheOneStream) {
  ReleaseFolder release;
  CComPtr<IWorkspace> built = builtWorkspace(release, kAllComponents);
  const std::filesystem::path file = release.folder() / "saved.qrw";
  ASSERT_EQ(SaveWorkspaceFile(implOf(built), CComBSTR(file.u16string().c_str())), S_OK);
  // An independent reader opens the file as a compound document. Python exits with 0 only if the
  // listing holds a single stream at the root with the expected name. A missing python3 or olefile
  // also gives a nonzero status and fails the test.
  const std::string command =
      "/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO(sys.argv[1]); "
      "sys.exit(0 if f.listdir()==[['qRNData']] else 1)\" '" +
      file.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(WorkspaceTest, FailedSaveLeavesTheOldFileByteForByte) {
  ReleaseFolder release;
  const std::filesystem::path file = release.folder() / "old.qrw";
  CComPtr<IWorkspace> built = builtWorkspace(release, kAllComponents);
  ASSERT_EQ(SaveWorkspaceFile(implOf(built), CComBSTR(file.u16string().c_str())), S_OK);
  const std::vector<std::uint8_t> before = readFile(file);
  // A workspace never built holds no components: its save fails midway.
  CComPtr<IWorkspace> empty = newWorkspace();
  EXPECT_TRUE(FAILED(SaveWorkspaceFile(implOf(empty), CComBSTR(file.u16string().c_str()))));
  EXPECT_EQ(readFile(file), before);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(release.folder())) ++entries;
  EXPECT_EQ(entries, 4u);  // anchor, release.qrn, release.bio, old.qrw: no scratch file left
}

TEST_F(WorkspaceTest, WrongSignatureAndTooNewVersionAreRefusedWithTheirTexts) {
  ReleaseFolder release;
  const std::vector<std::uint8_t> good = savedBytes(builtWorkspace(release, kAllComponents));
  // The signature takes eight 16-bit units, bytes 0 to 15, and the version follows as a
  // little-endian float in bytes 16 to 19. For 3.1f the bits are 0x40466666, stored as 66 66 46
  // 40.
  const auto withFloat = [&](float version) {
    std::vector<std::uint8_t> bytes = good;
    const auto bits = std::bit_cast<std::uint32_t>(version);
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return bytes;
  };
  std::vector<std::uint8_t> otherText = good;
  otherText[2] = 'X';
  std::vector<std::uint8_t> textAfterNul = good;
  textAfterNul[14] = 'Q';  // the eighth code unit must be NUL
  const struct {
    std::vector<std::uint8_t> bytes;
    HRESULT expected;
    std::u16string text;
  } cases[] = {
      {otherText, E_ACCESSDENIED, CWorkspace::kSignatureNotFound},
      {textAfterNul, E_ACCESSDENIED, CWorkspace::kSignatureNotFound},
      {withFloat(3.1f), E_ACCESSDENIED, CWorkspace::kVersionNotSupported},
      {withFloat(std::bit_cast<float>(0x7FC00000u)), E_ACCESSDENIED, CWorkspace::kVersionNotSupported},
      {withFloat(3.0f), S_OK, u""},
  };
  for (const auto& c : cases) {
    CComPtr<IWorkspace> workspace = newWorkspace();
    // Clears what an earlier row or test may have left, so the text read below belongs to this
    // load.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(loadBytes(workspace, c.bytes), c.expected);
    EXPECT_EQ(errorText(), c.text);
  }
}

// Where the modules record starts in a saved record: after the modules-present flag.
std::size_t modulesRecordStart(const ReleaseFolder& release) {
  CComPtr<IWorkspace> noModules = builtWorkspace(release, kAllComponents);
  // With the flag cleared, Save writes the record up to and including the flag and leaves the
  // modules out. The length of that shorter record is therefore the offset at which the modules
  // begin in a full one from the same release.
  implOf(noModules)->m_lFlexPresent = 0;
  return savedBytes(noModules).size();
}

// S_OK as the expected code means that any failure will do, as no load tested here may succeed.
// Besides the code, a refused load must leave the workspace invalid and without the components it
// may already have read.
void expectRefusedAndEmpty(const std::vector<std::uint8_t>& bytes, HRESULT expected,
                           const std::string& what) {
  CComPtr<IWorkspace> workspace = newWorkspace();
  const HRESULT hr = loadBytes(workspace, bytes);
  if (expected == S_OK) {
    EXPECT_TRUE(FAILED(hr)) << what;
  } else {
    EXPECT_EQ(hr, expected) << what;
  }
  VARIANT_BOOL valid = 1;
  EXPECT_EQ(workspace->get_Valid(&valid), S_OK);
  EXPECT_EQ(valid, VARIANT_FALSE) << what;
  EXPECT_EQ(implOf(workspace)->m_spCmos.p, nullptr) << what;
  EXPECT_EQ(implOf(workspace)->m_spFlex.p, nullptr) << what;
}

TEST_F(WorkspaceTest, RecordCutShortFailsAndLeavesTheWorkspaceEmpty) {
  ReleaseFolder release;
  const std::vector<std::uint8_t> good = savedBytes(builtWorkspace(release, kAllComponents));
  const std::size_t modulesStart = modulesRecordStart(release);
  // The lengths below are computed by subtracting this offset, so it must lie inside the record.
  ASSERT_LT(modulesStart, good.size());
  const auto cut = [&](std::size_t length) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
  };
  // Tries each possible length up to the start of the modules, so a cut falls inside every field
  // before it. The code may differ with the place, hence any failure is accepted.
  for (std::size_t length = 0; length < modulesStart; ++length)
    expectRefusedAndEmpty(cut(length), S_OK, std::to_string(length));
  // Cut in the modules record, which is the engine's saved state: E_FAIL, as
  // a damaged record of any other component.
  const std::size_t modulesLength = good.size() - modulesStart;
  // Inside 0 cuts right after the flag that announces the modules, and the last value leaves out a
  // single byte.
  for (std::size_t inside :
       {std::size_t{0}, std::size_t{1}, std::size_t{32}, modulesLength / 2, modulesLength - 1})
    expectRefusedAndEmpty(cut(modulesStart + inside), E_FAIL,
                          "modules record cut at " + std::to_string(inside));
}

TEST_F(WorkspaceTest, AModulesRecordThatCannotBeRestoredFailsTheOpen) {
  ReleaseFolder release;
  const std::vector<std::uint8_t> good = savedBytes(builtWorkspace(release, kAllComponents));
  const std::size_t modulesStart = modulesRecordStart(release);
  std::vector<std::uint8_t> flipped = good;
  flipped[good.size() - 2] ^= 0x10;  // the record's CRC
  // The part before the modules stays intact, so the load gets as far as the modules record and
  // fails there.
  std::vector<std::uint8_t> garbage(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(modulesStart));
  garbage.resize(modulesStart + 4096, 0xA5);
  expectRefusedAndEmpty(flipped, E_FAIL, "a flipped bit");
  expectRefusedAndEmpty(garbage, E_FAIL, "garbage");

  // Without the engine the record cannot be read either; the engine's
  // creation failure comes back unchanged, so a client can tell the two apart.
  registerEngine(false);
  CComPtr<IFlexEngine> none;
  // The expected code is taken from the same creation call instead of being written down, so the
  // test holds whatever code a missing class gives.
  const HRESULT notInstalled = CoCreateInstance(CLSID_FlexEngine, nullptr, FLEX_ENGINE_CLSCTX, IID_IUnknown,
                                                reinterpret_cast<void**>(&none));
  CComPtr<IWorkspace> workspace = newWorkspace();
  const HRESULT opened = loadBytes(workspace, good);
  // Registered again before the ASSERT below, which would leave the test at once and keep the
  // engine missing for the tests that follow.
  registerEngine(true);
  ASSERT_TRUE(FAILED(notInstalled));
  // If the two codes were equal, a missing engine could not be told from a damaged record.
  EXPECT_NE(notInstalled, E_FAIL);
  EXPECT_EQ(opened, notInstalled);

  // The same bytes load once the engine is back, so the failure above was not due to the record.
  CComPtr<IWorkspace> sound = newWorkspace();
  EXPECT_EQ(loadBytes(sound, good), S_OK);
}

}  // namespace
}  // namespace workspace_test

namespace workspace_test {
namespace {

std::vector<std::uint8_t> exportOf(const GUID& revision) {
  return fixture::FormsExportBuilder(revision).bytes();
}

// InitSubsystems must pass on the reader's own code for each fault in the map file. Header
// revision 2 serves as the good value in the rows that test something else, 0 counts as incomplete
// and 3 as too new.
TEST_F(WorkspaceTest, ReleaseVariantsFailWithTheReadersCodes) {
  const std::array<std::uint8_t, 4> date = {0x20, 0x07, 0x08, 0x05};
  const struct {
    const char* name;
    std::vector<std::uint8_t> map;
    HRESULT expected;
  } cases[] = {
      {"no identity",
       fixture::MapFileBuilder().header(2).formsExport(exportOf(fixture::kFormsRevisionA)).bytes(),
       QRN_E_MAP_INCOMPLETE},
      {"revision 0",
       fixture::MapFileBuilder()
           .header(0)
           .identity("ID", date)
           .formsExport(exportOf(fixture::kFormsRevisionA))
           .bytes(),
       QRN_E_MAP_INCOMPLETE},
      {"revision 3",
       fixture::MapFileBuilder()
           .header(3)
           .identity("ID", date)
           .formsExport(exportOf(fixture::kFormsRevisionA))
           .bytes(),
       QRN_E_MAP_REVISION_TOO_NEW},
      {"unknown forms revision",
       fixture::MapFileBuilder()
           .header(2)
           .identity("ID", date)
           .formsExport(exportOf(makeGuid("01234567-89AB-4CDE-8F01-23456789ABCD")))
           .bytes(),
       QRN_E_FORMS_REVISION},
      {"too many setup choices", fixture::NumericRelease::withChoices(ReleaseLimits::Choices + 1).map(),
       QRN_E_TOO_MANY_CHOICES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseFolder release;
    // Overwrites the good map file but leaves the flash image beside it, so the map is the one
    // thing wrong with the release. A new folder for each row keeps the rows apart.
    modules_test::writeFile(release.folder() / "release.qrn", c.map);
    CComPtr<IWorkspace> workspace = newWorkspace();
    EXPECT_EQ(workspace->InitSubsystems(SUB_SYS_MASK_CMOS, release.mapFile()), c.expected);
    VARIANT_BOOL valid = 1;
    EXPECT_EQ(workspace->get_Valid(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
  }
}

}  // namespace
}  // namespace workspace_test
