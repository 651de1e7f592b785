#include <pwd.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDialog>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/Crc32.h"
#include "testing/ChildProcess.h"
#include "testing/OtherUser.h"
#include "testing/ScopedVariable.h"

namespace gui_test {
namespace {

namespace fs = std::filesystem;
using qrn::gui::MB_ICONERROR;
using qrn::gui::SingleInstance;

using fixture::ScopedVariable;

// A second local user who, before the running copy starts, has made the
// folders given (0700, his) and at each channel path holds the lock
// "<path>.lock" and listens on the socket. Once stopped, it takes what came
// (the connections wait in the socket's queue) and tells whether any byte did.
class ListenerOfAnotherUser {
 public:
  ListenerOfAnotherUser(std::vector<fs::path> folders, std::vector<QString> channels) {
    if (::pipe(ready_) != 0 || ::pipe(stop_) != 0) return;
    exit_ = std::async(std::launch::async, [this, folders, channels] {
      const int code = fixture::asOtherUser([&] { return listen(folders, channels); });
      (void)!::write(ready_[1], "x", 1);  // a listener that ended without starting
      return code;
    });
    char ready = 0;
    started_ = ::read(ready_[0], &ready, 1) == 1 && ready == 'r';
  }
  ~ListenerOfAnotherUser() { stop(); }
  ListenerOfAnotherUser(const ListenerOfAnotherUser&) = delete;
  ListenerOfAnotherUser& operator=(const ListenerOfAnotherUser&) = delete;

  // Whether the other user holds every lock and listens on every channel.
  bool started() const { return started_; }
  // Ends the listener: 0 when it received nothing, 1 when it received bytes, else how it failed.
  int stop() {
    if (!exit_.valid()) return -1;
    ::close(stop_[1]);
    const int code = exit_.get();
    for (int fd : {ready_[0], ready_[1], stop_[0]}) ::close(fd);
    return code;
  }

 private:
  // The other user's side, in its own process.
  int listen(const std::vector<fs::path>& folders, const std::vector<QString>& channels) {
    ::close(stop_[1]);  // the end whose closing in the test's process says stop
    for (const fs::path& folder : folders)
      if (::mkdir(folder.c_str(), 0700) != 0) return 10;
    std::vector<std::unique_ptr<QLockFile>> locks;
    std::vector<int> listeners;
    for (const QString& channel : channels) {
      locks.push_back(std::make_unique<QLockFile>(channel + QStringLiteral(".lock")));
      if (!locks.back()->tryLock(0)) return 11;
      const QByteArray path = channel.toLocal8Bit();
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return 12;
      std::memcpy(address.sun_path, path.constData(), path.size());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(fd, 8) != 0)
        return 13;
      ::chmod(path.constData(), 0777);
      listeners.push_back(fd);
    }
    if (::write(ready_[1], "r", 1) != 1) return 14;
    char byte = 0;
    while (::read(stop_[0], &byte, 1) > 0) {
    }
    bool received = false;
    for (int listener : listeners) {
      for (int connection; (connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
        char bytes[256];
        while (::read(connection, bytes, sizeof bytes) > 0) received = true;
        ::close(connection);
      }
    }
    return received ? 1 : 0;
  }

  int ready_[2] = {-1, -1};
  int stop_[2] = {-1, -1};
  bool started_ = false;
  std::future<int> exit_;
};

const QString kInstanceName = QStringLiteral("QRN_CONFIG_7066BE8D-DCCB-4049-A2AC-1B3E94A441E1");

// The channel of a copy on `host` in `folder` (the lock is its path and
// ".lock"): the host as the CRC-32 of its name.
QString channelIn(const fs::path& folder, const QString& host = QSysInfo::machineHostName()) {
  const std::uint32_t crc = crc32(host.toStdString());
  return QString::fromStdString(folder.string()) + QLatin1Char('/') + kInstanceName + QLatin1Char('-') +
         QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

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
  EXPECT_EQ(first.channelPath(), channelIn(runtimeFolder()));
  EXPECT_EQ(first.lockPath(), channelIn(runtimeFolder()) + ".lock");
  EXPECT_TRUE(std::filesystem::exists(first.lockPath().toStdString()));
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

// A home shared between hosts: a copy on another host left its lock, under
// the names a copy there may have used, which this host cannot judge stale.
// It stops no copy here.
TEST_F(SingleInstanceTest, ALockOfACopyOnAnotherHostDoesNotStopThisOne) {
  const QString otherHost = QStringLiteral("another-host");
  ASSERT_NE(QSysInfo::machineHostName(), otherHost);
  // A lock file's content: its holder's process (a running one), program and host.
  const std::string held = std::to_string(::getpid()) + "\nQRNSEGUI\n" + otherHost.toStdString() + "\n";
  for (const QString& lock : {channelIn(runtimeFolder(), otherHost) + ".lock",
                              qstr(runtimeFolder() / kInstanceName.toStdString()) + ".lock"})
    std::ofstream(lock.toStdString()) << held;
  SingleInstance here;
  EXPECT_EQ(here.start({}), SingleInstance::Start::First);
  EXPECT_EQ(here.lockPath(), channelIn(runtimeFolder()) + ".lock");
}

// A host name may be as long as the system allows: the channel a second
// copy hands its file over through is still made.
TEST_F(SingleInstanceTest, OnAHostOfTheLongestNameTheChannelIsMade) {
  const int outcome = fixture::inChildProcess([] {
    const std::string longest(64, 'h');
    if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(longest.data(), longest.size()) != 0) return 10;
    SingleInstance first;
    if (first.start({}) != SingleInstance::Start::First) return 11;
    QLocalSocket second;
    second.connectToServer(first.channelPath());
    return second.waitForConnected(5000) ? 0 : 12;
  });
  EXPECT_EQ(outcome, 0) << "10: no host name of its own; 12: no channel";
}

TEST_F(SingleInstanceTest, ARefusedSecondCopysBoxNamesTheLockFile) {
  SingleInstance first;
  ASSERT_EQ(first.start({}), SingleInstance::Start::First);
  SingleInstance second;
  prompter.expectBox(qrn::gui::loadString(qrn::gui::IDS_ONE_INSTANCE) +
                         "\n\nHeld by the running copy: " + channelIn(runtimeFolder()) + ".lock",
                     MB_ICONERROR);
  EXPECT_EQ(startOrEnd(second, {}, prompter), 1);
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

// The application holds it until its boxes and dialogs have closed.
TEST_F(SingleInstanceTest, UnderAModalDialogTheCommandIsAcknowledgedAndPassedOn) {
  SingleInstance first;
  ASSERT_EQ(first.start({}), SingleInstance::Start::First);
  QSignalSpy opened(&first, &SingleInstance::openRequested);
  QDialog modal;
  modal.setModal(true);
  modal.show();
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
  EXPECT_EQ(secondCopy(first, qstr(folder() / "a.qrw")), SingleInstance::Start::HandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 10000));
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsOnlyAFolderOfTheUsersOwnWithMode0700) {
  const fs::path cache = folder() / "cache";
  const fs::path fallback = cache / "qrnse-runtime";
  const fs::path own = folder() / "own-0755";
  const fs::path others = folder() / "others-0700";
  const fs::path sticky = folder() / "shared-1777";
  const fs::path link = folder() / "link-to-own-0700";
  fs::create_directories(own);
  ::chmod(own.c_str(), 0755);
  fs::create_directories(others);
  ::chmod(others.c_str(), 0700);
  ASSERT_EQ(::chown(others.c_str(), fixture::kOtherUserId, fixture::kOtherGroupId), 0);
  fs::create_directories(sticky);
  ::chmod(sticky.c_str(), 01777);
  fs::create_directory_symlink(runtimeFolder(), link);
  const ScopedVariable cacheHome("XDG_CACHE_HOME", cache.string());
  const struct {
    const char* label;
    std::optional<std::string> runtime;
    fs::path used;
  } cases[] = {
      {"own, 0700", runtimeFolder().string(), runtimeFolder()},
      {"unset", std::nullopt, fallback},
      {"empty", "", fallback},
      {"own, 0755", own.string(), fallback},
      {"another user's, 0700", others.string(), fallback},
      {"sticky, everyone's", sticky.string(), fallback},
      {"a link to an own 0700 folder", link.string(), fallback},
      {"relative", "runtime", fallback},
  };
  for (const auto& c : cases) {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    SingleInstance guard;
    EXPECT_EQ(guard.channelPath(), channelIn(c.used)) << c.label;
    EXPECT_EQ(guard.start({}), SingleInstance::Start::First) << c.label;
    EXPECT_TRUE(fs::exists(channelIn(c.used).toStdString() + ".lock")) << c.label;
  }
  EXPECT_EQ(modeOf(fallback), 0700u);
}

TEST_F(SingleInstanceTest, AFallbackFolderThatIsNotTheUsersOwnWithMode0700IsNotUsed) {
  const fs::path cache = folder() / "cache";
  const fs::path fallback = cache / "qrnse-runtime";
  const ScopedVariable cacheHome("XDG_CACHE_HOME", cache.string());
  const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  const struct {
    const char* label;
    mode_t mode;
    uid_t owner;
  } cases[] = {
      {"own, 0755", 0755, 0}, {"own, 0777", 0777, 0}, {"another user's, 0700", 0700, fixture::kOtherUserId}};
  for (const auto& c : cases) {
    fs::remove_all(fallback);
    fs::create_directories(fallback);
    ::chmod(fallback.c_str(), c.mode);
    ASSERT_EQ(::chown(fallback.c_str(), c.owner, c.owner), 0);
    SingleInstance guard;
    EXPECT_EQ(guard.start(qstr(folder() / "a.qrw")), SingleInstance::Start::First) << c.label;
    EXPECT_FALSE(fs::exists(channelIn(fallback).toStdString() + ".lock")) << c.label;
  }
}

// With no runtime folder set, another user made the one Qt would take
// ($TMPDIR/runtime-<user>) and holds a lock and a channel there and in $TMPDIR.
TEST_F(SingleInstanceTest, AnotherUsersFolderLockAndChannelNeitherReceiveTheFileNorStopTheCopy) {
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);  // the other user may reach the shared folder in it
  const fs::path shared = folder() / "tmp";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  const fs::path qtRuntime = shared / (std::string("runtime-") + user->pw_name);
  const ScopedVariable temporary("TMPDIR", shared.string());
  const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedVariable cacheHome("XDG_CACHE_HOME", (folder() / "cache").string());

  ListenerOfAnotherUser other({qtRuntime}, {channelIn(shared), channelIn(qtRuntime)});
  ASSERT_TRUE(other.started());
  {
    SingleInstance withoutFile;
    EXPECT_EQ(withoutFile.start({}), SingleInstance::Start::First);
  }
  SingleInstance withFile;
  EXPECT_EQ(withFile.start(qstr(folder() / "mine.qrw")), SingleInstance::Start::First);
  EXPECT_EQ(withFile.channelPath(), channelIn(folder() / "cache" / "qrnse-runtime"));
  EXPECT_EQ(other.stop(), 0) << "the other user received bytes";
}

TEST_F(SingleInstanceTest, NothingIsSentToAChannelOfAnotherUser) {
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  const fs::path shared = folder() / "shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const QString channel = channelIn(shared);
  ListenerOfAnotherUser other({}, {channel});
  ASSERT_TRUE(other.started());
  EXPECT_FALSE(SingleInstance::send(channel, SingleInstance::openCommand(qstr(folder() / "mine.qrw")), 2000));
  EXPECT_EQ(other.stop(), 0) << "the other user received bytes";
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
