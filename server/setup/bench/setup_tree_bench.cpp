// The setup tree of a large release: 2,000 questions, 200 of them numeric
// with 256 values each, in forms nested four deep. Measures the build from
// the map file, saving the tree, and loading it back, with the process's
// peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/Global.h"
#include "server/release/VeltoMapReader.h"
#include "server/release/tests/ReleaseTestSupport.h"
#include "server/setup/Config.h"
#include "testing/builders/IfrBuilder.h"
#include "testing/builders/StringTokens.h"
#include "testing/builders/TempFile.h"

namespace {

constexpr GUID kStore = makeGuid("A04A27F4-DF00-4D42-B552-39511302113D");
constexpr int kTopGroups = 10;
constexpr int kDepth = 4;
constexpr int kQuestions = 2000;
constexpr int kNumericEvery = 10;  // every tenth question is numeric 0..255
constexpr std::size_t kVariableSize = 4096;

std::u16string numbered(const char16_t* prefix, int n) {
  std::u16string text(prefix);
  for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

// Forms 1..40: each top form refers to a chain of three nested forms; the
// questions are spread evenly over all forty.
std::vector<std::uint8_t> largeRelease() {
  fixture::StringTokens strings;
  fixture::IfrBuilder forms;
  const std::uint16_t disabled = strings.token(u"Disabled");
  const std::uint16_t enabled = strings.token(u"Enabled");
  const std::uint16_t automatic = strings.token(u"Auto");
  forms.formSet(kStore, strings.token(u"Setup"));
  constexpr int kForms = kTopGroups * kDepth;
  constexpr int kPerForm = kQuestions / kForms;
  int question = 0;
  for (int f = 0; f < kForms; ++f) {
    const auto formId = static_cast<std::uint16_t>(f + 1);
    forms.form(formId, strings.token(numbered(u"Group ", f)));
    if (f % kDepth != kDepth - 1) forms.reference(static_cast<std::uint16_t>(formId + 1), strings.token(numbered(u"Group ", f + 1)));
    for (int q = 0; q < kPerForm; ++q, ++question) {
      const auto id = static_cast<std::uint16_t>(question);
      const std::uint16_t prompt = strings.token(numbered(u"Question ", question));
      if (question % kNumericEvery == 0) {
        forms.numeric(id, 1, prompt, 0, 0, 0, 255, 1, 128);
      } else {
        forms.oneOf(id, 1, prompt).option(disabled, 0, 1).option(enabled, 1).option(automatic, 2).endOneOf();
      }
    }
    forms.endForm();
  }
  forms.endFormSet();
  fixture::DataTableSpec table = release_test::table(kStore, forms.pack(), strings.packs());
  table.variables = {fixture::variable(kStore, u"Setup", 1, kVariableSize)};
  return release_test::minimalMap(fixture::FormsExportBuilder().table(table).bytes()).bytes();
}

const std::vector<std::uint8_t>& releaseBytes() {
  static const std::vector<std::uint8_t> bytes = largeRelease();
  return bytes;
}

CComPtr<ICmos> buildConfig(const fixture::TempFile& file) {
  CVeltoMapReader reader;
  CComPtr<ICmos> config;
  if (FAILED(reader.Load(file.wide().c_str(), u"eng")) || FAILED(CConfig::CreateInstance(&config)) ||
      FAILED(static_cast<CConfig*>(config.p)->BuildFromMap(&reader)))
    return {};
  return config;
}

CComPtr<IStream> savedConfig(ICmos* config) {
  CComPtr<IStream> stream;
  CComPtr<IPersistStreamInit> persist;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(config->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist))) ||
      FAILED(persist->Save(stream, TRUE)))
    return {};
  return stream;
}

void reportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildFromMap(benchmark::State& state) {
  const fixture::TempFile file(releaseBytes());
  for (auto _ : state) {
    CComPtr<ICmos> config = buildConfig(file);
    if (!config) state.SkipWithError("the large release did not build");
    benchmark::DoNotOptimize(config.p);
  }
  reportPeakMemory(state);
}

void BM_Save(benchmark::State& state) {
  const fixture::TempFile file(releaseBytes());
  CComPtr<ICmos> config = buildConfig(file);
  if (!config) state.SkipWithError("the large release did not build");
  std::size_t bytes = 0;
  for (auto _ : state) {
    CComPtr<IStream> stream = config ? savedConfig(config) : CComPtr<IStream>();
    if (!stream) state.SkipWithError("save failed");
    ULARGE_INTEGER end{};
    if (stream) stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end);
    bytes = static_cast<std::size_t>(end.QuadPart);
  }
  state.counters["record_KiB"] = static_cast<double>(bytes) / 1024.0;
  reportPeakMemory(state);
}

void BM_Load(benchmark::State& state) {
  const fixture::TempFile file(releaseBytes());
  CComPtr<ICmos> config = buildConfig(file);
  CComPtr<IStream> stream = config ? savedConfig(config) : CComPtr<IStream>();
  if (!stream) state.SkipWithError("the large release did not build or save");
  for (auto _ : state) {
    if (!stream) break;
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    CComPtr<ICmos> loaded;
    CComPtr<IPersistStreamInit> persist;
    CConfig::CreateInstance(&loaded);
    loaded->QueryInterface(uuidof<IPersistStreamInit>(), reinterpret_cast<void**>(&persist));
    if (FAILED(persist->Load(stream))) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.p);
  }
  reportPeakMemory(state);
}

}  // namespace

BENCHMARK(BM_BuildFromMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
