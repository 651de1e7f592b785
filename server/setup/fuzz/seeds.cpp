// Seeds of the setup configuration's fuzz target: configurations built from
// builder-made releases and saved, as a workspace file holds them.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "platform/StreamIo.h"
#include "server/common/ListWalk.h"
#include "server/release/ReleaseLimits.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/Config.h"
#include "server/setup/tests/StoredChoiceCount.h"
#include "testing/TempFile.h"
#include "testing/builders/FuzzSeeds.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/NumericRelease.h"
#include "testing/builders/OneGroupRelease.h"
#include "testing/builders/RealisticRelease.h"
#include "testing/builders/RepeatedTableRelease.h"

namespace {

void check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw std::runtime_error(std::string(what) + " failed");
}

std::vector<BYTE> savedConfig(const std::vector<std::uint8_t>* mapFile) {
  CComPtr<ICmos> cmos;
  check(CConfig::CreateInstance(&cmos), "creating a configuration");
  auto* config = static_cast<CConfig*>(cmos.p);
  CVeltoMapReader reader;
  if (mapFile) {
    const fixture::TempFile file(*mapFile);
    check(reader.Load(file.wide().c_str(), u"eng"), "loading the release");
    check(config->BuildFromMap(&reader), "building the tree");
  }
  CComPtr<IStream> stream;
  check(CreateStreamOnHGlobal(nullptr, TRUE, &stream), "creating a stream");
  check(config->Save(stream, TRUE), "saving the configuration");
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  check(stream->Seek(zero, STREAM_SEEK_END, &end), "seeking");
  check(stream->Seek(zero, STREAM_SEEK_SET, nullptr), "seeking");
  std::vector<BYTE> bytes(static_cast<std::size_t>(end.QuadPart));
  if (!bytes.empty())
    check(readExact(stream, bytes.data(), static_cast<ULONG>(bytes.size())), "reading back");
  return bytes;
}

// Configurations of a real release's size (the large release's 2,000
// questions), and of cut-down copies of releases that once cost seconds: one
// data table many times over, and many questions over one variable.
void largeConfigSeeds(fixture::FuzzSeeds& seeds) {
  const std::vector<std::uint8_t> large = fixture::largeReleaseMap();
  seeds.add("config_load_fuzz", "large.bin", savedConfig(&large));
  const std::vector<std::uint8_t> repeated = fixture::repeatedTableMap(500);
  seeds.add("config_load_fuzz", "repeated_tables.bin", savedConfig(&repeated));
  fixture::OneGroupRelease manyQuestions;
  manyQuestions.questions = 4000;
  manyQuestions.choices = {u"Disabled", u"Enabled"};
  const std::vector<std::uint8_t> many = manyQuestions.map();
  seeds.add("config_load_fuzz", "many_questions.bin", savedConfig(&many));
}

// The setup tree of a release, built as a workspace builds it.
CComPtr<ICmos> builtConfig(const std::vector<std::uint8_t>& mapFile) {
  CComPtr<ICmos> cmos;
  check(CConfig::CreateInstance(&cmos), "creating a configuration");
  CVeltoMapReader reader;
  const fixture::TempFile file(mapFile);
  check(reader.Load(file.wide().c_str(), u"eng"), "loading the release");
  check(static_cast<CConfig*>(cmos.p)->BuildFromMap(&reader), "building the tree");
  return cmos;
}

// The choice list of the first setting of the first group that has one.
CComPtr<IChoiceList> firstChoiceList(IGroupNode* group) {
  CComPtr<IChoiceList> found;
  CComPtr<ISettingList> settings;
  if (SUCCEEDED(group->get_SettingList(&settings)) && settings)
    walkList<ISettingNode>(settings.p, [&](ISettingNode* setting) {
      setting->get_ChoiceList(&found);
      return S_FALSE;
    });
  CComPtr<IGroupList> children;
  if (!found && SUCCEEDED(group->get_ChildList(&children)) && children)
    walkList<IGroupNode>(children.p, [&](IGroupNode* child) {
      found = firstChoiceList(child);
      return found ? S_FALSE : S_OK;
    });
  return found;
}

// Stored choice lists of numeric questions: one of 4,096 choices as saved, and
// one of four that declares more choices than any release makes.
void choiceSeeds(fixture::FuzzSeeds& seeds) {
  const std::vector<std::uint8_t> wide = fixture::NumericRelease{1, 4095}.map();
  seeds.add("config_load_fuzz", "numeric_4096_choices.bin", savedConfig(&wide));
  const std::vector<std::uint8_t> narrow = fixture::NumericRelease{1, 3}.map();
  CComPtr<ICmos> cmos = builtConfig(narrow);
  CComPtr<IGroupNode> root;
  check(cmos->get_DataTree(&root), "reading the tree");
  CComPtr<IChoiceList> choices = firstChoiceList(root);
  if (!choices) throw std::runtime_error("the numeric release has no setting");
  const std::vector<std::uint8_t> declared = setup_test::withDeclaredChoiceCount(
      record_streams::savedRecordOf(cmos), choices, static_cast<ULONG>(ReleaseLimits::Choices + 1));
  if (declared.empty()) throw std::runtime_error("the choice list's record was not found");
  seeds.add("config_load_fuzz", "too_many_declared_choices.bin", declared);
}

}  // namespace

int main(int argc, char** argv) {
  return fixture::runFuzzSeeds(argc, argv, [](fixture::FuzzSeeds& seeds) {
    fixture::RealisticRelease release;
    const std::vector<std::uint8_t> realistic = release.bytes();
    seeds.add("config_load_fuzz", "realistic.bin", savedConfig(&realistic));
    release.withVariableNames = false;
    const std::vector<std::uint8_t> unnamed = release.bytes();
    seeds.add("config_load_fuzz", "without_variable_names.bin", savedConfig(&unnamed));
    seeds.add("config_load_fuzz", "never_built.bin", savedConfig(nullptr));
    largeConfigSeeds(seeds);
    choiceSeeds(seeds);
  });
}
