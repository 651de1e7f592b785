#include "imaging/qt/ImageFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace {

QString ToQt(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQt(const QString& text) { return text.toStdU16String(); }

}  // namespace

bool CImageFileDialog::IsAvailable() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void CImageFileDialog::InstallAsDefault() {
  static CImageFileDialog dialog;
  IImageFileChooser::SetDefault(&dialog);
}

std::u16string CImageFileDialog::QtFilter(const CImageCodecManagerMode& entry) {
  std::u16string name = entry.m_codecName;
  if (!entry.m_modeName.empty()) name += u" (" + entry.m_modeName + u")";
  std::u16string patterns = entry.m_pattern;
  for (char16_t& c : patterns)
    if (c == u';') c = u' ';
  // Qt reads the patterns from the last parentheses of the entry.
  if (name.find(u'(') != std::u16string::npos && name.find(patterns) != std::u16string::npos) return name;
  return name + u" (" + patterns + u")";
}

bool CImageFileDialog::Choose(const ImageFileRequest& request, std::u16string& path, int& filterIndex) {
  if (!IsAvailable() || !request.entries) return false;
  QFileDialog dialog(nullptr);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & 0x2));
  QStringList filters;
  for (const auto& entry : *request.entries) filters << ToQt(QtFilter(entry));
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(ToQt(request.defaultExtension));
  if (!request.initialFolder.empty()) dialog.setDirectory(ToQt(request.initialFolder));
  if (!request.fileName.empty()) dialog.selectFile(ToQt(request.fileName));
  const auto* entries = request.entries;
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters, entries](const QString& chosen) {
        const auto index = filters.indexOf(chosen);
        if (index >= 0)
          dialog.setDefaultSuffix(ToQt((*entries)[static_cast<std::size_t>(index)].m_defaultExtension));
      });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = FromQt(dialog.selectedFiles().front());
  filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}
