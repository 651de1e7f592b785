#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "GuiFixture.h"
#include "gui/common/HelpLauncher.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/QtPrompter.h"
#include "gui/frame/CommandIds.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

using SeamsTest = GuiFixture;

TEST_F(SeamsTest, HelpPagesLieInShareBesideTheProgramsParentFolder) {
  // The launcher is given the folder of the program itself; the page path swaps that last folder
  // for share, so /opt/qrnse/bin leads to /opt/qrnse/share/qrnse/help.
  const QtHelpLauncher installed(QStringLiteral("/opt/qrnse/bin"), prompter);
  EXPECT_EQ(installed.pageOf(2), QStringLiteral("/opt/qrnse/share/qrnse/help/context-2.html"));
  // The build tree mirrors the installed layout: every topic context has its page.
  const QtHelpLauncher built(QStringLiteral(QRN_PROGRAM_FOLDER), prompter);
  for (int context : {1, 2, 3, 5, 6})
    EXPECT_TRUE(std::filesystem::exists(built.pageOf(context).toStdString()))
        << built.pageOf(context).toStdString();
}

// xdg-open as found on PATH: missing, failing, or showing the page (writing its argument to a file).
struct ViewerCase {
  const char* name;
  const char* script;  // nullptr: no xdg-open on PATH
  bool shown;
};

// Replaces PATH by a folder that holds at most the fake xdg-open, so a viewer installed on the
// machine cannot take part in the test.
class HelpViewerTest : public GuiFixture, public ::testing::WithParamInterface<ViewerCase> {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    savedPath_ = qgetenv("PATH");
    const std::filesystem::path bin = folder() / "bin";
    std::filesystem::create_directories(bin);
    // With a null script the folder stays empty, which makes the search for xdg-open fail.
    if (const char* script = GetParam().script) {
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << script << "\n";
      // A file written through ofstream has no execute permission, so it must be added. The stream
      // above is a temporary, closed at the end of its statement, so the script is complete before
      // it can be run.
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    // The scripts still run with this PATH: the interpreter is named as /bin/sh, and echo and exit
    // are built into the shell.
    qputenv("PATH", bin.string().c_str());
  }
  void TearDown() override {
    // The environment belongs to the whole process, so later tests would inherit the changed PATH
    // if it were not put back.
    qputenv("PATH", savedPath_);
    GuiFixture::TearDown();
  }

 private:
  QByteArray savedPath_;
};

TEST_P(HelpViewerTest, APageThatCannotBeShownIsNamedInABox) {
  const std::filesystem::path argumentFile = folder() / "shown.txt";
  // The viewer is a child process and inherits this variable, so it must be set before showTopic.
  // The succeeding script writes its first argument to the file named here.
  qputenv("QRN_TEST_SHOWN", argumentFile.string().c_str());
  QtHelpLauncher launcher(QStringLiteral("/opt/qrnse/bin"), prompter);
  const QString page = QStringLiteral("/opt/qrnse/share/qrnse/help/context-2.html");
  // Scripted before showTopic, because a viewer that cannot be started may be reported while that
  // call is still running.
  if (!GetParam().shown)
    prompter.expectBox(
        QStringLiteral("Unable to show the help page\n%1\n\nOpen it in a web browser.").arg(page),
        MB_ICONERROR);
  launcher.showTopic(HELP_CONTEXT_SETUP);
  // Once the launcher has handled the viewer's end, any box it called for has been asked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.viewerRunning(); }, 30000));
  EXPECT_EQ(prompter.asked().size(), GetParam().shown ? 0u : 1u);
  if (GetParam().shown) {
    // The viewer has ended by now, so its line is complete. It must be the page's path, passed as
    // one argument.
    std::ifstream shown(argumentFile);
    std::string argument;
    std::getline(shown, argument);
    EXPECT_EQ(argument, page.toStdString());
  }
  qunsetenv("QRN_TEST_SHOWN");
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, HelpViewerTest,
    ::testing::Values(ViewerCase{"Missing", nullptr, false}, ViewerCase{"ExitsWith3", "exit 3", false},
                      ViewerCase{"ShowsThePage", "echo \"$1\" > \"$QRN_TEST_SHOWN\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers the real box from a timer: checks what it shows, then presses `press`.
struct BoxAnswer {
  // The caller sets the button to press; the other fields are filled from the box while it is open
  // and checked after it has closed.
  explicit BoxAnswer(QMessageBox::StandardButton pressed) : press(pressed) {}
  QMessageBox::StandardButton press;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  QList<QMessageBox::StandardButton> buttons;
};

// Must be called before the box is opened, since that call blocks. The zero timer fires in the
// box's own event loop, when the box is the active modal widget. The lambda keeps a reference, so
// `seen` must outlive the box.
void answerNextBox(BoxAnswer& seen) {
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* button : box->buttons()) seen.buttons.append(box->standardButton(button));
    // The order of buttons in a box depends on the platform's style. Sorting by enum value gives a
    // fixed order: Ok, Yes, No, Cancel.
    std::sort(seen.buttons.begin(), seen.buttons.end());
    // Clicking ends the modal loop; without it messageBox would not return.
    box->button(seen.press)->click();
  });
}

TEST_F(SeamsTest, QtPrompterShowsTheStyleAndAnswersThePressedButton) {
  using B = QMessageBox;
  // The buttons are listed in ascending enum value, to match the sorted list that answerNextBox
  // collects. The same style appears with No and with Cancel, which shows that the answer follows
  // the button and not the style.
  const struct {
    unsigned style;
    QMessageBox::StandardButton press;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon;
    int answer;
  } cases[] = {
      {MB_ICONERROR, B::Ok, {B::Ok}, B::Critical, IDOK},
      {MB_ICONEXCLAMATION, B::Ok, {B::Ok}, B::Warning, IDOK},
      {MB_ICONINFORMATION, B::Ok, {B::Ok}, B::Information, IDOK},
      {MB_OK, B::Ok, {B::Ok}, B::NoIcon, IDOK},
      {MB_YESNOCANCEL | MB_ICONQUESTION, B::No, {B::Yes, B::No, B::Cancel}, B::Question, IDNO},
      {MB_YESNOCANCEL | MB_ICONQUESTION, B::Cancel, {B::Yes, B::No, B::Cancel}, B::Question, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, B::Yes, {B::Yes, B::No}, B::Question, IDYES},
      {MB_OKCANCEL, B::Cancel, {B::Ok, B::Cancel}, B::NoIcon, IDCANCEL},
  };
  // Hides the fixture's scripted prompter of the same name, so that real boxes are shown here.
  QtPrompter prompter;
  for (const auto& c : cases) {
    BoxAnswer seen(c.press);
    answerNextBox(seen);
    EXPECT_EQ(prompter.messageBox(nullptr, QStringLiteral("Failed to open workspace"), c.style), c.answer)
        << c.style;
    EXPECT_EQ(seen.icon, c.icon) << c.style;
    EXPECT_EQ(seen.buttons, c.buttons) << c.style;
    EXPECT_EQ(seen.title, QString::fromUtf16(u"Tavix\u00ae Quarnel Selvane"));
    EXPECT_EQ(seen.text, QStringLiteral("Failed to open workspace"));
  }
  // A title given as the last argument replaces the application name, which the calls above got by
  // leaving it out.
  BoxAnswer seen(QMessageBox::Ok);
  answerNextBox(seen);
  prompter.messageBox(nullptr, QStringLiteral("File exists"), MB_OK, QStringLiteral("Confirm File Replace"));
  EXPECT_EQ(seen.title, QStringLiteral("Confirm File Replace"));
}

TEST_F(SeamsTest, QtPrompterShowsItsTextAsItIs) {
  // A file name that reads as markup and a value with an entity.
  const QString text = QStringLiteral("Save changes to <i>a&lt;b & c.qrw?");
  QtPrompter prompter;
  // Starts as a value other than the expected one, so the check below cannot pass if the timer
  // never reads the label.
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // This is the object name Qt gives the label that holds a message box's text.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    format = label->textFormat();
    shown = label->text();
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(prompter.messageBox(nullptr, text, MB_YESNO), IDYES);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, text);
}

// EXPECT_NONFATAL_FAILURE accepts exactly one failure. An answer other than IDCANCEL would add a
// second one here, so the caller checks both the complaint and the answer.
void askUnexpectedBox() {
  ScriptedPrompter script;
  EXPECT_EQ(script.messageBox(nullptr, QStringLiteral("Failed to open workspace"), MB_ICONERROR), IDCANCEL);
}

void askDifferentBox() {
  ScriptedPrompter script;
  script.expectBox(QStringLiteral("Failed to save workspace"), MB_ICONERROR);
  script.messageBox(nullptr, QStringLiteral("Failed to open workspace"), MB_ICONERROR);
}

// The file dialog is scripted but not requested, so the failure has to come from verifyAllAsked.
void leaveDialogUnasked() {
  ScriptedPrompter script;
  script.expectOpenFile(QStringLiteral("/w/a.qrw"));
  script.verifyAllAsked();
}

void runUnexpectedDialog() {
  QDialog dialog;
  ScriptedDialogRunner runner;
  EXPECT_EQ(runner.run(dialog), QDialog::Rejected);
}

TEST_F(SeamsTest, ScriptedPrompterFailsOnAnUnexpectedOrDifferentBox) {
  EXPECT_NONFATAL_FAILURE(askUnexpectedBox(), "unexpected message box");
  EXPECT_NONFATAL_FAILURE(askDifferentBox(), "Failed to save workspace");
  EXPECT_NONFATAL_FAILURE(leaveDialogUnasked(), "never came");
  ScriptedPrompter script;
  // Text, style and answer are scripted together. The later call must repeat text and style, and
  // gets IDNO back.
  script.expectBox(QStringLiteral("Save changes to Untitled1?"), MB_YESNOCANCEL | MB_ICONQUESTION, IDNO);
  script.expectSaveFile(QStringLiteral("/w/b.qrw"));
  EXPECT_EQ(script.messageBox(nullptr, QStringLiteral("Save changes to Untitled1?"),
                              MB_YESNOCANCEL | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(script.saveFile({}), QStringLiteral("/w/b.qrw"));
  // The file dialog was asked as well, but boxTexts lists message boxes and leaves it out.
  EXPECT_EQ(script.boxTexts(), std::vector<QString>{QStringLiteral("Save changes to Untitled1?")});
}

TEST_F(SeamsTest, ScriptedDialogRunnerRunsTheScriptOfTheExpectedClass) {
  EXPECT_NONFATAL_FAILURE(runUnexpectedDialog(), "unexpected dialog: QDialog");
  QDialog dialog;
  ScriptedDialogRunner runner;
  bool wasShown = false;
  runner.expectDialog(QStringLiteral("QDialog"), [&wasShown](QDialog& shown) {
    // Read inside the script, this proves that the runner shows the dialog before it calls the
    // script. The script's return value becomes the result of run.
    wasShown = shown.isVisible();
    shown.accept();
    return shown.result();
  });
  EXPECT_EQ(runner.run(dialog), QDialog::Accepted);
  EXPECT_TRUE(wasShown);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace gui_test
