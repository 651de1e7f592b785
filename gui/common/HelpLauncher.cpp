#include "gui/common/HelpLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace qrn::gui {

QtHelpLauncher::QtHelpLauncher(const QString& programFolder) : helpFolder_(helpFolderOf(programFolder)) {}

QString QtHelpLauncher::helpFolderOf(const QString& programFolder) {
  return QDir::cleanPath(programFolder + QStringLiteral("/../share/qrnse/help"));
}

QString QtHelpLauncher::pageOf(int context) const {
  return helpFolder_ + QStringLiteral("/context-%1.html").arg(context);
}

void QtHelpLauncher::showTopic(int context) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(pageOf(context)));
}

}  // namespace qrn::gui
