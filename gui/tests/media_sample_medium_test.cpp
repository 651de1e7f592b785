// The bundled sample release through a real Generate Media run: with a DOS
// tool and a flash utility of the least sizes they come in, every file the run
// writes, counted in whole clusters, leaves room for DOS on a 1.44 MB floppy;
// and the medium, booted under DOSBox with recording stand-ins for the tools,
// hands the tool the command lines of its batch file and names files DOS opens.

#include <QCheckBox>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "MediaFixture.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "server/typelib/SubsystemMask.h"
#include "testing/builders/DosRecorder.h"
#include "testing/builders/SampleRelease.h"

namespace gui_test {
namespace {

using namespace qrn::gui;
using Options = GenerateFloppyOptionsPage;

// A 1.44 MB FAT12 floppy: 2,847 data clusters of one 512-byte sector.
constexpr std::uint64_t kFloppyDataBytes = 1457664;
constexpr std::uint64_t kClusterBytes = 512;
// What the DOS system files take on a boot floppy.
constexpr std::uint64_t kDosSystemBytes = 150000;
constexpr std::size_t kDosToolBytes = 300000;
constexpr std::size_t kFlashUtilityBytes = 200000;
// A guard against a DOS session that never ends; each boot ends by itself.
constexpr int kDosBootGuardMs = 120000;

std::uint64_t inClusters(std::uint64_t bytes) {
  return (bytes + kClusterBytes - 1) / kClusterBytes * kClusterBytes;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

std::vector<std::string> crlfLines(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string text(bytes.begin(), bytes.end()), line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// One run of the DOS tool as its stand-in recorded it.
struct ToolRun {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> checks;  // "opened" or "missing" for -bio= and -ini=
};

std::vector<ToolRun> recordedRuns(const std::filesystem::path& medium) {
  std::vector<ToolRun> runs;
  for (const std::string& line : crlfLines(bytesOf(medium / fixture::kDosRecordFile))) {
    const auto colon = line.find(':'), bar = line.rfind('|');
    if (colon == std::string::npos || bar == std::string::npos || bar < colon) {
      ADD_FAILURE() << "not a record: " << line;
      continue;
    }
    runs.push_back(
        {line.substr(0, colon), words(line.substr(colon + 1, bar - colon - 1)), words(line.substr(bar + 1))});
  }
  return runs;
}

class SampleMediumTest : public MediaFixture {
 protected:
  // The sample release beside `utility` as "ombrel2.exe", `tool` as the DOS
  // tool, and a Generate Media run of every component with the sample's
  // image, the utility and both commands (the longest batch file).
  void makeMedium(const std::vector<std::uint8_t>& tool, const std::vector<std::uint8_t>& utility) {
    fixture::writeSampleRelease(releaseFolder());
    dosTool = tool;
    writeFile(dosFolder / "QUARNEX.EXE", dosTool);
    writeFile(releaseFolder() / "ombrel2.exe", utility);
    ASSERT_TRUE(start());
    newFrom(qstr(releaseFolder() / (sampleName() + ".qrn")), SUB_SYS_MASK_OFFERED);
    ASSERT_TRUE(app->fileNew());
    makeSheet(true);
    chooseDestination();
    showOptions();
    control<QCheckBox>(Options::kCopyUtilityId)->click();
    chooseBiosFile(qstr(releaseFolder() / (sampleName() + ".bio")));
    control<QCheckBox>(Options::kLoggingId)->click();
    control<QCheckBox>(Options::kReportId)->click();
    prompter.expectBox(loadString(IDS_FILES_COPIED), MB_ICONINFORMATION);
    pressOk();
    ASSERT_EQ(sheet->outcome(), MediaGeneration::Outcome::Succeeded);
  }

  static std::string sampleName() { return fixture::kSampleReleaseName; }
  std::filesystem::path releaseFolder() const { return folder() / "sample"; }
  std::string imageName() const { return sheet->optionsPage().biosFileName().toStdString(); }

  // Starts a DOS machine with the destination as its floppy A: and runs its
  // autoexec.bat, as a boot from it does; the session ends when the batch
  // does or when a program restarts the machine. Answers DOSBox's exit code.
  int bootMedium() {
    const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    if (dosbox.isEmpty()) {
      ADD_FAILURE() << "dosbox is missing: install Debian's dosbox (scripts/deps.txt)";
      return -1;
    }
    const std::filesystem::path config = folder() / "dosbox.conf";
    std::ofstream(config) << "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                          << "[autoexec]\nmount a \"" << destination.string() << "\" -t floppy\na:\n"
                          << "call autoexec.bat\nexit\n";
    std::filesystem::create_directories(folder() / "dosbox-home");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("HOME"), qstr(folder() / "dosbox-home"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(dosbox, {QStringLiteral("-conf"), qstr(config)});
    if (!process.waitForFinished(kDosBootGuardMs)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the DOS session did not end: " << process.readAll().toStdString();
      return -1;
    }
    dosOutput = process.readAll().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  // The tool's command lines in qrn.bat, in their order.
  std::vector<std::vector<std::string>> batchCommandLines() const {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : crlfLines(bytesOf(destination / "qrn.bat"))) {
      std::vector<std::string> parts = words(line);
      if (!parts.empty() && parts.front() == "quarnex") lines.emplace_back(parts.begin() + 1, parts.end());
    }
    return lines;
  }

  // Whether the destination holds a file of this DOS name (DOS matches names without regard to case).
  bool onMedium(const std::string& dosName) const {
    return std::ranges::any_of(destinationFiles(), [&](const auto& file) {
      return QString::fromStdString(file.first)
                 .compare(QString::fromStdString(dosName), Qt::CaseInsensitive) == 0;
    });
  }
  std::string listing() const {
    std::string names;
    for (const auto& [file, bytes] : destinationFiles()) names += file + ' ';
    return names;
  }

  std::string dosOutput;
};

TEST_F(SampleMediumTest, WithTheLeastToolsItLeavesRoomForDosOnAFloppy) {
  const auto tool = fillBytes(kDosToolBytes, 0x51), utility = fillBytes(kFlashUtilityBytes, 0x0F);
  makeMedium(tool, utility);
  ASSERT_FALSE(HasFatalFailure());

  const auto files = destinationFiles();
  ASSERT_TRUE(files.contains(imageName())) << imageName();
  EXPECT_EQ(files.at(imageName()), bytesOf(releaseFolder() / (sampleName() + ".bio")));
  EXPECT_EQ(files.at("quarnex.exe"), tool);
  EXPECT_EQ(files.at("ombrel2.exe"), utility);
  for (const char* written : {"qUarnex.ini", "qrn.bat", "autoexec.bat"})
    EXPECT_TRUE(files.contains(written)) << written;
  EXPECT_EQ(files.size(), 6u);

  std::uint64_t used = 0;
  std::ostringstream listing;
  for (const auto& [file, bytes] : files) {
    used += inClusters(bytes.size());
    listing << file << ' ' << bytes.size() << '\n';
  }
  EXPECT_LE(used + kDosSystemBytes, kFloppyDataBytes) << listing.str();
}

TEST_F(SampleMediumTest, BootedTwiceUnderDosItFlashesAndInstallsThenReports) {
  makeMedium(fixture::recordingDosProgram("QUARNEX"), fixture::recordingDosProgram("OMBREL2"));
  ASSERT_FALSE(HasFatalFailure());
  const auto batch = batchCommandLines();
  ASSERT_EQ(batch.size(), 3u);
  ASSERT_GE(batch[0].size(), 2u);
  // The image's name as the flash line gives it to DOS.
  EXPECT_EQ(batch[0][0], "flash");
  EXPECT_EQ(batch[0][1], "-bio=" + imageName());

  // The installation restarts the machine; the next boot reports.
  ASSERT_EQ(bootMedium(), 0) << dosOutput;
  std::vector<ToolRun> runs = recordedRuns(destination);
  ASSERT_EQ(runs.size(), 2u) << dosOutput;
  EXPECT_EQ(runs[0].program, "QUARNEX");
  EXPECT_EQ(runs[0].arguments, batch[0]);
  EXPECT_EQ(runs[0].checks, std::vector<std::string>{"opened"}) << "DOS could not open the flash image";
  EXPECT_EQ(runs[1].program, "QUARNEX");
  EXPECT_EQ(runs[1].arguments, batch[1]);
  EXPECT_EQ(runs[1].checks, std::vector<std::string>{"opened"}) << "DOS could not open the INI file";
  // DOS cuts the batch file's "TempInstall.txt" and "TempReport.txt" to eight characters.
  EXPECT_TRUE(onMedium("TEMPINST.TXT")) << listing();
  EXPECT_TRUE(onMedium("TEMPREPO.TXT")) << listing();

  ASSERT_EQ(bootMedium(), 0) << dosOutput;
  runs = recordedRuns(destination);
  ASSERT_EQ(runs.size(), 3u) << dosOutput;
  EXPECT_EQ(runs[2].program, "QUARNEX");
  EXPECT_EQ(runs[2].arguments, batch[2]);
  EXPECT_TRUE(runs[2].checks.empty());
  for (const char* temporary : {"TEMPINST.TXT", "TEMPREPO.TXT", "TEMP.TXT"})
    EXPECT_FALSE(onMedium(temporary)) << temporary << " in " << listing();
}

}  // namespace
}  // namespace gui_test
