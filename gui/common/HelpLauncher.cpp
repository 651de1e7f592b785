/*
 * Shows a help topic by starting xdg-open on the topic's page without waiting for it. Each viewer
 * process is a child of one shared object, which is how running viewers are found and how they are
 * ended on destruction. A viewer that cannot start, crashes or exits with a non-zero code leads to
 * one message box.
 */
#include "gui/common/HelpLauncher.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "gui/common/TextFormat.h"

namespace qrn::gui {

QtHelpLauncher::QtHelpLauncher(const QString& programFolder, Prompter& prompter)
    : helpFolder_(helpFolderOf(programFolder)), prompter_(prompter) {}

QtHelpLauncher::~QtHelpLauncher() {
  // The program is ending: nobody is left to tell about a viewer still starting.
  for (QProcess* viewer : viewers_.findChildren<QProcess*>()) {
    // Disconnected first, because killing the viewer would otherwise signal its end and raise the
    // message box.
    viewer->disconnect();
    viewer->kill();
    viewer->waitForFinished(1000);
  }
}

bool QtHelpLauncher::viewerRunning() const { return !viewers_.findChildren<QProcess*>().isEmpty(); }

// The help folder sits beside the program's own: "/opt/x/bin" gives "/opt/x/share/qrnse/help".
QString QtHelpLauncher::helpFolderOf(const QString& programFolder) {
  return QDir::cleanPath(programFolder + QStringLiteral("/../share/qrnse/help"));
}

QString QtHelpLauncher::pageOf(int context) const {
  return helpFolder_ + QStringLiteral("/context-%1.html").arg(context);
}

void QtHelpLauncher::showTopic(int context) {
  const QString page = pageOf(context);
  auto* viewer = new QProcess(&viewers_);
  viewer->setProgram(QStringLiteral("xdg-open"));
  viewer->setArguments({page});
  viewer->setStandardInputFile(QProcess::nullDevice());
  viewer->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(viewer, &QProcess::errorOccurred, viewer,
                   [this, viewer, page](QProcess::ProcessError error) {
                     // A crash emits both this signal and finished, so handling it here too would
                     // show the box twice; a failed start never emits finished.
                     if (error != QProcess::FailedToStart) return;  // any other end is reported by finished
                     // Deletion is deferred because the viewer is still emitting the signal being
                     // handled.
                     viewer->deleteLater();
                     reportNotShown(page);
                   });
  QObject::connect(viewer, &QProcess::finished, viewer,
                   [this, viewer, page](int exitCode, QProcess::ExitStatus status) {
                     viewer->deleteLater();
                     if (status != QProcess::NormalExit || exitCode != 0) reportNotShown(page);
                   });
  viewer->start();
}

void QtHelpLauncher::reportNotShown(const QString& page) {
  prompter_.messageBox(QApplication::activeWindow(),
                       formatText(loadString(IDS_HELP_NOT_SHOWN), {QDir::toNativeSeparators(page)}),
                       MB_ICONERROR);
}

}  // namespace qrn::gui
