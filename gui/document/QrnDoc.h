#pragma once
// The document: the one workspace that the server holds. It creates, opens,
// saves and closes it through IServer, picks each failure's message by the
// HRESULT raised, and mirrors the workspace's RequiresSave into its modified
// flag. The file itself is only ever read and written by the server.

#include <QObject>
#include <QString>
#include <optional>

#include "platform/ComPtr.h"
#include "server/typelib/QrnSEServer.h"

namespace qrn::gui {

class BaseWrapper;
class AppContext;
class WorkspaceHistory;

class QrnDoc : public QObject {
  Q_OBJECT

 public:
  // The hints of updateAllViews: 0 every view shows the selection again,
  // 1 the tree is built again, 2 the right view takes the focus, 3 the tree does.
  enum Hint { SelectionChanged = 0, RebuildTree = 1, FocusRightView = 2, FocusTree = 3 };

  // `title` is the framework's default title ("Untitled<n>"); `history` takes
  // the files opened and saved and the release a workspace was created from.
  QrnDoc(AppContext& app, WorkspaceHistory& history, QString title);
  ~QrnDoc() override;

  CComPtr<IWorkspace> workspace() const { return workspace_; }
  const QString& title() const { return title_; }
  const QString& pathName() const { return pathName_; }
  bool isModified() const { return modified_; }
  void setModified(bool modified);
  // The flag rises to RequiresSave when the document is not yet modified.
  void updateModifiedFromWorkspace();

  // A new workspace of the release with the components of `mask`, as the create dialog chose them.
  bool createWorkspace(const QString& releaseFile, LONG mask);
  bool onOpenDocument(const QString& path);
  bool onSaveDocument(const QString& path);
  // Closes the workspace through the server; false when that failed (148).
  bool onCloseDocument();
  // The cell edit open in the document's window ends and is stored; false when
  // its value was refused (the editor stays open on it), so the caller stops.
  bool commitPendingEdit();
  // "Save changes to %1?" after the open edit is stored: false when the user
  // cancelled, the save failed or the edit's value was refused.
  bool saveModified();
  // Save: a document without a file yet asks for a name first.
  bool fileSave();
  bool fileSaveAs();

  // The path the document now stands for; `addToRecent` as the framework does after open and save as.
  void setPathName(const QString& path, bool addToRecent);

  // The tree's selection (the tree owns the wrapper); the right view follows it.
  void selectItem(BaseWrapper* item);
  BaseWrapper* selectedItem() const { return selectedItem_; }

  void updateAllViews(int hint);

 signals:
  void viewsUpdated(int hint);
  void titleChanged(const QString& title);

 private:
  // A file by device and inode: what a path names at one moment.
  struct FileIdentity {
    unsigned long long device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  static std::optional<FileIdentity> identityAt(const QString& path);

  bool doSave(const QString& proposedPath);
  QString proposedSaveName() const;

  AppContext& app_;
  WorkspaceHistory& history_;
  QString title_;
  QString pathName_;
  QString releaseFile_;
  bool modified_ = false;
  CComPtr<IWorkspace> workspace_;
  BaseWrapper* selectedItem_ = nullptr;
  // What the path held when the last save failed, before its box gave others time to put a file there.
  std::optional<FileIdentity> failedSaveLeft_;
};

}  // namespace qrn::gui
