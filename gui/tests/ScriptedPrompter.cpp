/*
 * Answers the GUI's questions from a queue of announcements and fails the test where the two
 * differ. The expect functions append entries; a box, file or folder question is recorded in
 * asked_ and then takes the front entry through next(), which requires the same kind.
 * Announcements must therefore be made in the order the questions will come, across all kinds.
 * Whatever is left over is reported by verifyAllAsked.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>
#include <utility>

#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"

namespace gui_test {
namespace {

// Only runs out when what the box waits for never comes.
constexpr int kBoxWaitMs = 30000;

}  // namespace

const char* kindName(ScriptedPrompter::Kind kind) {
  switch (kind) {
    case ScriptedPrompter::Kind::MessageBox:
      return "message box";
    case ScriptedPrompter::Kind::OpenFile:
      return "open-file dialog";
    case ScriptedPrompter::Kind::SaveFile:
      return "save-file dialog";
    case ScriptedPrompter::Kind::ChooseFolder:
      return "folder dialog";
  }
  return "?";
}

void ScriptedPrompter::expectBox(const QString& text, unsigned style, int answer, const QString& caption) {
  expected_.push_back({Kind::MessageBox, text, style, caption, answer, {}});
}
void ScriptedPrompter::expectBoxAnsweredWhen(const QString& text, unsigned style, int answer,
                                             std::function<bool()> answerable) {
  expected_.push_back({Kind::MessageBox, text, style, {}, answer, {}, false, std::move(answerable)});
}
void ScriptedPrompter::expectBoxMatching(const QRegularExpression& pattern, unsigned style, int answer) {
  // The pattern's source also fills the text, so that a mismatch or a box that never came can be
  // reported with it.
  expected_.push_back({Kind::MessageBox, pattern.pattern(), style, {}, answer, {}, false, nullptr, pattern});
}
void ScriptedPrompter::expectBoxRaising(const QString& text, unsigned style) {
  expected_.push_back({Kind::MessageBox, text, style, {}, 0, {}, true});
}
void ScriptedPrompter::expectOpenFile(const QString& path) {
  expected_.push_back({Kind::OpenFile, {}, 0, {}, 0, path});
}
void ScriptedPrompter::expectSaveFile(const QString& path) {
  expected_.push_back({Kind::SaveFile, {}, 0, {}, 0, path});
}
void ScriptedPrompter::expectFolder(const QString& path) {
  expected_.push_back({Kind::ChooseFolder, {}, 0, {}, 0, path});
}

std::vector<QString> ScriptedPrompter::boxTexts() const {
  std::vector<QString> texts;
  for (const Asked& question : asked_)
    if (question.kind == Kind::MessageBox) texts.push_back(question.text);
  return texts;
}

void ScriptedPrompter::verifyAllAsked() {
  for (const Expected& left : expected_)
    ADD_FAILURE() << "expected " << kindName(left.kind) << " never came: \"" << left.text.toStdString()
                  << "\"";
  expected_.clear();
}

const ScriptedPrompter::Expected* ScriptedPrompter::next(Kind kind, const QString& what) {
  // Only the front entry counts: with a save-file entry in front, a message box fails the test and
  // the entry stays queued for verifyAllAsked to report.
  if (expected_.empty() || expected_.front().kind != kind) {
    ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << what.toStdString() << "\"";
    return nullptr;
  }
  // Copied out because pop_front destroys the entry; the returned pointer shows this entry only
  // until the next match overwrites current_.
  current_ = expected_.front();
  expected_.pop_front();
  return &current_;
}

int ScriptedPrompter::messageBox(QWidget*, const QString& text, unsigned style, const QString& caption) {
  const QString shownCaption = caption.isEmpty() ? qrn::gui::loadString(qrn::gui::IDS_APP_NAME) : caption;
  // Recorded before matching, so asked() also shows unannounced boxes.
  asked_.push_back({Kind::MessageBox, text, style, shownCaption, {}});
  const Expected* next = this->next(Kind::MessageBox, text);
  if (!next) return qrn::gui::IDCANCEL;
  const Expected expected = *next;  // a box asked while this one waits takes the next entry
  // An empty pattern means the text must be equal; otherwise the anchored pattern must cover the
  // whole text, so a pattern abc does not accept abcd.
  if (expected.pattern.pattern().isEmpty())
    EXPECT_EQ(text.toStdString(), expected.text.toStdString());
  else
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(expected.pattern.pattern()))
                    .match(text)
                    .hasMatch())
        << text.toStdString() << " against " << expected.text.toStdString();
  EXPECT_EQ(style, expected.style) << text.toStdString();
  if (!expected.caption.isEmpty()) {
    EXPECT_EQ(shownCaption.toStdString(), expected.caption.toStdString());
  }
  // Thrown only after the comparisons, so a wrong text or style is still reported.
  if (expected.raises) throw std::runtime_error("scripted failure of a message box");
  // qWaitFor processes events until the condition holds or 30 seconds pass; after a timeout the
  // test has failed, but the box still returns its answer and the GUI goes on.
  if (expected.answerable) {
    EXPECT_TRUE(QTest::qWaitFor(expected.answerable, kBoxWaitMs))
        << "the box was never answerable: \"" << text.toStdString() << "\"";
  }
  return expected.answer;
}

QString ScriptedPrompter::openFile(const qrn::gui::FileDialogRequest& request) {
  asked_.push_back({Kind::OpenFile, request.title, 0, {}, request.initialFolder, request});
  // The title is recorded but not compared; an unannounced dialog gets the empty path, the same as
  // a cancelled one.
  const Expected* expected = next(Kind::OpenFile, request.title);
  return expected ? expected->path : QString();
}

QString ScriptedPrompter::saveFile(const qrn::gui::FileDialogRequest& request) {
  asked_.push_back({Kind::SaveFile, request.title, 0, {}, request.initialFolder, request});
  const Expected* expected = next(Kind::SaveFile, request.title);
  return expected ? expected->path : QString();
}

QString ScriptedPrompter::chooseFolder(QWidget*, const QString& title, const QString& initialFolder) {
  asked_.push_back({Kind::ChooseFolder, title, 0, {}, initialFolder});
  const Expected* expected = next(Kind::ChooseFolder, title);
  return expected ? expected->path : QString();
}

}  // namespace gui_test
