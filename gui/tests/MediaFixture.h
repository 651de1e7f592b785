#pragma once
// The Generate Media tests' fixture: the application with a workspace open,
// a destination folder chosen through the prompter, the product key's
// "DOS Location" naming a folder with "QUARNEX.EXE", and media seams that a
// test can make missing, unformatted or full.

#include <QString>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "gui/output/media/GenerateFloppyPropertySheet.h"
#include "gui/output/media/MediaFormatter.h"
#include "gui/output/media/MediaProbe.h"

namespace gui_test {

// Answers the scripted checks in order, then Ready; a fixed space answer.
class FakeMediaProbe : public qrn::gui::MediaProbe {
 public:
  qrn::gui::MediaCheck check(const QString& folder) override;
  std::optional<qrn::gui::MediaSpace> space(const QString& folder) override;

  std::deque<qrn::gui::MediaCheck> checks;
  std::optional<qrn::gui::MediaSpace> spaceAnswer = qrn::gui::MediaSpace{8u << 20, 16u << 20};
  int checked = 0;
};

class RecordingFormatter : public qrn::gui::MediaFormatter {
 public:
  void offerFormat(QWidget*, const QString& destination) override { offered.push_back(destination); }
  std::vector<QString> offered;
};

class MediaFixture : public AppFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the application with a new workspace of `kind` holding its setup
  // and SMBIOS strings (and its modules for a modules release); answers the map file.
  // The name is short enough that its part files' names (<name>_2.bio) are DOS names.
  QString openWorkspace(Release kind, const std::string& name = "rel");
  // The sheet over the fake probe, or over the real one.
  qrn::gui::GenerateFloppyPropertySheet& makeSheet(bool realProbe = false);
  // Browses the files page to `folder` (the destination by default).
  void chooseDestination(const std::filesystem::path& folder);
  void chooseDestination() { chooseDestination(destination); }
  // Shows the Options tab (its first show initialises it).
  void showOptions();
  // Browses the options page's BIOS field to `file` (ticking "BIOS File" first).
  void chooseBiosFile(const QString& file, const QString& box = {});
  // Presses the sheet's OK.
  void pressOk();

  template <typename T>
  T* control(int id) const {
    return sheet->findChild<T*>(QString::number(id));
  }

  // Files in the destination, by name, with their bytes.
  std::map<std::string, std::vector<std::uint8_t>> destinationFiles() const;

  // The files the server itself writes for the same arguments, in a fresh folder.
  std::map<std::string, std::vector<std::uint8_t>> serverOutput(const QString& prefix,
                                                                const QString& biosName, LONG mask,
                                                                LONG commandMask, bool batch);

  std::filesystem::path destination;
  std::filesystem::path dosFolder;
  std::vector<std::uint8_t> dosTool;
  FakeMediaProbe probe;
  RecordingFormatter formatter;
  qrn::gui::PosixMediaProbe realProbe;
  std::unique_ptr<qrn::gui::GenerateFloppyPropertySheet> sheet;
};

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file);
std::vector<std::uint8_t> fillBytes(std::size_t size, std::uint8_t seed);

}  // namespace gui_test
