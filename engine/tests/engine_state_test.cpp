// Undo, the saved state, and the invariants the server relies on: what a
// snapshot, variables, a written image, undo and a restore leave behind.

#include <random>

#include "EngineClient.h"
#include "engine/FlashImageCheck.h"
#include "platform/Crc32.h"
#include "platform/TextCodec.h"
#include "testing/builders/FlashReleases.h"
#include "testing/builders/LogoPictures.h"

namespace engine_test {
namespace {

using namespace fixture;

// These handles are what the last test of this suite looks up in the fixture image.
const GUID kAllModules[] = {kFlashLogo,         kFlashBadge,    kFlashFrench,
                            kFlashEnglish,      kFlashGerman,   kFlashNetworkBoot,
                            kFlashNetworkStack, kFlashSecurity, kFlashDiagnostics};

// Random changes of every kind a client can make; failures (a locked module)
// are part of the game.
void changeAtRandom(IFlexEngine* engine, std::mt19937& random, int steps) {
  // The first module in image order has to be the logo: the badge interface is queried from it,
  // and the user data steps below use index 0 directly.
  auto modules = modulesOf(engine);
  CComQIPtr<IFlexEngineLogo> logo(modules[0]);
  for (int i = 0; i < steps; ++i) {
    auto& module = modules[random() % modules.size()];
    // Select has two of the six cases, so it comes up about twice as often as each other kind of
    // change.
    switch (random() % 6) {
      case 0:
      case 1:
        module->Select(random() % 2 ? VARIANT_TRUE : VARIANT_FALSE);
        break;
      case 2:
        // The sizes stay within what the logo accepts: bitmaps up to 64 by 64, and JPEG headers
        // that claim at most 1024 by 768. Both start at 1, since a picture without width or height
        // is none.
        modules[0]->SetUserData(streamOf(random() % 2
                                             ? logoBmp(1 + random() % 64, 1 + random() % 64)
                                             : logoJpegHeaders(1 + random() % 1024, 1 + random() % 768)));
        break;
      case 3:
        // X is 0 to 799 and Y 0 to 599, so the setters' rule against negative values is never met
        // here.
        logo->SetBadgeX(static_cast<LONG>(random() % 800));
        logo->SetBadgeY(static_cast<LONG>(random() % 600));
        logo->ShowBadge(random() % 2 ? VARIANT_TRUE : VARIANT_FALSE);
        break;
      case 4:
        modules[0]->RemoveUserData();
        break;
      case 5: {
        // `data` is declared first, so its size, 1 to 32 bytes, is known when `mask` is built to
        // the same length.
        std::vector<std::uint8_t> data(1 + random() % 32), mask(data.size());
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        // Random mask bits mix old and new contents within one byte, so repeated changes to a
        // variable build on each other.
        for (auto& b : mask) b = static_cast<std::uint8_t>(random());
        BSTR name = SysAllocString(random() % 2 ? u"Setup" : u"OemDefault");
        engine->SetVariable(kSetupVendor, name, static_cast<ULONG>(data.size()),
                            static_cast<ULONG>(mask.size()), data.data(), mask.data());
        SysFreeString(name);
        break;
      }
    }
  }
}

CComPtr<IStream> atStart(std::vector<std::uint8_t> bytes) { return streamOf(bytes); }

class EngineState : public RegisteredEngine {
 protected:
  // The first release after `steps` random changes drawn from `seed`.
  static CComPtr<IFlexEngine> changedRelease(unsigned seed, int steps) {
    // The generator is local and seeded here, so calls do not influence each other and a failing
    // seed can be run again alone.
    std::mt19937 random(seed);
    CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
    changeAtRandom(engine, random, steps);
    return engine;
  }
};

TEST_F(EngineState, UndoReturnsToTheImagesOwnStateAndAnswersSOkWithNothingToUndo) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  const EngineView loaded = viewOf(engine);
  // Undo on an engine without changes is a success and must not disturb anything; it is not
  // reported as S_FALSE or an error.
  EXPECT_EQ(engine->UndoChanges(), S_OK);
  EXPECT_EQ(viewOf(engine), loaded);
  std::mt19937 random(1);
  changeAtRandom(engine, random, 40);
  // Makes sure the 40 steps changed something, as the comparison after undo would otherwise prove
  // nothing.
  ASSERT_NE(viewOf(engine), loaded);
  EXPECT_EQ(engine->UndoChanges(), S_OK);
  EXPECT_EQ(viewOf(engine), loaded) << describe(viewOf(engine));
}

TEST_F(EngineState, UndoKeepsAStoredSelectionThatDiffersFromTheDefaults) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  // Stored state and default flag now disagree for this module, which is what tells undo apart
  // from RestoreDefaults.
  spec.modules[4].selected = true;  // Deutsch stored selected, not a default
  CComPtr<IFlexEngine> engine = engineWith(buildFlashImage(spec));
  ASSERT_EQ(engine->RestoreDefaults(), S_OK);
  EXPECT_FALSE(selected(moduleOf(engine, kFlashGerman)));
  // Undo goes back to the selection stored in the image, so Deutsch returns although
  // RestoreDefaults had just removed it.
  ASSERT_EQ(engine->UndoChanges(), S_OK);
  EXPECT_TRUE(selected(moduleOf(engine, kFlashGerman)));
}

// The property behind a flash image output: whatever was changed before, a
// snapshot, variables, a written image, undo and the snapshot's restore leave
// every getter as it was.
TEST_F(EngineState, SnapshotVariablesWriteUndoAndRestoreLeaveEveryGetterAsBefore) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
    // The number of steps, 1 to 30, comes from the same generator, so the seed alone determines
    // it.
    changeAtRandom(engine, random, 1 + static_cast<int>(random() % 30));
    const EngineView before = viewOf(engine);
    // Taken before the variable below is set, so the snapshot holds the random changes but not
    // that one.
    const auto snapshot = savedState(engine);

    // Seven characters and a zero make the 8 bytes passed as both sizes below; the full mask
    // replaces whatever was stored.
    std::vector<std::uint8_t> tag = {'B', 'o', 'a', 'r', 'd', ' ', 'X', 0}, mask(8, 0xFF);
    BSTR name = SysAllocString(u"1.5SMBIOS01");
    ASSERT_EQ(engine->SetVariable(kSmbiosVendor, name, 8, 8, tag.data(), mask.data()), S_OK);
    SysFreeString(name);
    // The bytes are not needed. The call is here for what writing might do to the engine's own
    // state.
    writtenImage(engine);
    // Undo drops the random changes as well, and unloading drops the image, so all that `before`
    // shows has to come back out of the snapshot.
    ASSERT_EQ(engine->UndoChanges(), S_OK);
    ASSERT_EQ(engine->UnloadImage(), S_OK);
    ASSERT_EQ(engine->RestoreState(atStart(snapshot)), S_OK);
    EXPECT_EQ(viewOf(engine), before) << describe(viewOf(engine)) << describe(before);
  }
}

TEST_F(EngineState, SavedStateRestoresExactlyOnAFreshEngine) {
  for (unsigned seed = 100; seed < 120; ++seed) {
    SCOPED_TRACE(seed);
    CComPtr<IFlexEngine> engine = changedRelease(seed, 25);
    const auto saved = savedState(engine);
    // This engine never loaded an image, so the record has to carry the image along with the
    // changes.
    CComPtr<IFlexEngine> fresh = createEngine();
    ASSERT_EQ(fresh->RestoreState(atStart(saved)), S_OK);
    EXPECT_EQ(viewOf(fresh), viewOf(engine));
    // Equal views could still hide a difference in the record; saving again must give the same
    // bytes.
    EXPECT_EQ(savedState(fresh), saved);
    // Its undo goes back to the image, as the first engine's does.
    fresh->UndoChanges();
    engine->UndoChanges();
    EXPECT_EQ(viewOf(fresh), viewOf(engine));
  }
}

TEST_F(EngineState, TheWrittenImageReadBackShowsEveryChange) {
  for (unsigned seed = 200; seed < 215; ++seed) {
    SCOPED_TRACE(seed);
    CComPtr<IFlexEngine> engine = changedRelease(seed, 25);
    // The reader gets only the written bytes and no list of changes, so each change must have
    // become part of the image itself.
    CComPtr<IFlexEngine> reader = engineWith(writtenImage(engine));
    EXPECT_EQ(viewOf(reader), viewOf(engine)) << describe(viewOf(reader)) << describe(viewOf(engine));
  }
}

TEST_F(EngineState, AStateWithoutAnImageRestoresToNoImage) {
  CComPtr<IFlexEngine> empty = createEngine();
  // Saving without an image is allowed and gives a valid record that means "no image".
  const auto saved = savedState(empty);
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  // The target holds an image here; restoring must remove it, not leave it because the record
  // brings none.
  ASSERT_EQ(engine->RestoreState(atStart(saved)), S_OK);
  EXPECT_EQ(viewOf(engine), viewOf(empty));
}

TEST_F(EngineState, RestoreReadsTheRecordAndNoByteAfterIt) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  auto saved = savedState(engine);
  const std::size_t length = saved.size();
  // Trailing bytes that belong to someone else, as when the record is one part of a longer stream.
  saved.insert(saved.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  CComPtr<TestStream> stream = TestStream::create(saved);
  CComPtr<IFlexEngine> fresh = createEngine();
  ASSERT_EQ(fresh->RestoreState(stream), S_OK);
  // The stream must stand right behind the record, so that a caller can go on reading there.
  // Reading ahead in larger blocks would break this.
  EXPECT_EQ(stream->position, length);
}

TEST_F(EngineState, RefusesForeignOrCutRecordsAndKeepsWhatItHeld) {
  CComPtr<IFlexEngine> source = engineWith(flashReleaseWithLogo());
  std::mt19937 random(9);
  changeAtRandom(source, random, 30);
  const auto saved = savedState(source);
  // A different release from the one in the record, so that even a partly applied restore would
  // show in the view.
  CComPtr<IFlexEngine> engine = engineWith(flashSecondRelease());
  const EngineView before = viewOf(engine);

  // An image alone is not a record, even though a valid record contains one.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bad = {
      {"Empty", {}}, {"FlashImage", flashReleaseWithLogo()}, {"Text", {'s', 't', 'a', 't', 'e'}}};
  // The header is 32 bytes long, so 31 ends inside it and 32 ends right behind it with no image.
  // The last four bytes are the CRC: cutting 5 also takes a journal byte, and cutting 1 leaves the
  // CRC incomplete.
  for (std::size_t cut : {std::size_t{8}, std::size_t{31}, std::size_t{32}, std::size_t{600},
                          saved.size() / 2, saved.size() - 5, saved.size() - 1})
    bad.push_back(
        {"CutAt" + std::to_string(cut), std::vector<std::uint8_t>(saved.begin(), saved.begin() + cut)});
  // One flipped bit anywhere: in the header, the image, the journal or the CRC.
  for (std::size_t at :
       {std::size_t{0}, std::size_t{9}, std::size_t{12}, std::size_t{17}, std::size_t{24}, std::size_t{28},
        std::size_t{32 + 0x5C}, std::size_t{40000}, saved.size() - 20, saved.size() - 2}) {
    auto flipped = saved;
    // Flips bit 2 only. The record's CRC covers header and journal but not the image, so damage
    // inside the image has to be noticed in another way.
    flipped[at] ^= 0x04;
    bad.push_back({"FlippedAt" + std::to_string(at), flipped});
  }
  // One engine takes all the records in turn; it must come through each refusal unchanged for the
  // next comparison to hold.
  for (const auto& [name, bytes] : bad) {
    EXPECT_EQ(engine->RestoreState(atStart(bytes)), E_FAIL) << name;
    EXPECT_EQ(viewOf(engine), before) << name;
  }
}

TEST_F(EngineState, PassesOnAFailingStreamOnRestore) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  CComPtr<TestStream> stream = TestStream::create(savedState(engine));
  stream->failReadsAfter = 64;
  // The stream's own error code is passed on, in contrast to the E_FAIL for a stream that merely
  // ends too early.
  EXPECT_EQ(createEngine()->RestoreState(stream), STG_E_READFAULT);
}

TEST_F(EngineState, ModuleObjectsKeepWorkingAcrossARestoreOfTheSameImage) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  // The module object is fetched before the restore and used after it without being looked up
  // again.
  CComPtr<IFlexEngineModule> german = moduleOf(engine, kFlashGerman);
  const auto snapshot = savedState(engine);
  ASSERT_EQ(german->Select(VARIANT_TRUE), S_OK);
  ASSERT_EQ(engine->RestoreState(atStart(snapshot)), S_OK);
  // The old object shows the restored state, not the selection made through it before, and the
  // next call shows that it can still change the engine.
  EXPECT_FALSE(selected(german));
  EXPECT_EQ(german->Select(VARIANT_TRUE), S_OK);
}

// The badge entry is the journal's last when no variable was set: i32 X,
// i32 Y, u32 shown, then the record's CRC of its header and journal.
std::vector<std::uint8_t> withLastBadge(std::vector<std::uint8_t> saved, std::int32_t x, std::int32_t y,
                                        std::size_t imageSize) {
  // Offsets are counted from the end, because the journal's length varies. In a record of 1000
  // bytes the CRC is at 996, Y at 988 and X at 984; the shown value at 992 is left alone.
  const std::size_t crcAt = saved.size() - 4, yAt = crcAt - 8, xAt = yAt - 4;
  for (int i = 0; i < 4; ++i) {
    // Stored with the low byte first. The cast to unsigned makes the shift well defined for
    // negatives, so -1 becomes four bytes 0xFF.
    saved[xAt + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i));
    saved[yAt + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(y) >> (8 * i));
  }
  const auto bytes = std::span<const std::uint8_t>(saved);
  // The CRC runs over the 32 header bytes and continues over the journal, skipping the image
  // between them. It is recomputed so that a patched record is judged by its badge values and not
  // refused for a wrong checksum.
  const std::uint32_t crc =
      crc32(bytes.subspan(32 + imageSize, crcAt - 32 - imageSize), crc32(bytes.first(32)));
  for (int i = 0; i < 4; ++i) saved[crcAt + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return saved;
}

TEST_F(EngineState, ARestoredBadgeIsNonNegativeOrTheImagesOwn) {
  FlashImageSpec spec = flashReleaseWithLogoSpec();
  // A negative position cannot be set through the interface, so it has to be built into the image.
  spec.modules[0].badgeY = -1;
  const std::vector<std::uint8_t> image = buildFlashImage(spec);
  CComPtr<IFlexEngine> engine = engineWith(image);
  CComQIPtr<IFlexEngineLogo> logo(moduleOf(engine, kFlashLogo));
  ASSERT_TRUE(logo);
  LONG y = 0;
  ASSERT_EQ(logo->GetBadgeY(&y), S_OK);
  EXPECT_EQ(y, -1) << "the image's own badge loads as stored";
  EXPECT_EQ(logo->SetBadgeY(-1), E_INVALIDARG) << "a setter refuses it all the same";
  // One accepted change puts the pair (5, -1) into the saved state: X from the client, Y still the
  // image's own.
  ASSERT_EQ(logo->SetBadgeX(5), S_OK);
  const auto saved = savedState(engine);

  // A negative value passes only where it equals what the image stores for that same coordinate. Y
  // = -1 is accepted and Y = -2 is not, and X = -1 is refused because the image has 0 there.
  const struct {
    const char* name;
    std::int32_t x, y;
    HRESULT restored;
  } cases[] = {
      {"as saved", 5, -1, S_OK},
      {"both non-negative", 0, 7, S_OK},
      {"X negative though the image stores 0", -1, -1, E_FAIL},
      {"Y negative but not the image's own", 5, -2, E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IFlexEngine> fresh = createEngine();
    ASSERT_EQ(fresh->RestoreState(atStart(withLastBadge(saved, c.x, c.y, image.size()))), c.restored);
    if (FAILED(c.restored)) {
      // After a refusal the engine must look like one that was just created, with no image left
      // behind from the rejected record.
      EXPECT_EQ(viewOf(fresh), viewOf(createEngine()));
      continue;
    }
    CComQIPtr<IFlexEngineLogo> restored(moduleOf(fresh, kFlashLogo));
    LONG x = 0;
    ASSERT_EQ(restored->GetBadgeX(&x), S_OK);
    ASSERT_EQ(restored->GetBadgeY(&y), S_OK);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // The unpatched record goes through as well, and saving it again gives the same bytes, negative
  // Y included.
  CComPtr<IFlexEngine> fresh = createEngine();
  ASSERT_EQ(fresh->RestoreState(atStart(saved)), S_OK);
  EXPECT_EQ(viewOf(fresh), viewOf(engine));
  EXPECT_EQ(savedState(fresh), saved);
}

TEST_F(EngineState, EveryFixtureModuleCanBeReachedByHandle) {
  CComPtr<IFlexEngine> engine = engineWith(flashReleaseWithLogo());
  // Uses EXPECT so that all handles are tried, and prints the GUID of any that the image does not
  // contain.
  for (const GUID& handle : kAllModules) EXPECT_TRUE(moduleOf(engine, handle)) << guidToString(handle);
}

}  // namespace
}  // namespace engine_test
