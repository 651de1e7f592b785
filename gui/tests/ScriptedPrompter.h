#pragma once
// The prompter of the GUI tests: each box, file or folder dialog must have
// been announced with the answer to give; anything else fails the test.

#include <QRegularExpression>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "gui/common/Prompter.h"

namespace gui_test {

class ScriptedPrompter : public qrn::gui::Prompter {
 public:
  enum class Kind { MessageBox, OpenFile, SaveFile, ChooseFolder };

  // What the GUI asked, in order (text is the box text or the dialog title).
  struct Asked {
    Kind kind;
    QString text;
    unsigned style = 0;
    QString caption;
    QString initialFolder;
    // The whole request of a file dialog.
    qrn::gui::FileDialogRequest file = {};
  };

  // The next box must show exactly this text with this style; it answers `answer`.
  void expectBox(const QString& text, unsigned style, int answer = 1, const QString& caption = {});
  // The same, answered only once `answerable` holds, the event loop running meanwhile as under a
  // user's box; a box left waiting a long while fails the test.
  void expectBoxAnsweredWhen(const QString& text, unsigned style, int answer,
                             std::function<bool()> answerable);
  // The next box's whole text must match `pattern` (a name the program made up, say); it answers `answer`.
  void expectBoxMatching(const QRegularExpression& pattern, unsigned style, int answer = 1);
  // The next box must show this text with this style; asking it throws, as a
  // failing call inside the GUI's error handling would.
  void expectBoxRaising(const QString& text, unsigned style);
  // The next file or folder dialog of that kind answers `path` (empty: cancelled).
  void expectOpenFile(const QString& path);
  void expectSaveFile(const QString& path);
  void expectFolder(const QString& path);

  const std::vector<Asked>& asked() const { return asked_; }
  // The box texts asked, in order.
  std::vector<QString> boxTexts() const;
  // Fails the test for every announced question that was not asked.
  void verifyAllAsked();

  int messageBox(QWidget* owner, const QString& text, unsigned style, const QString& caption = {}) override;
  QString openFile(const qrn::gui::FileDialogRequest& request) override;
  QString saveFile(const qrn::gui::FileDialogRequest& request) override;
  QString chooseFolder(QWidget* owner, const QString& title, const QString& initialFolder) override;

 private:
  struct Expected {
    Kind kind;
    QString text;
    unsigned style = 0;
    QString caption;
    int answer = 0;
    QString path;
    bool raises = false;
    std::function<bool()> answerable = nullptr;
    QRegularExpression pattern = {};  // matched instead of `text` when valid and not empty
  };
  const Expected* next(Kind kind, const QString& what);

  std::deque<Expected> expected_;
  Expected current_;
  std::vector<Asked> asked_;
};

const char* kindName(ScriptedPrompter::Kind kind);

}  // namespace gui_test
