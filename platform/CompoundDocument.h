#pragma once
// One open compound file: its element tree in memory, its mode, and when the
// tree goes to disk. Direct mode writes on the Commit of any of its storages
// and streams, and when the root storage is released; transacted mode writes
// only on the root's Commit, and Revert goes back to the last committed
// content. Objects opened on it stay usable while `valid`.

#include <memory>
#include <string>

#include "platform/CompoundElement.h"
#include "platform/HResult.h"
#include "platform/files/HeldTemporary.h"

class CompoundDocument {
 public:
  // An empty document that will replace (or create) the file at `path`.
  static HRESULT create(std::string path, DWORD mode, std::shared_ptr<CompoundDocument>& out);
  // An empty document kept in the held temporary `file` (the file of no
  // name): written into it in place, and removed with it on the release.
  static HRESULT createHeld(HeldTemporary file, DWORD mode, std::shared_ptr<CompoundDocument>& out);
  // The file at `path`, read whole.
  static HRESULT open(std::string path, DWORD mode, std::shared_ptr<CompoundDocument>& out);

  const std::shared_ptr<CompoundElement>& root() const { return root_; }
  const std::string& path() const { return path_; }
  DWORD mode() const { return mode_; }
  bool writable() const;
  unsigned generation() const { return generation_; }
  bool valid(unsigned generation) const { return !closed_ && generation == generation_; }

  // Called before every change of the tree: transacted mode keeps the
  // committed tree from then on.
  void aboutToChange();
  void markChanged() { changed_ = true; }
  // The root's Commit: writes the file when it changed and answers a failure.
  HRESULT commit();
  // The Commit of a stream or storage inside: direct mode writes the file as
  // the root's Commit does; transacted mode leaves that to the root.
  HRESULT flush();
  // Transacted: back to the last committed tree; objects open on the old one are reverted.
  HRESULT revert();
  // The root storage's last release.
  void close();

 private:
  CompoundDocument(std::string path, DWORD mode);
  bool transacted() const;
  HRESULT writeHeld();
  HRESULT writeReplacement();

  std::string path_;
  HeldTemporary held_;  // a temporary document's file, else not held
  DWORD mode_;
  std::shared_ptr<CompoundElement> root_;
  // Transacted mode only: the tree as last committed, or null while the tree
  // is unchanged since, so that a commit just before the release copies nothing.
  std::shared_ptr<CompoundElement> committed_;
  unsigned generation_ = 0;
  bool changed_ = false;
  bool closed_ = false;
};
