// The build map file reader: probes, record readers, load failures and
// malformed files.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "server/release/ReleaseFile.h"
#include "server/release/ReleaseLimits.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "server/typelib/ServerErrors.h"
#include "testing/builders/NestedFormReleases.h"
#include "testing/builders/NumericRelease.h"
#include "testing/builders/RealisticRelease.h"
#include "testing/builders/UnreadableFiles.h"

using namespace release_test;
using fixture::MapFileBuilder;

namespace {

// A record type the load cases use for a record the reader steps over by its size alone, so the
// declared size is what each such case tests. It also serves as a forms export revision that the
// reader does not know.
constexpr GUID kOtherRecord = makeGuid("ABABABAB-0000-1111-2222-333333333333");
// Paired with fixture::kKnownQualifier this feature raises the warning code; paired with
// kUnknownQualifier it is dropped without one.
constexpr GUID kUnknownFeature = makeGuid("01234567-89AB-CDEF-0123-456789ABCDEF");
constexpr GUID kUnknownQualifier = makeGuid("FEDCBA98-7654-3210-FEDC-BA9876543210");

// An export with a valid revision and nothing added to it, which loads with S_OK. It is not the
// same as formsExport({}), whose body has no bytes at all and fails the load.
std::vector<std::uint8_t> emptyExport() { return fixture::FormsExportBuilder().bytes(); }

// Writes the bytes to a temporary file that lives until the probe has answered. The result starts
// at 7, which is neither 0 nor -1, so a probe that leaves it unset fails the comparison in every
// case.
VARIANT_BOOL probe(const std::vector<std::uint8_t>& bytes, HRESULT* hr = nullptr) {
  fixture::TempFile file(bytes);
  VARIANT_BOOL valid = 7;
  const HRESULT result = CVeltoMapReader::IsValidMapFile(file.wide().c_str(), &valid);
  if (hr) *hr = result;
  return valid;
}

// The name becomes the test's suffix through the generator below, so it must be unique and hold
// just letters, digits and underscores. The expected value is a VARIANT_BOOL, where true is -1 and
// not 1.
struct ProbeCase {
  const char* name;
  std::function<void(MapFileBuilder&)> build;
  VARIANT_BOOL valid;
};

class IsValidMapFile : public testing::TestWithParam<ProbeCase> {};

// A readable file that is no map is an answer and not an error, so each case expects S_OK and the
// verdict comes through the out value. The code starts as E_FAIL to show that the probe really
// returned S_OK.
TEST_P(IsValidMapFile, NeedsHeaderIdentityAndFormsExport) {
  MapFileBuilder map;
  GetParam().build(map);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(probe(map.bytes(), &hr), GetParam().valid);
  EXPECT_EQ(hr, S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidMapFile,
    testing::Values(
        ProbeCase{"complete",
                  [](MapFileBuilder& m) {
                    m.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(emptyExport());
                  },
                  -1},
        ProbeCase{"any_order",
                  [](MapFileBuilder& m) {
                    // The three needed records may come in any order, and kHeaderRecordB counts as
                    // a header just as the default header type does.
                    m.formsExport(emptyExport())
                        .identity("ID", {0x20, 0x07, 0x08, 0x05})
                        .header(1, fixture::kHeaderRecordB);
                  },
                  -1},
        ProbeCase{"no_header",
                  [](MapFileBuilder& m) {
                    m.identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(emptyExport());
                  },
                  0},
        ProbeCase{"no_identity", [](MapFileBuilder& m) { m.header(1).formsExport(emptyExport()); }, 0},
        ProbeCase{"no_forms",
                  [](MapFileBuilder& m) {
                    m.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05});
                  },
                  0},
        ProbeCase{"empty_file", [](MapFileBuilder&) {}, 0},
        ProbeCase{"nineteen_bytes", [](MapFileBuilder& m) { m.raw(std::vector<std::uint8_t>(19, 0xFF)); }, 0},
        ProbeCase{"zero_size_before_last",
                  [](MapFileBuilder& m) {
                    // A declared size of zero ends the walk. The forms export behind it is not
                    // reached, so the file lacks one of the three records and the answer is 0.
                    m.header(1)
                        .identity("ID", {0x20, 0x07, 0x08, 0x05})
                        .record(kOtherRecord, {}, 0)
                        .formsExport(emptyExport());
                  },
                  0},
        ProbeCase{"zero_size_after_all",
                  [](MapFileBuilder& m) {
                    // The same zero size after the three records also ends the walk, but by then
                    // all of them have been found, so the file stays valid.
                    m.header(1)
                        .identity("ID", {0x20, 0x07, 0x08, 0x05})
                        .formsExport(emptyExport())
                        .record(kOtherRecord, {}, 0);
                  },
                  -1},
        ProbeCase{"record_past_the_end",
                  [](MapFileBuilder& m) {
                    // The third argument is the declared size: 4096 bytes with no body behind
                    // them. Finding the three records is not enough, since the probe walks on and
                    // a later record that runs past the end turns the answer to 0.
                    m.header(1)
                        .identity("ID", {0x20, 0x07, 0x08, 0x05})
                        .formsExport(emptyExport())
                        .record(kOtherRecord, {}, 4096);
                  },
                  0},
        ProbeCase{"size_below_head",
                  [](MapFileBuilder& m) {
                    // The declared size counts the record's own 20-byte head, a 16-byte GUID and
                    // the size field. A size of 12 therefore cannot be true, and unlike zero it
                    // spoils the file instead of ending the walk.
                    m.header(1)
                        .identity("ID", {0x20, 0x07, 0x08, 0x05})
                        .formsExport(emptyExport())
                        .record(kOtherRecord, {}, 12);
                  },
                  0},
        ProbeCase{"short_tail_ignored",
                  [](MapFileBuilder& m) {
                    // 19 bytes are one short of a record head, so they are left over and not read
                    // as a record. With a twentieth 0xFF they would form a head with a huge size,
                    // and the file would be refused like the case of a record past the end.
                    m.header(1)
                        .identity("ID", {0x20, 0x07, 0x08, 0x05})
                        .formsExport(emptyExport())
                        .raw(std::vector<std::uint8_t>(19, 0xFF));
                  },
                  -1}),
    [](const auto& info) { return info.param.name; });

// A null path or null result is E_POINTER, checked before the file is opened, so x.qrn need not
// exist. A path that is given but names no readable file is E_INVALIDARG.
TEST(IsValidMapFileArguments, RefusesMissingArgumentsAndFiles) {
  VARIANT_BOOL valid = 0;
  EXPECT_EQ(CVeltoMapReader::IsValidMapFile(nullptr, &valid), E_POINTER);
  EXPECT_EQ(CVeltoMapReader::IsValidMapFile(u"x.qrn", nullptr), E_POINTER);
  EXPECT_EQ(CVeltoMapReader::IsValidMapFile(u"", &valid), E_INVALIDARG);
  EXPECT_EQ(CVeltoMapReader::IsValidMapFile(u"/no/such/folder/release.qrn", &valid), E_INVALIDARG);
  // The file itself is not probed; it supplies a folder that is sure to exist, so the refusal
  // comes from its being a folder and not from a missing path.
  const fixture::TempFile file({});
  const std::u16string folder = utf8ToUtf16(file.path().parent_path().string());
  EXPECT_EQ(CVeltoMapReader::IsValidMapFile(folder.c_str(), &valid), E_INVALIDARG);
}

TEST(IsValidMapFileArguments, AcceptsBackslashSeparators) {
  const fixture::TempFile file(minimalMap(emptyExport()).bytes());
  std::u16string path = file.wide();
  // On POSIX systems a backslash is an ordinary character in a file name, so the reader has to
  // translate the separators itself. Without that the whole path would name one missing file and
  // the answer would be E_INVALIDARG.
  std::replace(path.begin(), path.end(), u'/', u'\\');
  VARIANT_BOOL valid = 0;
  EXPECT_EQ(CVeltoMapReader::IsValidMapFile(path.c_str(), &valid), S_OK);
  EXPECT_EQ(valid, -1);
}

// The version is compared just for the cases whose code is a success; in the failing ones the 0 is
// a filler.
struct VersionCase {
  const char* name;
  std::function<void(MapFileBuilder&)> build;
  HRESULT hr;
  DWORD version;
};

class GetMapFileVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(GetMapFileVersion, ReadsTheFirstHeader) {
  MapFileBuilder map;
  GetParam().build(map);
  fixture::TempFile file(map.bytes());
  // Starts at 99, a value no case expects, so that a version of 0 must have been written by the
  // reader.
  DWORD version = 99;
  EXPECT_EQ(CVeltoMapReader::GetMapFileVersion(file.wide().c_str(), &version), GetParam().hr);
  if (SUCCEEDED(GetParam().hr)) {
    EXPECT_EQ(version, GetParam().version);
  }
}

// The version is given out just for a file with all three records. An incomplete one answers
// E_UNEXPECTED even when its header is readable, whereas IsValidMapFile answers S_OK with a false
// result for the same file.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetMapFileVersion,
    testing::Values(
        VersionCase{"revision_2",
                    [](MapFileBuilder& m) {
                      m.header(2).identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(emptyExport());
                    },
                    S_OK, 2},
        VersionCase{"short_header",
                    [](MapFileBuilder& m) {
                      // A header without room for the version still counts as a header, so the
                      // file is complete and its version reads as 0 with S_OK.
                      m.shortHeader().identity("ID", {0x20, 0x07, 0x08, 0x05}).formsExport(emptyExport());
                    },
                    S_OK, 0},
        VersionCase{
            "first_of_two",
            [](MapFileBuilder& m) {
              // The header with 3 comes before the one with 1, so a reader that let later headers
              // overwrite earlier ones would answer 1.
              m.identity("ID", {0x20, 0x07, 0x08, 0x05}).header(3).header(1).formsExport(emptyExport());
            },
            S_OK, 3},
        VersionCase{"not_complete", [](MapFileBuilder& m) { m.header(2).formsExport(emptyExport()); },
                    E_UNEXPECTED, 0},
        VersionCase{"empty", [](MapFileBuilder&) {}, E_UNEXPECTED, 0}),
    [](const auto& info) { return info.param.name; });

TEST(GetMapFileVersionArguments, RefusesMissingArguments) {
  DWORD version = 0;
  EXPECT_EQ(CVeltoMapReader::GetMapFileVersion(nullptr, &version), E_POINTER);
  EXPECT_EQ(CVeltoMapReader::GetMapFileVersion(u"x.qrn", nullptr), E_POINTER);
  EXPECT_EQ(CVeltoMapReader::GetMapFileVersion(u"/no/such/release.qrn", &version), E_INVALIDARG);
}

// There is no expected value besides the code, because each of these loads must fail and leave the
// reader without a group list.
struct LoadCase {
  const char* name;
  std::function<void(MapFileBuilder&)> build;
  HRESULT hr;
};

class LoadFailure : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFailure, AnswersItsCodeAndStaysUnloaded) {
  MapFileBuilder map;
  GetParam().build(map);
  const Loaded loaded = loadBytes(map.bytes());
  EXPECT_EQ(loaded.hr, GetParam().hr);
  EXPECT_FALSE(loaded.reader->IsLoaded());
  EXPECT_EQ(loaded.reader->GetGroupList(), nullptr);
  // On a reader that is not loaded these questions answer E_FAIL. That keeps "not known" apart
  // from S_OK with 0, which a loaded release without feature records gives.
  LONG result = 0;
  EXPECT_EQ(loaded.reader->HasCompatibilityGuid(&result), E_FAIL);
  EXPECT_EQ(loaded.reader->HasThermalGuid(&result), E_FAIL);
  // The check without the form model refuses it alike.
  const fixture::TempFile file(map.bytes());
  // A fresh reader, so the answers cannot come from state the failed Load left behind.
  CVeltoMapReader checked;
  EXPECT_EQ(checked.CheckRelease(file.wide().c_str(), u"eng"), GetParam().hr);
  EXPECT_EQ(checked.HasThermalGuid(&result), E_FAIL);
}

// Swaps the builder's default revision for the given one and leaves the rest of the export as it
// was, so the revision is the sole reason for a refusal.
std::vector<std::uint8_t> exportWithRevision(const GUID& revision) {
  return fixture::FormsExportBuilder(revision).bytes();
}

// The codes tell the stages apart. E_POINTER means the walk ended without meeting a forms export,
// E_UNEXPECTED means a size or a record body does not fit, E_FAIL is the bad month, and an unknown
// export revision has its own code.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailure,
    testing::Values(
        LoadCase{"fewer_than_20_bytes", [](MapFileBuilder& m) { m.raw(std::vector<std::uint8_t>(19, 0)); },
                 E_POINTER},
        LoadCase{"no_forms_export",
                 [](MapFileBuilder& m) {
                   m.header(1).identity("ID", {0x20, 0x07, 0x08, 0x05});
                 },
                 E_POINTER},
        LoadCase{
            "zero_size_record",
            [](MapFileBuilder& m) { m.header(1).record(kOtherRecord, {}, 0).formsExport(emptyExport()); },
            E_UNEXPECTED},
        LoadCase{
            "size_below_head",
            [](MapFileBuilder& m) { m.header(1).record(kOtherRecord, {}, 19).formsExport(emptyExport()); },
            E_UNEXPECTED},
        LoadCase{"size_past_the_end",
                 [](MapFileBuilder& m) {
                   // The size is close to the 32-bit maximum, so adding it to an offset in 32 bits
                   // would wrap: 0x100 + 0xFFFFFFF0 gives 0xF0, which seems to lie inside the
                   // file. The bound check must hold without such a sum. The export comes first
                   // here, so a bad record after it still fails the load.
                   m.header(1).formsExport(emptyExport()).record(kOtherRecord, {}, 0xFFFFFFF0u);
                 },
                 E_UNEXPECTED},
        LoadCase{"header_too_short",
                 [](MapFileBuilder& m) {
                   m.record(fixture::kHeaderRecord, {1, 2, 3}).formsExport(emptyExport());
                 },
                 E_UNEXPECTED},
        LoadCase{"identity_too_short",
                 [](MapFileBuilder& m) {
                   // 50 bytes cover the 32-byte id at the front but not the whole identity, so a
                   // check of the id's width alone would let this body through.
                   m.header(1)
                       .record(fixture::kIdentityRecord, std::vector<std::uint8_t>(50))
                       .formsExport(emptyExport());
                 },
                 E_UNEXPECTED},
        LoadCase{"month_0x0A",
                 [](MapFileBuilder& m) {
                   // The third byte is the month, written as two decimal digits of four bits each.
                   // 0x0A is no such digit pair, although as a plain number it would be ten; month
                   // ten is written 0x10.
                   m.header(1).identity("ID", {0x20, 0x07, 0x0A, 0x05}).formsExport(emptyExport());
                 },
                 E_FAIL},
        LoadCase{
            "excluded_count_too_big",
            [](MapFileBuilder& m) { m.header(1).excludedQuestions({u"AB"}, 2).formsExport(emptyExport()); },
            E_UNEXPECTED},
        LoadCase{"excluded_head_too_short",
                 [](MapFileBuilder& m) {
                   // Three bytes are too few for the count that stands before the codes. A record
                   // with a whole count of zero is fine, as the test of several records shows.
                   m.header(1).record(fixture::kExcludedRecord, {0, 0, 0}).formsExport(emptyExport());
                 },
                 E_UNEXPECTED},
        LoadCase{"variable_name_without_nul",
                 [](MapFileBuilder& m) {
                   // A 16-byte GUID followed by three UTF-16 units of 0x4141 and no terminator.
                   // The name must end inside its record, or the search for its end would run into
                   // the bytes that follow.
                   m.header(1)
                       .record(fixture::kVariableNamesRecord, std::vector<std::uint8_t>(16 + 6, 0x41))
                       .formsExport(emptyExport());
                 },
                 E_UNEXPECTED},
        LoadCase{"variable_entry_cut_in_guid",
                 [](MapFileBuilder& m) {
                   // Ten bytes are less than the 16-byte GUID each entry starts with. Here a cut
                   // entry is an error, whereas a partial entry at the end of a feature record is
                   // dropped.
                   m.header(1)
                       .record(fixture::kVariableNamesRecord, std::vector<std::uint8_t>(10, 0))
                       .formsExport(emptyExport());
                 },
                 E_UNEXPECTED},
        LoadCase{"unknown_export_revision",
                 [](MapFileBuilder& m) { m.header(1).formsExport(exportWithRevision(kOtherRecord)); },
                 QRN_E_FORMS_REVISION},
        LoadCase{"empty_export", [](MapFileBuilder& m) { m.header(1).formsExport({}); }, E_UNEXPECTED}),
    [](const auto& info) { return info.param.name; });

// The features question's check: the answers of a load, refusals of the
// forms' tables, choices and nesting included, and no form model.
TEST(CheckRelease, AnswersAsTheLoadWithoutBuildingTheModel) {
  // The deepest chain of forms that still loads. The cases below take it at exactly this depth and
  // at one more. The chain of 258 would look like a depth of 2 to a count kept in eight bits, so
  // it has to fail as well.
  constexpr auto kNesting = static_cast<std::uint16_t>(ReleaseLimits::FormNesting);
  const struct {
    const char* name;
    std::vector<std::uint8_t> map;
    HRESULT load;
  } cases[] = {
      {"realistic, both features listed", fixture::RealisticRelease().bytes(), S_OK},
      {"no feature records",
       MapFileBuilder()
           .header(2)
           .identity("ID", {0x20, 0x07, 0x08, 0x05})
           .formsExport(fixture::RealisticRelease().formsExport())
           .bytes(),
       S_OK},
      {"an unknown feature",
       MapFileBuilder()
           .header(2)
           .featurePairs({{kUnknownFeature, fixture::kKnownQualifier}})
           .formsExport(emptyExport())
           .bytes(),
       QRN_S_UNKNOWN_FEATURES},
      {"too many choices", fixture::NumericRelease::withChoices(ReleaseLimits::Choices + 1).map(),
       QRN_E_TOO_MANY_CHOICES},
      {"a data table cut short",
       MapFileBuilder()
           .header(2)
           .formsExport([] {
             // Cuts the export before it is wrapped in a record, so the record's size fits its
             // body and the walk succeeds. The failure then comes from reading the form tables.
             std::vector<std::uint8_t> forms = fixture::RealisticRelease().formsExport();
             forms.resize(forms.size() / 2);
             return forms;
           }())
           .bytes(),
       E_UNEXPECTED},
      {"forms chained as deep as the model nests", fixture::chainedFormsMap(kNesting), S_OK},
      {"forms chained one deeper", fixture::chainedFormsMap(kNesting + 1), E_FAIL},
      {"forms chained one deeper by a form that holds nothing", fixture::chainedFormsMap(kNesting + 1, true),
       E_FAIL},
      {"forms chained 258 deep", fixture::chainedFormsMap(258), E_FAIL},
      {"three forms each referring to all three", fixture::formsReferringToAllMap(3), S_OK},
      {"14 forms each referring to all 14", fixture::formsReferringToAllMap(14), E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fixture::TempFile file(c.map);
    // One reader loads and the other checks, so neither can borrow the other's results and the two
    // sets of answers can be compared.
    CVeltoMapReader loaded, checked;
    const HRESULT load = loaded.Load(file.wide().c_str(), u"eng");
    EXPECT_EQ(load, c.load);
    // The count is shared by all readers, so it is read after the Load above, which may raise it,
    // and right before the check, which must not.
    const std::uint64_t modelsBefore = CFormsDatabase::FormModelsBuilt();
    EXPECT_EQ(checked.CheckRelease(file.wide().c_str(), u"eng"), load);
    EXPECT_EQ(CFormsDatabase::FormModelsBuilt(), modelsBefore);
    // Even a check that succeeds leaves the reader unloaded and without a group list. It can
    // answer just the feature questions below.
    EXPECT_FALSE(checked.IsLoaded());
    EXPECT_EQ(checked.GetGroupList(), nullptr);
    // After a refusal the feature questions answer E_FAIL, which LoadFailure covers.
    // QRN_S_UNKNOWN_FEATURES is a success code, so that case goes on to the comparison.
    if (FAILED(load)) continue;
    EXPECT_EQ(checked.HasGuidLists(), loaded.HasGuidLists());
    LONG thermal[2] = {7, 7}, compatible[2] = {7, 7};
    EXPECT_EQ(loaded.HasThermalGuid(&thermal[0]), S_OK);
    EXPECT_EQ(checked.HasThermalGuid(&thermal[1]), S_OK);
    EXPECT_EQ(loaded.HasCompatibilityGuid(&compatible[0]), S_OK);
    EXPECT_EQ(checked.HasCompatibilityGuid(&compatible[1]), S_OK);
    EXPECT_EQ(thermal[1], thermal[0]);
    EXPECT_EQ(compatible[1], compatible[0]);
  }
}

// Load answers E_INVALIDARG for a null path too, unlike the static probes, which answer E_POINTER.
TEST(Load, RefusesEmptyPathOrLanguageAndMissingFiles) {
  CVeltoMapReader reader;
  EXPECT_EQ(reader.Load(u"", u"eng"), E_INVALIDARG);
  EXPECT_EQ(reader.Load(nullptr, u"eng"), E_INVALIDARG);
  EXPECT_EQ(reader.Load(u"x.qrn", u""), E_INVALIDARG);
  EXPECT_EQ(reader.Load(u"/no/such/release.qrn", u"eng"), E_INVALIDARG);
}

// A FIFO, a device, a folder, a file above the map file limit and a missing
// file are all files that cannot be opened: refused before a byte is read, so
// nothing blocks or fills memory.
TEST(Load, PathThatIsNoReadableMapFileCannotBeOpened) {
  // The limit is passed in so that the fixture can make a file above it.
  const fixture::UnreadableFiles unreadable(kMapFileSizeLimit);
  for (const auto& path : unreadable.paths()) {
    SCOPED_TRACE(path.kind);
    VARIANT_BOOL valid = 7;
    EXPECT_EQ(CVeltoMapReader::IsValidMapFile(path.wide.c_str(), &valid), E_INVALIDARG);
    // A file that cannot be opened leaves the result untouched, whereas a file that opens but is
    // no map sets it to 0. Callers must look at the code before the value.
    EXPECT_EQ(valid, 7);
    DWORD version = 7;
    EXPECT_EQ(CVeltoMapReader::GetMapFileVersion(path.wide.c_str(), &version), E_INVALIDARG);
    CVeltoMapReader reader;
    EXPECT_EQ(reader.Load(path.wide.c_str(), u"eng"), E_INVALIDARG);
    EXPECT_EQ(reader.GetGroupList(), nullptr);
  }
}

// The language is "eng" before any load, and the identity text is a null pointer and not an empty
// string, so callers have to test it.
TEST(Load, ConstructedReaderHoldsNothing) {
  CVeltoMapReader reader;
  EXPECT_FALSE(reader.IsLoaded());
  EXPECT_EQ(reader.GetGroupList(), nullptr);
  EXPECT_EQ(reader.GetIdentityText(), nullptr);
  EXPECT_TRUE(reader.GetBiosId().empty());
  EXPECT_EQ(text(reader.GetLanguage()), "eng");
  EXPECT_EQ(reader.HasGuidLists(), 0);
  EXPECT_EQ(reader.GetVariablePackCount(), 0u);
  EXPECT_EQ(reader.GetHideableCount(), 0);
}

// A failed load does not roll back. The identity comes before the zero-size record that stops the
// load, so its id stays readable, and a filled id is no sign that a load succeeded.
TEST(Load, FailureKeepsWhatWasReadBefore) {
  MapFileBuilder map;
  map.header(1).identity("EARLY", {0x20, 0x07, 0x08, 0x05}).record(kOtherRecord, {}, 0);
  const Loaded loaded = loadBytes(map.bytes());
  EXPECT_EQ(loaded.hr, E_UNEXPECTED);
  EXPECT_EQ(text(loaded.reader->GetBiosId()), "EARLY");
}

TEST(Load, IdentityTextsEndAtNulOrTheirWidthAndAreAnsi) {
  MapFileBuilder map;
  const std::string longId(40, 'X');
  // The id field is 32 bytes wide and the text field 12, and a text that fills its field has no
  // terminator. The text is Windows-1252: byte 0x80 becomes the euro sign U+20AC, where Latin-1
  // would give a control character. The kept text ends in a blank, because the twelfth character
  // is the one before "TOO".
  map.header(1)
      .identity(longId, {0x20, 0x07, 0x08, 0x05}, "caf\xE9 \x80 TEXT TOO LONG")
      .formsExport(emptyExport());
  const Loaded loaded = loadBytes(map.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(text(loaded.reader->GetBiosId()), std::string(32, 'X'));
  ASSERT_NE(loaded.reader->GetIdentityText(), nullptr);
  EXPECT_EQ(*loaded.reader->GetIdentityText(), u"caf\u00e9 \u20ac TEXT ");
}

// The unknown feature is kept in the pair list, so HasGuidLists answers 1 and the release counts
// as loaded, with a success code that carries the warning. The compatibility answer stays 0
// because the one listed feature is a different one.
TEST(Load, UnknownFeatureWithKnownQualifierWarns) {
  MapFileBuilder map = minimalMap(emptyExport());
  map.featurePairs({{kUnknownFeature, fixture::kKnownQualifier}});
  const Loaded loaded = loadBytes(map.bytes());
  EXPECT_EQ(loaded.hr, QRN_S_UNKNOWN_FEATURES);
  EXPECT_TRUE(loaded.reader->IsLoaded());
  EXPECT_EQ(loaded.reader->GetFeaturePairList(), std::vector<GUID>{kUnknownFeature});
  EXPECT_EQ(loaded.reader->HasGuidLists(), 1);
  LONG compatibility = 5;
  EXPECT_EQ(loaded.reader->HasCompatibilityGuid(&compatibility), S_OK);
  EXPECT_EQ(compatibility, 0);
}

// The qualifier decides first. A pair with another qualifier is dropped even when its feature is
// known, and an unknown feature in such a pair raises no warning.
TEST(Load, FeaturePairsWithOtherQualifiersAreSkipped) {
  MapFileBuilder map = minimalMap(emptyExport());
  map.featurePairs(
      {{fixture::kCompatibilityFeature, kUnknownQualifier}, {kUnknownFeature, kUnknownQualifier}});
  const Loaded loaded = loadBytes(map.bytes());
  EXPECT_EQ(loaded.hr, S_OK);
  EXPECT_TRUE(loaded.reader->GetFeaturePairList().empty());
  EXPECT_EQ(loaded.reader->HasGuidLists(), 0);
}

// A later feature record replaces the list of the earlier one instead of adding to it, so
// kOtherKnownFeature is gone. An unknown feature in this kind of record is dropped without the
// warning that a feature pair would raise.
TEST(Load, FeaturesKeepOnlyKnownOnesAndTheLaterRecordCounts) {
  MapFileBuilder map = minimalMap(emptyExport());
  map.features({fixture::kOtherKnownFeature});
  map.features({fixture::kFanControlFeature, kUnknownFeature});
  map.raw(std::vector<std::uint8_t>(7, 0));  // a feature record's odd tail is ignored
  const Loaded loaded = loadBytes(map.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(loaded.reader->GetFeatureList(), std::vector<GUID>{fixture::kFanControlFeature});
  LONG thermal = 0;
  EXPECT_EQ(loaded.reader->HasThermalGuid(&thermal), S_OK);
  EXPECT_EQ(thermal, -1);
}

TEST(Load, FeatureRecordCountsWholeEntriesOnly) {
  MapFileBuilder map = minimalMap(emptyExport());
  // 31 bytes hold one whole 16-byte GUID, since 31 / 16 is 1, and the other 15 bytes are ignored.
  // Rounding up would read a second entry past the end of the body.
  std::vector<std::uint8_t> body(16 + 15, 0);
  guidToBytes(fixture::kFanControlFeature, body.data());
  map.record(fixture::kFeaturesRecord, body);
  const Loaded loaded = loadBytes(map.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(loaded.reader->GetFeatureList().size(), 1u);
}

// A loaded release without feature records answers S_OK and 0, and the starting 7 shows that the 0
// was written. A null result is E_POINTER even on a loaded reader.
TEST(Load, WithoutFeatureRecordsNothingIsListed) {
  const Loaded loaded = loadBytes(minimalMap(emptyExport()).bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  LONG compatibility = 7, thermal = 7;
  EXPECT_EQ(loaded.reader->HasGuidLists(), 0);
  EXPECT_EQ(loaded.reader->HasCompatibilityGuid(&compatibility), S_OK);
  EXPECT_EQ(loaded.reader->HasThermalGuid(&thermal), S_OK);
  EXPECT_EQ(compatibility, 0);
  EXPECT_EQ(thermal, 0);
  EXPECT_EQ(loaded.reader->HasCompatibilityGuid(nullptr), E_POINTER);
}

TEST(Load, ExcludedCodesAndVariableNamesOfSeveralRecordsAddUp) {
  MapFileBuilder map = minimalMap(emptyExport());
  // The empty record in the middle adds nothing and does not clear the codes already read, unlike
  // a later feature record, which replaces the list.
  map.excludedQuestions({u"AB", u"CD"}).excludedQuestions({}).excludedQuestions({u"EF"});
  const GUID first = makeGuid("00000001-0000-0000-0000-000000000000");
  const GUID second = makeGuid("00000002-0000-0000-0000-000000000000");
  // The first GUID comes twice with different names, and both entries are kept in file order, as
  // is the entry with an empty name. Code that looks a name up by GUID must expect duplicates.
  map.variableNames({{first, u"Setup"}, {second, u""}}).variableNames({{first, u"Other"}});
  const Loaded loaded = loadBytes(map.bytes());
  ASSERT_EQ(loaded.hr, S_OK);
  EXPECT_EQ(loaded.reader->GetExcludedCodes(), (std::vector<std::u16string>{u"AB", u"CD", u"EF"}));
  const auto& names = loaded.reader->GetVariableNames();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].guid, first);
  EXPECT_EQ(names[0].name, u"Setup");
  EXPECT_EQ(names[1].guid, second);
  EXPECT_EQ(names[1].name, u"");
  EXPECT_EQ(names[2].name, u"Other");
}

TEST(Load, SecondLoadStartsAfresh) {
  MapFileBuilder map = minimalMap(emptyExport());
  map.excludedQuestions({u"AB"}).features({fixture::kFanControlFeature});
  const fixture::TempFile file(map.bytes());
  const fixture::TempFile plain(minimalMap(emptyExport()).bytes());
  CVeltoMapReader reader;
  ASSERT_EQ(reader.Load(file.wide().c_str(), u"eng"), S_OK);
  // Loading the same file again would give two excluded codes if the lists were not cleared first.
  ASSERT_EQ(reader.Load(file.wide().c_str(), u"eng"), S_OK);
  EXPECT_EQ(reader.GetExcludedCodes().size(), 1u);
  // This file has no excluded codes or features, so what the earlier load left behind would show
  // here.
  ASSERT_EQ(reader.Load(plain.wide().c_str(), u"eng"), S_OK);
  EXPECT_TRUE(reader.GetExcludedCodes().empty());
  EXPECT_EQ(reader.HasGuidLists(), 0);
  // A file that cannot be opened also drops the release loaded before it; the reader does not fall
  // back to the old one.
  EXPECT_EQ(reader.Load(u"/no/such/release.qrn", u"eng"), E_INVALIDARG);
  EXPECT_FALSE(reader.IsLoaded());
  EXPECT_EQ(reader.GetGroupList(), nullptr);
}

TEST(Load, RawDumpDoesNothingOutsideALoad) {
  const fixture::TempFile scratch({});
  const auto before = std::filesystem::current_path();
  // The dump's name is relative, so the test moves to the temporary folder to keep a stray file
  // out of the caller's. The check for the file must run before the old folder is restored, and
  // the restore comes before the expectation because the working folder belongs to the whole
  // process.
  std::filesystem::current_path(scratch.path().parent_path());
  CVeltoMapReader reader;
  reader.DumpRawMapFile();
  const bool written = std::filesystem::exists("RawMFdmp.TXT");
  std::filesystem::current_path(before);
  EXPECT_FALSE(written);
}

// Every prefix of a real release that cuts into a record fails cleanly; the
// forms export is the last record, and only its padding may go missing.
TEST(MalformedMapFile, EveryTruncationFailsWithoutACrash) {
  const fixture::MapFileBuilder map = fixture::RealisticRelease().map();
  const std::vector<std::uint8_t>& full = map.bytes();
  const std::size_t last = map.recordOffsets().back();
  // The end of the export without its padding: the record's offset plus its declared size, which
  // counts the head. The size is little-endian at byte 16 and just its two low bytes are read, so
  // bytes 0x34 0x12 give 0x1234. This holds while the export record stays below 65536 bytes.
  const std::size_t end = last + (full[last + 16] | full[last + 17] << 8);
  // One file is rewritten for every prefix instead of making a new one each time.
  const fixture::TempFile file({});
  for (std::size_t size = 0; size < full.size(); ++size) {
    const Loaded loaded = loadBytes(file, {full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)});
    // From the prefix that holds the whole declared record onward the load succeeds, since the
    // missing padding is no part of the record. The group list must exist in exactly the same
    // cases.
    EXPECT_EQ(SUCCEEDED(loaded.hr), size >= end) << "prefix " << size;
    EXPECT_EQ(loaded.reader->GetGroupList() != nullptr, size >= end);
  }
}

TEST(MalformedMapFile, TruncationAtRecordBoundariesLacksTheExport) {
  const fixture::MapFileBuilder map = fixture::RealisticRelease().map();
  // Each cut leaves whole records, so no size is wrong. The export comes last and is missing from
  // every one of these prefixes, which makes the code E_POINTER and not the E_UNEXPECTED of a
  // damaged record.
  for (const std::size_t offset : map.recordOffsets()) {
    const Loaded loaded =
        loadBytes({map.bytes().begin(), map.bytes().begin() + static_cast<std::ptrdiff_t>(offset)});
    EXPECT_EQ(loaded.hr, E_POINTER) << "cut at " << offset;
  }
}

// Any single byte set to 0x00 or 0xFF: the load answers a code or succeeds, never crashes.
TEST(MalformedMapFile, CorruptedBytesNeverCrash) {
  const std::vector<std::uint8_t> full = fixture::RealisticRelease().bytes();
  const fixture::TempFile file({});
  for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    for (std::size_t at = 0; at < full.size(); ++at) {
      // Starts from a whole copy each time, so exactly one byte is changed and a failure message
      // names the one at fault.
      std::vector<std::uint8_t> bytes = full;
      bytes[at] = value;
      const Loaded loaded = loadBytes(file, bytes);
      // Some changes are harmless, such as one in a text, so no fixed code is expected. What must
      // hold is that a success code, warnings included, comes with a group list and a failure
      // comes without one.
      EXPECT_EQ(SUCCEEDED(loaded.hr), loaded.reader->GetGroupList() != nullptr) << "byte " << at;
    }
  }
}

}  // namespace
