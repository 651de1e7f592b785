/*
 * Prepares a workspace, a destination folder and a DOS folder for driving the media sheet, and
 * reads back what was written. A test opens a workspace, makes the sheet, and then works its
 * controls by id, with each prompter answer queued before the click that asks for it.
 * destinationFiles and serverOutput return maps of the same shape, file name to bytes, so the
 * sheet's files can be compared with those the server writes itself.
 */
#include "MediaFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <fstream>

#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/document/QrnDoc.h"
#include "gui/output/media/GenerateFloppyFilesPage.h"
#include "gui/output/media/GenerateFloppyOptionsPage.h"
#include "server/typelib/SubsystemMask.h"

namespace gui_test {

using namespace qrn::gui;

MediaCheck FakeMediaProbe::check(const QString&) {
  ++checked;
  if (checks.empty()) return {};
  const MediaCheck answer = checks.front();
  checks.pop_front();
  return answer;
}

std::optional<MediaSpace> FakeMediaProbe::space(const QString&) { return spaceAnswer; }

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings out a write error still hidden in the buffer, and a file that failed to
  // open fails here too.
  ASSERT_TRUE(out.flush()) << file;
}

std::vector<std::uint8_t> fillBytes(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  // Adding i >> 8 keeps 256-byte blocks from repeating: with seed 0x51 (81), byte 0 is 81, byte 1
  // is 94 and byte 256 is 82, being 3410 modulo 256.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13 + (i >> 8));
  return bytes;
}

void MediaFixture::SetUp() {
  AppFixture::SetUp();
  destination = folder() / "floppy";
  std::filesystem::create_directories(destination);
  dosFolder = folder() / "dos tools";
  dosTool = fillBytes(300000, 0x51);
  writeFile(dosFolder / "QUARNEX.EXE", dosTool);
  setDosLocation(qstr(dosFolder));
}

void MediaFixture::TearDown() {
  // The sheet was built on the application and the media seams, so it goes before the base class
  // tears down.
  sheet.reset();
  AppFixture::TearDown();
}

QString MediaFixture::openWorkspace(Release kind, const std::string& name) {
  EXPECT_TRUE(start());
  const QString map = release(kind, name);
  LONG mask = SUB_SYS_MASK_CMOS | SUB_SYS_MASK_SMBIOS;
  // Only these kinds get the modules part of the mask; a further kind with modules has to be
  // listed here too.
  if (kind == Release::ModulesWithLogo || kind == Release::ModulesPartChain ||
      kind == Release::ModulesMissingPart || kind == Release::ModulesForeignPart)
    mask |= SUB_SYS_MASK_FLEX;
  newFrom(map, mask);
  EXPECT_TRUE(app->fileNew());
  return map;
}

GenerateFloppyPropertySheet& MediaFixture::makeSheet(bool useRealProbe) {
  // The cast gives both arms of the conditional the type MediaProbe&, so it picks a member by
  // reference. A second call destroys the earlier sheet, which ends the life of references to it.
  sheet = std::make_unique<GenerateFloppyPropertySheet>(
      *app, MediaSeams{useRealProbe ? static_cast<MediaProbe&>(realProbe) : probe, formatter});
  sheet->show();
  return *sheet;
}

void MediaFixture::chooseDestination(const std::filesystem::path& target) {
  prompter.expectFolder(qstr(target));
  control<QPushButton>(GenerateFloppyFilesPage::kBrowseId)->click();
}

void MediaFixture::showOptions() { sheet->tabs().setCurrentWidget(&sheet->optionsPage()); }

void MediaFixture::chooseBiosFile(const QString& file, const QString& box) {
  auto* biosFile = control<QCheckBox>(GenerateFloppyOptionsPage::kBiosFileId);
  // A click toggles the box, so it is clicked only when clear; a second call would otherwise
  // untick it.
  if (!biosFile->isChecked()) biosFile->click();
  prompter.expectOpenFile(file);
  if (!box.isEmpty()) prompter.expectBox(box, MB_ICONSTOP);
  control<QPushButton>(GenerateFloppyOptionsPage::kBiosBrowseId)->click();
}

void MediaFixture::pressOk() { control<QPushButton>(1)->click(); }

// A file that cannot be opened reads as empty, the same as one of zero length.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::vector<std::uint8_t>> MediaFixture::destinationFiles() const {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(destination))
    files[entry.path().filename().string()] = bytesOf(entry.path());
  return files;
}

std::map<std::string, std::vector<std::uint8_t>> MediaFixture::serverOutput(const QString& prefix,
                                                                            const QString& biosName,
                                                                            LONG mask, LONG commandMask,
                                                                            bool batch) {
  const std::filesystem::path out = folder() / "server output";
  std::filesystem::create_directories(out);
  const CComPtr<IWorkspace> workspace = app->document()->workspace();
  const CComBSTR dir = toBstr(qstr(out) + u'/'), base = toBstr(prefix), bios = toBstr(biosName);
  EXPECT_EQ(workspace->DumpIniToFloppy(dir, base, mask), S_OK);
  if (batch) {
    EXPECT_EQ(workspace->ModifyAutoexecBatFile(dir), S_OK);
    EXPECT_EQ(workspace->DumpBatchToFloppy(dir, base, bios, mask, commandMask), S_OK);
  }
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    files[entry.path().filename().string()] = bytesOf(entry.path());
  // Removed so that the next call starts with an empty folder and returns only its own files.
  std::filesystem::remove_all(out);
  return files;
}

}  // namespace gui_test
