#pragma once
// The keyboard's lock states (Caps, Num and Scroll Lock) as the window system
// has them. On xcb they are read from the X server's keyboard extension and
// followed as they change, whichever window has the focus; elsewhere no lock
// state is known.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>
#include <cstdint>

namespace qrn::gui {

class KeyboardLocks : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  enum Lock { Caps, Num, Scroll };

  explicit KeyboardLocks(QObject* parent = nullptr);
  ~KeyboardLocks() override;

  // Whether the window system tells this lock's state.
  bool isKnown(Lock lock) const { return locks_[lock].known; }
  bool isOn(Lock lock) const { return locks_[lock].on; }

 signals:
  void changed();

 protected:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct State {
    bool known = false;
    bool on = false;
    std::uint8_t indicator = 0;  // the server's index of the lock's light
  };

  std::array<State, 3> locks_;
  int firstEvent_ = -1;  // the extension's first event code; -1 without it
};

}  // namespace qrn::gui
