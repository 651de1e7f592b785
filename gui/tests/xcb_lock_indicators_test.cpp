// The status bar's lock panes under a real X server: a lock key lights its
// pane and, pressed again, greys it, also while a window of another program
// has the keyboard; a light that another program sets shows too.

#include <xcb/xcb.h>
// The extension's header names a member "explicit", which C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QLabel>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppHarness.h"
#include "XServer.h"
#include "gui/frame/CommandIds.h"
#include "gui/frame/MainWindow.h"

namespace gui_test {
namespace {

using namespace qrn::gui;

// Another X client with a window mapped on the test's server.
class OtherProgram {
 public:
  OtherProgram() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
  }
  ~OtherProgram() { xcb_disconnect(connection_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool isViewable() const {
    if (!window_) return false;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window_), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
  }
  // Switches the keyboard's light of that name on or off, as `xset led` does.
  void setLight(const char* name, bool on) const {
    std::free(xcb_xkb_use_extension_reply(
        connection_, xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_void_cookie_t set = xcb_xkb_set_named_indicator_checked(
        connection_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS, XCB_XKB_ID_DFLT_XI_ID,
        atom->atom, 1, on ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::free(atom);
    xcb_generic_error_t* error = xcb_request_check(connection_, set);
    EXPECT_EQ(error, nullptr) << "the server refused to set " << name;
    std::free(error);
  }
  // Makes its window the active one, as the window manager has it.
  void activate() const {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window_)});
    ASSERT_TRUE(xdotool.waitForFinished(kWindowSystemTimeoutMs));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
};

struct LockCase {
  const char* name;
  const char* key;  // xdotool's name
  int pane;
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class XcbLockIndicatorsTest : public OnXServer<AppFixture>, public ::testing::WithParamInterface<LockCase> {
 protected:
  QLabel& pane(int id) const {
    auto* label = app->mainWindow()->findChild<QLabel*>(QString::number(id));
    EXPECT_NE(label, nullptr) << id;
    return *label;
  }
  // Whether each lock pane is lit, in the order CAP, NUM, SCRL.
  std::vector<bool> lit() const {
    std::vector<bool> states;
    for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
      states.push_back(pane(id).isEnabled());
    return states;
  }
  // Presses the case's lock key and waits until its pane shows `on`; the other panes stay as they were.
  void pressLockKey(bool on) {
    std::vector<bool> expected = lit();
    const int index = GetParam().pane - ID_INDICATOR_CAPS;
    expected[index] = on;
    pressKeysAsTheyAre(QString::fromLatin1(GetParam().key));
    EXPECT_TRUE(waitFor([&] { return pane(GetParam().pane).isEnabled() == on; },
                        on ? "the lock's pane to light" : "the lock's pane to grey"));
    EXPECT_EQ(lit(), expected);
  }
};

using XcbLockLightTest = OnXServer<AppFixture>;

TEST_P(XcbLockIndicatorsTest, TheLockKeyLightsItsPaneAndGreysItAgain) {
  ASSERT_TRUE(start());
  MainWindow& window = *app->mainWindow();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(waitUntilActive(window));
  ASSERT_EQ(lit(), (std::vector<bool>{false, false, false})) << "the X server starts with every lock off";

  pressLockKey(true);
  pressLockKey(false);

  // With the keyboard in another program's window.
  OtherProgram other;
  ASSERT_TRUE(waitFor([&] { return other.isViewable(); }, "the other program's window to show"));
  ASSERT_NO_FATAL_FAILURE(other.activate());
  ASSERT_TRUE(waitFor([&] { return !window.isActiveWindow(); }, "the main window to lose the keyboard"));
  pressLockKey(true);
  pressLockKey(false);
}

INSTANTIATE_TEST_SUITE_P(Locks, XcbLockIndicatorsTest,
                         ::testing::Values(LockCase{"CapsLock", "Caps_Lock", ID_INDICATOR_CAPS},
                                           LockCase{"NumLock", "Num_Lock", ID_INDICATOR_NUM}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test server's keyboard map binds no lock to Scroll Lock (as most X
// keyboard maps do not), so here another program sets the light.
TEST_F(XcbLockLightTest, ALightSetByAnotherProgramShowsInItsPane) {
  ASSERT_TRUE(start());
  MainWindow& window = *app->mainWindow();
  window.show();
  ASSERT_TRUE(waitFor([&] { return window.isVisible(); }, "the main window to show"));
  auto* scroll = window.findChild<QLabel*>(QString::number(ID_INDICATOR_SCRL));
  ASSERT_NE(scroll, nullptr);
  ASSERT_FALSE(scroll->isEnabled());
  OtherProgram other;
  ASSERT_NO_FATAL_FAILURE(other.setLight("Scroll Lock", true));
  EXPECT_TRUE(waitFor([&] { return scroll->isEnabled(); }, "the Scroll Lock pane to light"));
  ASSERT_NO_FATAL_FAILURE(other.setLight("Scroll Lock", false));
  EXPECT_TRUE(waitFor([&] { return !scroll->isEnabled(); }, "the Scroll Lock pane to grey"));
}

}  // namespace
}  // namespace gui_test
