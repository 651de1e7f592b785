#pragma once
// Help requests go through one launcher: the GUI asks for a topic context
// (1 general, 2 setup settings, 3 SMBIOS, 5 modules, 6 feedback).

#include <QObject>
#include <QString>

namespace qrn::gui {

class Prompter;

class HelpLauncher {
 public:
  virtual ~HelpLauncher() = default;
  virtual void showTopic(int context) = 0;
};

// Our HTML pages, one per topic context, in share/qrnse/help/ beside the
// parent of the program's folder (<prefix>/bin/QRNSEGUI, <prefix>/share/...),
// shown by xdg-open without waiting for it. When it cannot be started or ends
// in failure (no viewer for HTML pages), a box names the page.
class QtHelpLauncher : public HelpLauncher {
 public:
  QtHelpLauncher(const QString& programFolder, Prompter& prompter);
  ~QtHelpLauncher() override;
  void showTopic(int context) override;

  // Whether a viewer started here has not ended, or its end is not handled yet.
  bool viewerRunning() const;

  static QString helpFolderOf(const QString& programFolder);
  // The page of a topic context ("context-<n>.html" in the help folder).
  QString pageOf(int context) const;

 private:
  void reportNotShown(const QString& page);

  QString helpFolder_;
  Prompter& prompter_;
  QObject viewers_;  // the xdg-open processes still running
};

}  // namespace qrn::gui
