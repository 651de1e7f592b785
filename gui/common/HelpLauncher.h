#pragma once
// Help requests go through one launcher: the GUI asks for a topic context
// (1 general, 2 setup settings, 3 SMBIOS, 5 modules, 6 feedback).

#include <QString>

namespace qrn::gui {

class HelpLauncher {
 public:
  virtual ~HelpLauncher() = default;
  virtual void showTopic(int context) = 0;
};

// Our HTML pages, one per topic context, in share/qrnse/help/ beside the
// parent of the program's folder (<prefix>/bin/QRNSEGUI, <prefix>/share/...).
class QtHelpLauncher : public HelpLauncher {
 public:
  explicit QtHelpLauncher(const QString& programFolder);
  void showTopic(int context) override;

  static QString helpFolderOf(const QString& programFolder);
  // The page of a topic context ("context-<n>.html" in the help folder).
  QString pageOf(int context) const;

 private:
  QString helpFolder_;
};

}  // namespace qrn::gui
