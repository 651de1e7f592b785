/*
 * Tests the names of a flash image and its parts with isDosFileName and words the refusal. The
 * image's own name comes first, then the chain's names in their listed order, and the first
 * failure ends the search.
 */
#include "gui/output/media/MediumNames.h"

#include <filesystem>

#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"
#include "platform/DosFileName.h"
#include "platform/TextCodec.h"
#include "platform/files/NativePath.h"

namespace qrn::gui {

BiosFileUtil partChainOf(const QString& image) {
  BiosFileUtil chain;
  chain.ReadPartChain(std::filesystem::path(nativePath(std::string_view(image.toStdString()))));
  return chain;
}

QString partNameText(const std::string& stored) { return QString::fromStdU16String(ansiToUtf16(stored)); }

std::optional<QString> firstRefusedImageFile(const QString& imagePath, const QString& mediumName,
                                             const BiosFileUtil* chain) {
  if (!isDosFileName(mediumName.toStdU16String())) return imagePath;
  if (!chain) return std::nullopt;
  for (const std::string& stored : chain->partNames()) {
    // The stored name is decoded before the test, and the decoded text is also what the caller
    // gets back.
    const QString name = partNameText(stored);
    if (!isDosFileName(name.toStdU16String())) return name;
  }
  return std::nullopt;
}

QString refusedImageFileText(const QString& file) {
  return formatText(loadString(IDS_BIOS_NOT_DOS_NAME), {file});
}

}  // namespace qrn::gui
