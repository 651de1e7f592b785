#pragma once
// One running copy per user and host: a lock file named after string 212 and
// the host's name in the user's private runtime folder (RuntimeFolder.h),
// held until the program exits, and a local socket of the same name as the
// channel through which a second copy hands over the workspace it was asked
// to open. Without such a folder there is no guard and every copy runs. The
// host is in the names because the folder may be in a home shared between
// hosts, where a copy could neither reach another host's channel nor tell
// whether that host's lock is stale.
//
// Messages on the channel are a 32-bit little-endian byte count and that
// many UTF-8 bytes of a command such as [open("/w/a.qrw")]. A command of 520
// characters or more is dropped unanswered; a shorter one is acknowledged
// (the 16-bit value 0x8000) and its file goes out through openRequested once
// control is back in the event loop (the application holds it while a box or
// dialog is open). A second copy sends only to a channel of its own user.

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace qrn::gui {

class Prompter;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Start {
    First,       // this copy runs; the channel listens
    HandedOver,  // another copy runs and took the file: exit 0
    Refused,     // another copy runs and there is no file: show string 213, exit non-zero
    Failed,      // another copy runs but did not take the file: exit non-zero
  };

  static constexpr qsizetype kMaxCommandLength = 520;
  static constexpr quint16 kAcknowledged = 0x8000;

  // `name` defaults to string 212; the lock and the socket live in the runtime folder.
  explicit SingleInstance(QString name = {}, QObject* parent = nullptr);
  ~SingleInstance() override;

  Start start(const QString& fileToOpen);

  // The channel's socket path: "<folder>/<name>-<host>".
  QString channelPath() const;
  // The lock's path: the channel's with ".lock" after it.
  QString lockPath() const;
  // String 213, then, after a blank line, the lock file the running copy holds.
  QString refusalText() const;
  // Sends one command to the running copy; true when it acknowledged it.
  // Nothing is sent when the channel's other end runs as another user.
  static bool send(const QString& channelPath, const QString& command, int timeoutMs = 5000);
  // A command as the channel carries it: its byte count, then its UTF-8 bytes.
  static QByteArray messageOf(const QString& command);

  static QString openCommand(const QString& path);
  // The path of an [open("...")] command; nothing for any other text.
  static std::optional<QString> pathOfOpenCommand(const QString& command);

 signals:
  void openRequested(const QString& path);

 private:
  void accept();
  void serve(QLocalSocket* socket);

  QString name_;  // with the host's
  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

// The guard's start as the program takes it: nothing when this copy runs on,
// else the exit code it ends with, after refusalText's box when it was refused.
std::optional<int> startOrEnd(SingleInstance& guard, const QString& fileToOpen, Prompter& prompter);

}  // namespace qrn::gui
