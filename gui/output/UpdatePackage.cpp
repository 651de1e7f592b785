#include "gui/output/UpdatePackage.h"

#include <QFile>
#include <span>
#include <string>
#include <vector>

#include "PellarTemplateData.h"
#include "platform/LastError.h"
#include "platform/PeResourceUpdater.h"
#include "platform/ResourceUpdate.h"
#include "platform/files/FileFailure.h"
#include "platform/files/NativePath.h"
#include "platform/files/PosixFile.h"

namespace qrn::gui {
namespace {

constexpr int kTemplateResource = 255;
constexpr int kImageResource = 125;
constexpr char16_t kRawFile[] = u"RAW_FILE";

// The program's own module resources; the build embeds the template.
std::span<const unsigned char> ownResource(const QString& type, int name) {
  if (type == QString::fromUtf16(kRawFile) && name == kTemplateResource) return pellarTemplateBytes();
  return {};
}

}  // namespace

bool writeResourceToFile(const QString& type, int name, const QString& path) {
  const std::span<const unsigned char> bytes = ownResource(type, name);
  if (bytes.empty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const qint64 size = static_cast<qint64>(bytes.size());
  const bool written = file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
  return file.flush() && written;
}

ResourceAdded addFileAsResource(const QString& source, const QString& executable, int name) {
  std::vector<BYTE> bytes;
  int error = 0;
  if (!readWholeFile(source.toStdString(), bytes, error)) return ResourceAdded::Refused;
  const std::u16string target = executable.toStdU16String();
  HANDLE update = BeginUpdateResourceW(target.c_str(), FALSE);
  if (!update) return ResourceAdded::Refused;
  if (!UpdateResourceW(update, kRawFile, MAKEINTRESOURCEW(static_cast<WORD>(name)), 0, bytes.data(),
                       static_cast<DWORD>(bytes.size()))) {
    EndUpdateResourceW(update, TRUE);
    return ResourceAdded::Refused;
  }
  if (EndUpdateResourceW(update, FALSE)) return ResourceAdded::Yes;
  const DWORD written = GetLastError();
  return written == ERROR_DISK_FULL || written == ERROR_WRITE_FAULT ? ResourceAdded::WriteFailed
                                                                    : ResourceAdded::Refused;
}

bool packageTemplateAvailable() {
  return !ownResource(QString::fromUtf16(kRawFile), kTemplateResource).empty();
}

bool writeTemplateToFile(const QString& path) {
  return writeResourceToFile(QString::fromUtf16(kRawFile), kTemplateResource, path);
}

ResourceAdded addImageToPackage(const QString& image, const QString& package) {
  return addFileAsResource(image, package, kImageResource);
}

bool buildPackage(std::span<const BYTE> image, std::vector<BYTE>& package) {
  const std::span<const unsigned char> program = ownResource(QString::fromUtf16(kRawFile), kTemplateResource);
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
  const std::string file = nativePath(std::string_view(target.toStdString()));
  // As the server's outputs: a read-only file or folder is refused even to a privileged user.
  error = fileWriteRefusal(file);
  if (error == 0 && replaceFile(file, package, error)) return PackageWritten::Yes;
  noteFileFailure(file, error);
  return PackageWritten::WriteFailed;
}

}  // namespace qrn::gui
