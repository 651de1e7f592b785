#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <future>

#include "GuiFixture.h"
#include "gui/app/SingleInstance.h"

namespace gui_test {
namespace {

using qrn::gui::SingleInstance;

class SingleInstanceTest : public GuiFixture {
 protected:
  // Runs `call` on another thread (the way a second process would block on
  // the channel) while this thread serves the channel; answers its result
  // once `guard` has run or dropped what it sent.
  template <typename Call>
  static auto whileServing(const SingleInstance& guard, Call call) {
    auto result = std::async(std::launch::async, call);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return noClientLeft(guard); }, 10000))
        << "the client's channel end is left";
    return result.get();
  }

  static SingleInstance::Start secondCopy(const SingleInstance& guard, const QString& file) {
    return whileServing(guard, [file] { return SingleInstance().start(file); });
  }
};

TEST_F(SingleInstanceTest, FirstCopyRunsAndHoldsTheLockInTheRuntimeFolder) {
  SingleInstance first;
  EXPECT_EQ(first.start({}), SingleInstance::Start::First);
  EXPECT_EQ(first.channelPath(), qstr(runtimeFolder()) + "/QRN_CONFIG_7066BE8D-DCCB-4049-A2AC-1B3E94A441E1");
  EXPECT_TRUE(std::filesystem::exists(first.channelPath().toStdString() + ".lock"));
}

TEST_F(SingleInstanceTest, SecondCopyWithoutFileIsRefusedAndWithAFileHandsItOver) {
  SingleInstance first;
  ASSERT_EQ(first.start({}), SingleInstance::Start::First);
  QSignalSpy opened(&first, &SingleInstance::openRequested);

  EXPECT_EQ(secondCopy(first, {}), SingleInstance::Start::Refused);
  EXPECT_EQ(opened.count(), 0);

  const QString file = qstr(folder() / "my workspace.qrw");
  EXPECT_EQ(secondCopy(first, file), SingleInstance::Start::HandedOver);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toString(), file);
}

TEST_F(SingleInstanceTest, ALockLeftByAnEndedCopyDoesNotStopTheNextOne) {
  {
    SingleInstance ended;
    ASSERT_EQ(ended.start({}), SingleInstance::Start::First);
  }
  SingleInstance next;
  EXPECT_EQ(next.start({}), SingleInstance::Start::First);
}

TEST_F(SingleInstanceTest, CommandsOf520CharactersOrMoreAreDroppedUnanswered) {
  SingleInstance first;
  ASSERT_EQ(first.start({}), SingleInstance::Start::First);
  QSignalSpy opened(&first, &SingleInstance::openRequested);
  const QString channel = first.channelPath();
  const auto commandOfLength = [](qsizetype length) {
    const qsizetype pathLength = length - SingleInstance::openCommand({}).size();
    return SingleInstance::openCommand(QStringLiteral("/") + QString(pathLength - 1, QLatin1Char('w')));
  };
  const struct {
    qsizetype length;
    bool acknowledged;
  } cases[] = {{519, true}, {520, false}, {4000, false}};
  for (const auto& c : cases) {
    opened.clear();
    const QString command = commandOfLength(c.length);
    ASSERT_EQ(command.size(), c.length);
    EXPECT_EQ(whileServing(first, [&] { return SingleInstance::send(channel, command, 2000); }),
              c.acknowledged)
        << c.length;
    EXPECT_EQ(opened.count(), c.acknowledged ? 1 : 0) << c.length;
  }
}

TEST_F(SingleInstanceTest, UnderAModalDialogTheCommandIsAcknowledgedButNotRun) {
  SingleInstance first;
  ASSERT_EQ(first.start({}), SingleInstance::Start::First);
  QSignalSpy opened(&first, &SingleInstance::openRequested);
  QDialog modal;
  modal.setModal(true);
  modal.show();
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
  EXPECT_EQ(secondCopy(first, qstr(folder() / "a.qrw")), SingleInstance::Start::HandedOver);
  EXPECT_EQ(opened.count(), 0);
}

TEST_F(SingleInstanceTest, OnlyOpenCommandsWithAPathCarryAFile) {
  const struct {
    const char* command;
    std::optional<QString> path;
  } cases[] = {
      {"[open(\"/w/a.qrw\")]", QStringLiteral("/w/a.qrw")},
      {"[open(\"/w/quote\"d.qrw\")]", QStringLiteral("/w/quote\"d.qrw")},
      {"[open(\"\")]", std::nullopt},
      {"[print(\"/w/a.qrw\")]", std::nullopt},
      {"[open(\"/w/a.qrw\")", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SingleInstance::pathOfOpenCommand(QString::fromUtf8(c.command)), c.path);
}

}  // namespace
}  // namespace gui_test
