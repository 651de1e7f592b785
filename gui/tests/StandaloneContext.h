#pragma once
// A context for a window, pane or dialog made without the application: the
// fixture's seams, settings of its own, the server it is given and a document
// when the test sets one; no main window and no workspace window. It counts
// what would have reached the application's status bar, close and history.

#include <QString>
#include <QStringList>
#include <utility>

#include "gui/common/AppContext.h"

namespace gui_test {

class StandaloneContext : public qrn::gui::AppContext, public qrn::gui::WorkspaceHistory {
 public:
  StandaloneContext(qrn::gui::AppServices services, CComPtr<IServer> server)
      : services_(services), server_(std::move(server)) {}

  qrn::gui::AppServices services() const override { return services_; }
  CComPtr<IServer> server() const override { return server_; }
  QString serverRefusal() const override { return {}; }
  qrn::gui::ProfileSettings& settings() override { return settings_; }
  QWidget* dialogOwner() const override { return nullptr; }
  qrn::gui::QrnDoc* document() const override { return document_; }
  qrn::gui::OpenEdits* openEdits() const override { return nullptr; }
  void help(int context) override { helpContexts.push_back(context); }
  void setStatusMessage(const QString& text) override { statusMessages.push_back(text); }
  void clearStatusPane() override { ++statusPaneClears; }
  bool setStatusPane(const QString&, const QColor&) override { return false; }
  void requestCommandStateUpdate() override {}
  void updateModifiedFromWorkspace() override { ++modifiedUpdates; }
  void postClose() override { ++closes; }
  void closeAfterError(QWidget*) override { ++closesAfterError; }

  void addRecentFile(const QString& path) override { recentFiles.push_back(path); }
  void setLastMapFile(const QString& file) override { lastMapFile = file; }

  void setDocument(qrn::gui::QrnDoc* document) { document_ = document; }

  QList<int> helpContexts;
  QStringList statusMessages;
  int statusPaneClears = 0;
  int modifiedUpdates = 0;
  int closes = 0;
  int closesAfterError = 0;
  QStringList recentFiles;
  QString lastMapFile;

 private:
  qrn::gui::AppServices services_;
  CComPtr<IServer> server_;
  qrn::gui::ProfileSettings settings_;
  qrn::gui::QrnDoc* document_ = nullptr;
};

}  // namespace gui_test
