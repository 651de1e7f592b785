// Seeds of the setup configuration's fuzz target: configurations built from
// builder-made releases and saved, as a workspace file holds them.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "platform/StreamIo.h"
#include "server/release/VeltoMapReader.h"
#include "server/setup/Config.h"
#include "testing/builders/FuzzSeeds.h"
#include "testing/builders/LargeRelease.h"
#include "testing/builders/OneGroupRelease.h"
#include "testing/builders/RealisticRelease.h"
#include "testing/builders/RepeatedTableRelease.h"
#include "testing/builders/TempFile.h"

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
  if (!bytes.empty()) check(readExact(stream, bytes.data(), static_cast<ULONG>(bytes.size())), "reading back");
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
  });
}
