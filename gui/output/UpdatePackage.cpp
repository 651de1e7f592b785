#include "gui/output/UpdatePackage.h"

#include <span>
#include <string>
#include <vector>

#include "PellarTemplateData.h"
#include "platform/PeResourceUpdater.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace qrn::gui {
namespace {

constexpr int kImageResource = 125;
constexpr char16_t kRawFile[] = u"RAW_FILE";

}  // namespace

// The program's own resource "RAW_FILE" 255 is the template the build embeds.
bool packageTemplateAvailable() { return !pellarTemplateBytes().empty(); }

bool buildPackage(std::span<const BYTE> image, std::vector<BYTE>& package) {
  const std::span<const unsigned char> program = pellarTemplateBytes();
  CPeResourceUpdater resources;
  if (program.empty() || resources.Load(program) != PeUpdateError::None) return false;
  const std::vector<BYTE> data(image.begin(), image.end());
  resources.Update(PeResourceKey::ofName(kRawFile), PeResourceKey::ofId(kImageResource), 0, &data);
  return resources.Write(package) == PeUpdateError::None;
}

PackageWritten writeUpdatePackage(const QString& image, const QString& target) {
  std::vector<BYTE> imageBytes, package;
  int error = 0;
  if (!readWholeFile(nativePath(std::string_view(image.toStdString())), imageBytes, error) ||
      !buildPackage(imageBytes, package))
    return PackageWritten::Refused;
  // As the server's outputs: a read-only file or folder is refused even to a privileged user.
  return replaceFile(nativePath(std::string_view(target.toStdString())), package, error)
             ? PackageWritten::Yes
             : PackageWritten::WriteFailed;
}

}  // namespace qrn::gui
