#include "gui/app/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QMetaObject>
#include <QSysInfo>
#include <QtEndian>
#include <cstdint>
#include <string_view>

#include "gui/app/RuntimeFolder.h"
#include "gui/common/MessageBoxTypes.h"
#include "gui/common/Prompter.h"
#include "gui/common/StringIds.h"
#include "gui/common/StringTable.h"
#include "platform/Crc32.h"

namespace qrn::gui {
namespace {

// UTF-8 takes at most three bytes for a UTF-16 unit: a longer message cannot
// be a command we would run, so it is never read whole.
constexpr quint32 kMaxMessageBytes = SingleInstance::kMaxCommandLength * 3;

const QString kOpenPrefix = QStringLiteral("[open(\"");
const QString kOpenSuffix = QStringLiteral("\")]");

// A path handed over goes to no process of another user.
bool peerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
             0 &&
         size == sizeof peer && peer.uid == ::geteuid();
}

// The host, in the names of the lock and the channel, as eight hex digits
// of its name's CRC-32: a host name may be 64 bytes long, and a socket's
// whole path must fit in 107.
QString hostPart() {
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  const std::uint32_t crc = crc32(std::string_view(host.constData(), static_cast<std::size_t>(host.size())));
  return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent),
      name_((name.isEmpty() ? loadString(IDS_INSTANCE_NAME) : std::move(name)) + QLatin1Char('-') +
            hostPart()),
      folder_(privateRuntimeFolder()),
      server_(this) {  // the channel's ends are in this object's tree
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::channelPath() const { return folder_ + QLatin1Char('/') + name_; }

QString SingleInstance::lockPath() const { return channelPath() + QStringLiteral(".lock"); }

QString SingleInstance::refusalText() const {
  return loadString(IDS_ONE_INSTANCE) + QStringLiteral("\n\nHeld by the running copy: ") + lockPath();
}

SingleInstance::Start SingleInstance::start(const QString& fileToOpen) {
  if (folder_.isEmpty()) return Start::First;  // no guard possible: run anyway
  lock_ = std::make_unique<QLockFile>(lockPath());
  lock_->setStaleLockTime(0);  // a lock is stale only when its process is gone
  if (!lock_->tryLock(0)) {
    if (lock_->error() != QLockFile::LockFailedError) return Start::First;  // no guard possible: run anyway
    if (fileToOpen.isEmpty()) return Start::Refused;
    return send(channelPath(), openCommand(QDir(fileToOpen).absolutePath()), 5000) ? Start::HandedOver
                                                                                   : Start::Failed;
  }
  QLocalServer::removeServer(channelPath());  // left by a copy that died
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Without the channel a second copy could neither hand over nor be told
  // why it waits: no guard then, as when the lock cannot be made.
  if (!server_.listen(channelPath())) lock_.reset();
  return Start::First;
}

bool SingleInstance::send(const QString& channelPath, const QString& command, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(channelPath);
  if (!socket.waitForConnected(timeoutMs) || !peerIsThisUser(socket)) return false;
  socket.write(messageOf(command));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  while (socket.bytesAvailable() < 2) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  char answer[2];
  return socket.read(answer, sizeof answer) == 2 && qFromLittleEndian<quint16>(answer) == kAcknowledged;
}

QByteArray SingleInstance::messageOf(const QString& command) {
  const QByteArray bytes = command.toUtf8();
  char size[4];
  qToLittleEndian(static_cast<quint32>(bytes.size()), size);
  return QByteArray(size, sizeof size) + bytes;
}

QString SingleInstance::openCommand(const QString& path) { return kOpenPrefix + path + kOpenSuffix; }

std::optional<QString> SingleInstance::pathOfOpenCommand(const QString& command) {
  if (!command.startsWith(kOpenPrefix) || !command.endsWith(kOpenSuffix)) return std::nullopt;
  const QString path =
      command.mid(kOpenPrefix.size(), command.size() - kOpenPrefix.size() - kOpenSuffix.size());
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
    serve(socket);
  }
}

void SingleInstance::serve(QLocalSocket* socket) {
  if (socket->bytesAvailable() < 4) return;
  char size[4];
  socket->peek(size, sizeof size);
  const quint32 length = qFromLittleEndian<quint32>(size);
  if (length >= kMaxMessageBytes) {
    socket->disconnectFromServer();
    return;
  }
  if (socket->bytesAvailable() < 4 + static_cast<qint64>(length)) return;
  socket->read(size, sizeof size);
  const QString command = QString::fromUtf8(socket->read(length));
  if (command.size() >= kMaxCommandLength) {
    socket->disconnectFromServer();
    return;
  }
  char answer[2];
  qToLittleEndian<quint16>(kAcknowledged, answer);
  socket->write(answer, sizeof answer);
  socket->flush();
  // The open runs after this read handler has returned: a box it shows runs an event loop, in
  // which the client's disconnect may delete the socket this handler is reading from.
  QMetaObject::invokeMethod(
      this,
      [this, command] {
        if (const std::optional<QString> path = pathOfOpenCommand(command)) emit openRequested(*path);
      },
      Qt::QueuedConnection);
}

std::optional<int> startOrEnd(SingleInstance& guard, const QString& fileToOpen, Prompter& prompter) {
  switch (guard.start(fileToOpen)) {
    case SingleInstance::Start::HandedOver:
      return 0;
    case SingleInstance::Start::Refused:
      prompter.messageBox(nullptr, guard.refusalText(), MB_ICONERROR);
      return 1;
    case SingleInstance::Start::Failed:
      return 1;
    case SingleInstance::Start::First:
      break;
  }
  return std::nullopt;
}

}  // namespace qrn::gui
