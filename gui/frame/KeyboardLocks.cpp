#include "gui/frame/KeyboardLocks.h"

#include <xcb/xcb.h>
// The extension's header names a member "explicit", which C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qrn::gui {
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

// The server's names of the lights, in the order of KeyboardLocks::Lock.
constexpr const char* kIndicatorNames[] = {"Caps Lock", "Num Lock", "Scroll Lock"};

xcb_connection_t* xcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

KeyboardLocks::KeyboardLocks(QObject* parent) : QObject(parent) {
  xcb_connection_t* connection = xcbConnection();
  if (!connection) return;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (!extension || !extension->present) return;
  const auto use = owned(xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
  if (!use || !use->supported) return;

  for (int lock = Caps; lock <= Scroll; ++lock) {
    const char* name = kIndicatorNames[lock];
    const auto atom = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) continue;
    const auto light = owned(xcb_xkb_get_named_indicator_reply(
        connection,
        xcb_xkb_get_named_indicator(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                    XCB_XKB_ID_DFLT_XI_ID, atom->atom),
        nullptr));
    if (!light || !light->found || light->ndx >= 32) continue;
    locks_[lock] = {true, light->on != 0, light->ndx};
  }

  // Only this event kind changes: the platform's own choice of the others stays.
  xcb_xkb_select_events_details_t none{};
  xcb_xkb_select_events_aux(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                            XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, &none);
  xcb_flush(connection);
  firstEvent_ = extension->first_event;
  qGuiApp->installNativeEventFilter(this);
}

KeyboardLocks::~KeyboardLocks() {
  if (firstEvent_ >= 0 && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool KeyboardLocks::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != firstEvent_) return false;
  // Every event of the extension has its own kind in the second byte.
  const auto* notify = reinterpret_cast<const xcb_xkb_indicator_state_notify_event_t*>(event);
  if (notify->xkbType != XCB_XKB_INDICATOR_STATE_NOTIFY) return false;
  bool anyChanged = false;
  for (State& lock : locks_) {
    if (!lock.known) continue;
    const bool on = (notify->state >> lock.indicator) & 1U;
    anyChanged = anyChanged || on != lock.on;
    lock.on = on;
  }
  if (anyChanged) emit changed();
  return false;  // the platform sees the extension's events too
}

}  // namespace qrn::gui
