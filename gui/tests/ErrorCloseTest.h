#pragma once
// What every close of the program after an error does with a changed
// workspace, as a user's close does: after the error's own message it asks to
// save; No closes without saving, Yes saves and closes, Cancel keeps the
// program open with the change. A test opens a saved workspace, changes an
// SMBIOS string the file does not hold, brings on its error through the real
// dialogs, and checks what the answer left in the program and in the file.

#include <optional>
#include <ostream>
#include <string>

#include "AppHarness.h"
#include "ModelValues.h"
#include "ServerDecorator.h"
#include "gui/common/ComHelpers.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/document/QrnDoc.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {

struct SaveAnswer {
  const char* name;
  int answer;
  const char* key;  // what gives the answer in the real box (xdotool's name)
  bool closes;
  bool saves;
};
inline void PrintTo(const SaveAnswer& a, std::ostream* out) { *out << a.name; }

inline constexpr SaveAnswer kSaveAnswers[] = {
    {"No", qrn::gui::IDNO, "n", true, false},
    {"Yes", qrn::gui::IDYES, "y", true, true},
    {"Cancel", qrn::gui::IDCANCEL, "Escape", false, false},
};
inline std::string saveAnswerName(const ::testing::TestParamInfo<SaveAnswer>& info) {
  return info.param.name;
}

template <class Fixture>
class ErrorCloseTest : public Fixture, public ::testing::WithParamInterface<SaveAnswer> {
 protected:
  // Starts the application on a saved workspace (through a decorated server when
  // faults are given) and changes one SMBIOS string as its pane does.
  void openChanged(Release kind, LONG mask, const std::optional<ServerFaults>& faults = {}) {
    path_ = this->savedWorkspace("changed", kind, mask);
    ASSERT_TRUE(this->start());
    if (faults) this->app->useServer(decorateServer(this->app->server(), *faults));
    ASSERT_TRUE(this->app->openDocumentFile(path_));
    const CComPtr<ISmbiosNode> node = smbiosNode(this->app->document()->workspace(), kChangedString);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->put_Value(qrn::gui::toBstr(kChange)), S_OK);
    this->app->updateModifiedFromWorkspace();
    ASSERT_TRUE(this->app->document()->isModified());
  }

  // The error's message, then the save question with this case's answer.
  void expectMessageThenQuestion(const QString& message, unsigned style) {
    this->prompter.expectBox(message, style);
    this->prompter.expectBox(kSaveQuestion, qrn::gui::MB_YESNOCANCEL | qrn::gui::MB_ICONEXCLAMATION,
                             this->GetParam().answer);
  }

  // Once the event loop has run: the program open with the change, or closed
  // with the workspace let go; then the file holds the change only after Yes.
  void expectAnswerHonoured() {
    this->settle();
    this->prompter.verifyAllAsked();
    const SaveAnswer& answer = this->GetParam();
    EXPECT_EQ(this->app->mainWindow()->isVisible(), !answer.closes);
    if (answer.closes) {
      EXPECT_EQ(this->app->document(), nullptr) << "the workspace is closed as a user's close closes it";
    } else {
      ASSERT_NE(this->app->document(), nullptr);
      EXPECT_TRUE(this->app->document()->isModified());
      EXPECT_EQ(smbiosValue(this->app->document()->workspace(), kChangedString), kChange);
    }
    this->finish();
    EXPECT_EQ(smbiosValue(ReopenedWorkspace(path_).workspace(), kChangedString) == kChange, answer.saves);
  }

  // The saved workspace that openChanged opened.
  const QString& workspacePath() const { return path_; }

  const QString kSaveQuestion = QStringLiteral("Save changes to changed.qrw?");
  const QString kChangedString = QStringLiteral("Chassis Asset Tag");
  const QString kChange = QStringLiteral("LOST-1");

 private:
  QString path_;
};

}  // namespace gui_test
