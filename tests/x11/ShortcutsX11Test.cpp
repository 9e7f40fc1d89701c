// Hot keys, mouse-button shortcuts and scroll capture on a real server with openbox, driven
// through XTest. What reaches an application is read from the test client's window by a
// connection of the test's own that selects its button events.
#include "app/HotKeys.h"
#include "app/MouseShortcuts.h"
#include "app/ScrollCapture.h"
#include "app/StatusMenuModel.h"
#include "app/WelcomeShortcuts.h"
#include "app/qt/ShortcutsWindow.h"
#include "app/qt/StatusMenuView.h"
#include "base/Log.h"
#include "base/QtClock.h"
#include "platform/x11/X11ButtonGrabs.h"
#include "platform/x11/X11GlobalHotKeys.h"
#include "platform/x11/X11MouseMonitor.h"
#include "platform/x11/X11ScrollTap.h"
#include "support/MenuRows.h"
#include "x11/FakeKeys.h"
#include "x11/ScreenPhotos.h"
#include "x11/XSession.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace fw {
namespace {

using test::XSession;

using namespace test;

constexpr std::uint32_t CtrlAlt = StoredCtrl | StoredAlt;

void clickButton(XSession& s, int button)
{
    s.pressButton(button);
    s.releaseButton(button);
}

// Clicks the button while Ctrl and Alt are held.
void ctrlAltClick(XSession& s, int button)
{
    key(s, ControlL, true);
    key(s, AltL, true);
    clickButton(s, button);
    key(s, AltL, false);
    key(s, ControlL, false);
}

// The button presses and releases that reached a window, as its application would see them.
class ButtonWatcher {
public:
    ButtonWatcher(const XSession& s, xcb_window_t window) : c_(xcb_connect(s.display().constData(), nullptr))
    {
        const std::uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
        ok_ = !xcb_request_check(c_, xcb_change_window_attributes_checked(c_, window, XCB_CW_EVENT_MASK, &mask));
    }
    ~ButtonWatcher() { xcb_disconnect(c_); }
    bool ok() const { return ok_; }
    // Reads what has arrived: "press 2", "release 2", …
    const std::vector<std::string>& seen()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const int type = e->response_type & 0x7f;
            const auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
            if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE)
                seen_.push_back((type == XCB_BUTTON_PRESS ? "press " : "release ") + std::to_string(b->detail));
            free(e);
        }
        return seen_;
    }

private:
    xcb_connection_t* c_;
    bool ok_ = false;
    std::vector<std::string> seen_;
};

// The hot keys over the adapter, registered and collecting the ids of what is pressed.
struct LiveHotKeys {
    explicit LiveHotKeys(const XSession& s) : platform(s.display()), hotKeys(platform, defaults)
    {
        hotKeys.action = [this](std::uint32_t id) { ids.push_back(id); };
        hotKeys.installHandler();
        hotKeys.registerKeys();
    }
    MemoryDefaults defaults;
    X11GlobalHotKeys platform;
    HotKeys hotKeys;
    std::vector<std::uint32_t> ids;
};

// The shortcuts window over the live hot keys, as the shell wires it.
void wire(ShortcutsWindowController& window, LiveHotKeys& live)
{
    window.failures = [&] { return live.hotKeys.failures(); };
    window.onRecording = [&](bool on) { live.hotKeys.setSuspended(on); };
    window.onChange = [&] {
        live.hotKeys.reregister();
        window.refresh();
    };
    window.keyCodeForKey = [&](std::uint32_t key) { return live.platform.keyCodeForKey(key); };
    window.holdKeyboard = [&](std::uint64_t w) { return live.platform.holdKeyboard(w); };
    window.releaseKeyboard = [&] { live.platform.releaseKeyboard(); };
}

TEST(ShortcutsX11, DefaultHotKeysReachTheHandlerInEveryLockState)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    test::SessionApp app(session);
    LiveHotKeys live(session);
    HotKeys& hotKeys = live.hotKeys;
    std::vector<std::uint32_t>& ids = live.ids;
    // icewm binds Ctrl+Alt with the digits to its workspaces; those keys are reported as taken
    // (the refusal itself is checked below) and this check of every key runs where all are free.
    if (hotKeys.registeredCount() < 17u && XSession::testWindowManager() != QLatin1String("openbox"))
        GTEST_SKIP() << XSession::testWindowManager().toStdString() << " holds some default keys itself";
    EXPECT_TRUE(hotKeys.failures().empty());
    EXPECT_EQ(hotKeys.registeredCount(), 17u);

    chord(session, {ControlL, AltL, LetterP});
    ASSERT_TRUE(session.waitFor([&] { return ids.size() == 1; }, 3000));
    chord(session, {ControlL, AltL, Digit4});
    chord(session, {NumLock});   // on
    chord(session, {ControlL, AltL, BracketRight});
    chord(session, {NumLock});   // off
    ASSERT_TRUE(session.waitFor([&] { return ids.size() == 3; }, 3000));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{6, 104, 7}));

    // Unregistered keys no longer arrive; the Escape key registered apart does (and, coming
    // after, proves that the earlier press was not merely late).
    hotKeys.unregisterAll();
    ASSERT_TRUE(hotKeys.registerEscapeKey());
    chord(session, {ControlL, AltL, LetterP});
    chord(session, {Escape});
    ASSERT_TRUE(session.waitFor([&] { return ids.size() == 4; }, 3000));
    EXPECT_EQ(ids.back(), 4u);
}

// Another client holds Ctrl+Alt+P, S and A on the root window, as pekwm's stock key chains
// do: those actions fail to register, and the tray's rows, Getting Started's line and the
// notices offer none of them (whatever else the manager holds is left out alike), while every
// key that registered is still offered; the notice at the start names them once.
TEST(ShortcutsX11, KeysAnotherClientHoldsAreOfferedNowhere)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    test::SessionApp app(session);
    xcb_connection_t* c = session.connection();
    for (xcb_keysym_t sym : {LetterP, xcb_keysym_t(0x73), xcb_keysym_t(0x61)})
        xcb_grab_key(c, 1, session.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, keycode(session, sym),
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(c);
    LiveHotKeys live(session);
    const std::set<ShortcutAction>& failed = live.hotKeys.failures();
    for (ShortcutAction a : {ShortcutAction::place, ShortcutAction::stack, ShortcutAction::adjust})
        EXPECT_TRUE(failed.count(a)) << title(a).toStdString();

    StatusMenuState state;
    const ShortcutStore store(live.defaults);
    for (ShortcutAction a : allShortcutActions)
        state.combos[a] = store.combo(a);
    state.takenKeys = failed;
    state.takenLayoutKeys = live.hotKeys.layoutKeyFailures();
    const Menu menu = statusMenu(state);
    const Menu stacks = windowStacksMenu(state);
    const std::tuple<const Menu*, const char*, ShortcutAction> rows[] = {
        {&menu, "Place Focused Window…", ShortcutAction::place},
        {&menu, "Adjust Shared Dividers", ShortcutAction::adjust},
        {&menu, "Restore Focused Window", ShortcutAction::restore},
        {&stacks, "Show Window Stack…", ShortcutAction::stack},
        {&stacks, "Next Window", ShortcutAction::next},
        {&stacks, "Previous Window", ShortcutAction::previous},
        {&stacks, "Move Spanning Window Behind", ShortcutAction::sendToBack},
    };
    for (const auto& [in, row, action] : rows) {
        const MenuItem* item = in->item(QString::fromUtf8(row));
        ASSERT_TRUE(item) << row;
        EXPECT_EQ(item->keyLabel.isEmpty(), failed.count(action) == 1) << row << " " << item->keyLabel.toStdString();
    }
    const HotKeyLabels labels(live.hotKeys);
    const QString line = welcomeShortcutLine(labels);
    for (const char* key : {"Ctrl+Alt+P", "Ctrl+Alt+S", "Ctrl+Alt+A"})
        EXPECT_FALSE(line.contains(QLatin1String(key))) << line.toStdString();
    if (!failed.count(ShortcutAction::layouts)) {
        EXPECT_TRUE(line.startsWith(u"Ctrl+Alt+Z  Layout Gallery"_qs)) << line.toStdString();
    }
    if (!failed.count(ShortcutAction::restore)) {
        EXPECT_EQ(menu.item(u"Restore Focused Window"_qs)->keyLabel, u"Ctrl+Alt+R"_qs);
    }
    const auto notice = live.hotKeys.takenKeysNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->startsWith(u"Ctrl+Alt+P, Ctrl+Alt+A"_qs)) << notice->toStdString();
    EXPECT_TRUE(notice->endsWith(u"Choose other keys in Shortcuts…"_qs)) << notice->toStdString();
    live.hotKeys.reregister();
    EXPECT_FALSE(live.hotKeys.takenKeysNotice()) << "told once";
}

// A layout key another client holds (icewm as shipped holds Ctrl+Alt+1 …): its layout's row says
// so in the Switch Layout menu, and every row of the menu shown on the server reads whole.
TEST(ShortcutsX11, ALayoutKeyAnotherClientHoldsLeavesEveryRowOfSwitchLayoutWhole)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    test::SessionApp app(session);
    xcb_grab_key(session.connection(), 1, session.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                 keycode(session, xcb_keysym_t(0x31)), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(session.connection());
    LiveHotKeys live(session);
    StatusMenuState state;
    for (ShortcutAction a : allShortcutActions)
        state.combos[a] = ShortcutStore(live.defaults).combo(a);
    state.takenLayoutKeys = live.hotKeys.layoutKeyFailures();
    ASSERT_TRUE(state.takenLayoutKeys.count(0)) << "Ctrl+Alt+1 was not refused";
    state.display.screen = {u"RIGHT"_qs, u"Studio"_qs, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050), true};
    state.display.key = u"RIGHT"_qs;
    state.display.offered = SnapLayout::builtIns();
    state.display.custom = {{u"user-1"_qs, u"My Layout"_qs, SnapLayout::builtIns()[0].tree, std::nullopt},
                            {u"user-2"_qs, u"Second"_qs, SnapLayout::builtIns()[1].tree, std::nullopt}};
    StatusMenuView view;
    view.render(state);
    QMenu* menu = view.switchLayoutMenu();
    menu->popup(QPoint(200, 200));
    ASSERT_TRUE(session.waitFor([&] { return menu->windowHandle() && menu->windowHandle()->isExposed(); }));
    EXPECT_TRUE(test::rowsReadWhole(menu, {u"In use elsewhere"_qs}));   // icewm holds Ctrl+Alt+2 too
    menu->hide();
}

TEST(ShortcutsX11, ACombinationOpenboxHoldsOrThatWeHoldTwiceIsReportedAsFailed)
{
    // KWin holds no Ctrl+Alt+Left: openbox stands in for it.
    const QString wm = XSession::testWindowManager();
    XSession session(test::XSessionOptions{.windowManagerName = wm == QLatin1String("kwin") ? u"openbox"_qs : wm});
    ASSERT_TRUE(session.ok()) << session.error();
    test::SessionApp app(session);
    MemoryDefaults defaults;
    ShortcutStore store(defaults);
    store.setCombo(KeyCombo{KeyCodeLeft, CtrlAlt, "←"}, ShortcutAction::place);   // openbox: previous desktop
    store.setCombo(KeyCombo{35, CtrlAlt, "P"}, ShortcutAction::restore);
    X11GlobalHotKeys platform(session.display());
    HotKeys hotKeys(platform, defaults);
    log::Capture log;
    hotKeys.registerKeys();
    EXPECT_EQ(hotKeys.failures(), (std::set<ShortcutAction>{ShortcutAction::place}));
    // icewm holds the layout keys too (its workspace keys): said in one line before.
    QStringList messages = log.messages(LogCategory::HotKeys);
    if (!hotKeys.layoutKeyFailures().empty() && !messages.isEmpty()) {
        EXPECT_TRUE(messages.takeFirst().startsWith(u"Registration failed: Ctrl+Alt+1"_qs));
    }
    EXPECT_EQ(messages, QStringList{"Registration failed: Place Focused Window status 10"});

    // Now P is free for restore; registered a second time under another id it fails alike.
    hotKeys.unregisterAll();
    store.setCombo(KeyCombo{35, CtrlAlt, "P"}, ShortcutAction::next);
    hotKeys.registerKeys();
    EXPECT_EQ(hotKeys.failures(), (std::set<ShortcutAction>{ShortcutAction::place, ShortcutAction::restore}));
    EXPECT_EQ(log.messages(LogCategory::HotKeys).last(), "Registration failed: Restore Focused Window status 10");
}

// Ctrl+Alt and the key that types the keysym.
void ctrlAltKey(XSession& s, xcb_keysym_t sym)
{
    ASSERT_NE(keycode(s, sym), 0) << "no key types " << sym;
    chord(s, {ControlL, AltL, sym});
}

TEST(ShortcutsX11, UnderAGermanLayoutKeysFollowTheirCharactersAndAClashShowsInTheShortcutsWindow)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    ASSERT_EQ(session.run({u"setxkbmap"_qs, u"de"_qs}), 0);
    test::SessionApp app(session);
    LiveHotKeys live(session);
    HotKeys& hotKeys = live.hotKeys;
    std::vector<std::uint32_t>& ids = live.ids;
    ShortcutsWindowController window(live.defaults);
    window.failures = [&] { return hotKeys.failures(); };
    window.refresh();

    // "]" and "[" want AltGr here: their keys are where an ANSI keyboard has them, now typing
    // "+" and "ü", apart from the digits the layout keys hold; Z is the key that types "z".
    EXPECT_TRUE(hotKeys.failures().empty());
    EXPECT_EQ(window.keyButton(ShortcutAction::next)->text(), u"Ctrl+Alt++"_qs);
    EXPECT_EQ(window.keyButton(ShortcutAction::previous)->text(), u"Ctrl+Alt+Ü"_qs);
    EXPECT_EQ(window.keyButton(ShortcutAction::layouts)->text(), u"Ctrl+Alt+Z"_qs);
    const bool digitsOurs = hotKeys.registeredCount() == 17u;   // icewm holds Ctrl+Alt and the digits
    ctrlAltKey(session, 0x39);   // 9, whose key also types "]" with AltGr
    ctrlAltKey(session, 0xfc);   // ü
    ctrlAltKey(session, 0x2b);   // +
    ctrlAltKey(session, 0x7a);   // z
    const auto expected = digitsOurs ? std::vector<std::uint32_t>{109, 8, 7, 1} : std::vector<std::uint32_t>{8, 7, 1};
    ASSERT_TRUE(session.waitFor([&] { return ids.size() >= expected.size(); }, 3000)) << ids.size();
    EXPECT_EQ(ids, expected);

    // "'" is Shift+# here and "\" wants AltGr: each gets a key of its own, at its ANSI place
    // (ä and #). One combination stored twice under two labels (recorded on two keyboards) is
    // no clash for the store, but only the first in case order gets the key: the other's row
    // says so.
    ShortcutStore store(live.defaults);
    store.setCombo(KeyCombo{39, CtrlAlt, u"'"_qs}, ShortcutAction::next);
    store.setCombo(KeyCombo{42, CtrlAlt, u"\\"_qs}, ShortcutAction::previous);
    store.setCombo(KeyCombo{42, CtrlAlt, u"#"_qs}, ShortcutAction::restore);
    log::Capture log;
    hotKeys.reregister();
    window.refresh();
    EXPECT_EQ(hotKeys.failures(), (std::set<ShortcutAction>{ShortcutAction::restore}));
    EXPECT_EQ(window.note(ShortcutAction::restore), u"In use elsewhere"_qs);
    EXPECT_EQ(window.note(ShortcutAction::previous), QString());
    EXPECT_EQ(window.keyButton(ShortcutAction::next)->text(), u"Ctrl+Alt+Ä"_qs);
    EXPECT_EQ(window.keyButton(ShortcutAction::previous)->text(), u"Ctrl+Alt+#"_qs);

    // The window recording a mouse button, its hint whole, for review.
    const QString shots = qEnvironmentVariable("FRAMEWELL_SHOTS_DIR");
    if (!shots.isEmpty()) {
        window.show();
        window.mouseButton(ShortcutAction::stack)->click();
        test::waitStill(session);
        EXPECT_TRUE(window.window()->grab().save(shots + u"/shortcuts-recording-mouse.png"_qs));
        window.close();
    }
}

// Whether the test's own connection can take the whole keyboard now (it lets it go at once).
bool keyboardFree(XSession& s)
{
    xcb_connection_t* c = s.connection();
    xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, s.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool free_ = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    if (free_)
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));   // let go before any other grab
    return free_;
}

// Waits until the toolkit has read every event the server sent one of its windows so far: a
// property change of the window, made now, reaches it after them. The toolkit counts a window
// that lost the focus active a moment longer, so its focus window can be stale until then.
class ToolkitCaughtUp final : public QAbstractNativeEventFilter {
public:
    explicit ToolkitCaughtUp(XSession& s) : s_(s)
    {
        auto* r = xcb_intern_atom_reply(s.connection(), xcb_intern_atom(s.connection(), 0, 16, "_FW_TEST_CAUGHT"), nullptr);
        atom_ = r ? r->atom : XCB_NONE;
        std::free(r);
        qApp->installNativeEventFilter(this);
    }
    ~ToolkitCaughtUp() override { qApp->removeNativeEventFilter(this); }
    ToolkitCaughtUp(const ToolkitCaughtUp&) = delete;
    ToolkitCaughtUp& operator=(const ToolkitCaughtUp&) = delete;

    bool operator()(xcb_window_t window)
    {
        window_ = window;
        seen_ = false;
        xcb_change_property(s_.connection(), XCB_PROP_MODE_REPLACE, window_, atom_, XCB_ATOM_CARDINAL, 32, 1, &atom_);
        xcb_flush(s_.connection());
        return s_.waitFor([&] { return seen_; });
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* e = static_cast<const xcb_property_notify_event_t*>(message);
        if (type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && e->window == window_
            && e->atom == atom_)
            seen_ = true;
        return false;
    }

private:
    XSession& s_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t atom_ = XCB_NONE;
    bool seen_ = false;
};

TEST(ShortcutsX11, RecordingHoldsTheKeyboardSoACombinationAnotherClientHoldsArrivesAndShowsInUseElsewhere)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    auto client = session.startTestClient(QStringLiteral("elsewhere"), {"--size", "300x200", "--position", "40,40"});
    ASSERT_TRUE(client.window) << session.error();
    test::SessionApp app(session);
    LiveHotKeys live(session);
    ShortcutsWindowController window(live.defaults);
    wire(window, live);
    // This test's connection holds Ctrl+Alt+Left as a window manager does (unless ours already
    // does: then that one holds it).
    const xcb_keycode_t left = keycode(session, 0xff51);
    xcb_grab_key(session.connection(), 1, session.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, left,
                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(session.connection());
    // A hold taken before the window has the keyboard finds it not viewable. A user's click
    // comes later, so wait for both: the input focus on the window itself, not just within its
    // frame, and the toolkit's answer once it has read every event up to then (shown again, the
    // window may have lost the focus meanwhile, and a stale answer ends the recording later).
    ToolkitCaughtUp caughtUp(session);
    const auto shown = [&] {
        window.show();
        const xcb_window_t id = xcb_window_t(window.window()->winId());
        const auto focused = [&] {
            return QGuiApplication::focusWindow() == window.window()->windowHandle() && session.inputFocus() == id;
        };
        return session.waitFor([&] { return focused() && caughtUp(id) && focused(); }, 10000);
    };
    // Asked for before the window is on screen: nothing to tell, and held as it shows.
    window.keyButton(ShortcutAction::place)->click();
    EXPECT_EQ(window.hint(), u"Press the new shortcut, Delete to clear, or Escape to cancel."_qs);
    ASSERT_TRUE(shown()) << "the shortcuts window never had the keyboard";
    EXPECT_TRUE(window.recorder().recording());
    EXPECT_TRUE(session.waitFor([&] { return !keyboardFree(session); })) << "not held once shown";
    window.close();
    ASSERT_FALSE(window.recorder().recording());
    ASSERT_TRUE(shown()) << "the shortcuts window never had the keyboard";

    // While another client holds the whole keyboard, the recording says so.
    xcb_grab_keyboard_reply_t* held = xcb_grab_keyboard_reply(
        session.connection(),
        xcb_grab_keyboard(session.connection(), 0, session.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_ASYNC),
        nullptr);
    ASSERT_TRUE(held && held->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(held);
    window.keyButton(ShortcutAction::place)->click();
    EXPECT_EQ(window.hint(), u"Another program holds the keyboard, so keys it takes won’t arrive. Press the new "
                             u"shortcut, Delete to clear, or Escape to cancel."_qs);
    xcb_ungrab_keyboard(session.connection(), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(session.connection(), xcb_get_input_focus(session.connection()), nullptr));
    window.close();
    ASSERT_FALSE(window.recorder().recording());

    // Held by us, the combination reaches the recording: stored, and its row says where it is.
    ASSERT_TRUE(shown());
    window.keyButton(ShortcutAction::place)->click();
    EXPECT_EQ(window.hint(), u"Press the new shortcut, Delete to clear, or Escape to cancel."_qs);
    EXPECT_FALSE(keyboardFree(session)) << "the recording does not hold the keyboard";
    chord(session, {ControlL, AltL, 0xff51});
    ASSERT_TRUE(session.waitFor([&] { return !window.recorder().recording(); }, 5000))
        << "Ctrl+Alt+Left never reached the recording";
    EXPECT_EQ(window.keyButton(ShortcutAction::place)->text(), u"Ctrl+Alt+←"_qs);
    EXPECT_EQ(window.note(ShortcutAction::place), u"In use elsewhere"_qs);
    EXPECT_TRUE(keyboardFree(session)) << "the keyboard stays held after the recording";

    // Another window taking the focus ends a recording and lets the keyboard go.
    window.keyButton(ShortcutAction::next)->click();
    EXPECT_FALSE(keyboardFree(session)) << window.hint().toStdString();
    ASSERT_TRUE(session.activate(client.window));
    EXPECT_TRUE(session.waitFor([&] { return !window.recorder().recording() && keyboardFree(session); }, 5000));
    EXPECT_EQ(window.keyButton(ShortcutAction::next)->text(), u"Ctrl+Alt+]"_qs);
}

// The user's keys on the ringed field: Return, keypad Enter or Space starts its recording, and
// Escape then cancels the recording while the window stays open; the next Escape closes it.
TEST(ShortcutsX11, ReturnEnterOrSpaceOnTheRingedFieldRecordsAndEscapeCancelsOnlyTheRecording)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    test::SessionApp app(session);
    LiveHotKeys live(session);
    ShortcutsWindowController window(live.defaults);
    wire(window, live);
    window.show();
    const xcb_window_t id = xcb_window_t(window.window()->winId());
    ASSERT_TRUE(session.waitFor([&] {
        return QGuiApplication::focusWindow() == window.window()->windowHandle() && session.hasKeyboard(id);
    }, 10000)) << "the shortcuts window never had the keyboard";

    const std::vector<std::pair<ShortcutAction, xcb_keysym_t>> starts = {
        {ShortcutAction::place, Return}, {ShortcutAction::next, 0xff8d /* KP_Enter */}, {ShortcutAction::restore, 0x20}};
    for (const auto& [action, start] : starts) {
        const std::string how = "key " + std::to_string(start);
        QPushButton* field = window.keyButton(action);
        field->setFocus();
        ASSERT_TRUE(session.waitFor([&] { return field->hasFocus(); })) << how;
        chord(session, {start});
        ASSERT_TRUE(session.waitFor([&] { return window.recorder().recording() == action; }, 5000))
            << how << ": the ringed field did not start recording";
        EXPECT_EQ(field->text(), ShortcutRecorder::recordingKeyTitle()) << how;
        chord(session, {Escape});
        ASSERT_TRUE(session.waitFor([&] { return !window.recorder().recording(); }, 5000))
            << how << ": Escape did not cancel the recording";
        EXPECT_TRUE(window.window()->isVisible()) << how << ": Escape closed the window";
        EXPECT_NE(field->text(), ShortcutRecorder::recordingKeyTitle()) << how;
    }
    EXPECT_EQ(window.keyButton(ShortcutAction::place)->text(), u"Ctrl+Alt+P"_qs) << "the cancelled binding changed";
    chord(session, {Escape});
    EXPECT_TRUE(session.waitFor([&] { return !window.window()->isVisible(); }, 5000))
        << "Escape with no recording leaves the window open";
}

TEST(ShortcutsX11, ABoundMiddleClickRunsItsActionAndNeverReachesTheWindowWhileAnUnboundOneDoes)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    auto client = session.startTestClient(QStringLiteral("clicks"), {"--size", "400x300", "--position", "100,100"});
    ASSERT_TRUE(client.window) << session.error();
    test::SessionApp app(session);
    ButtonWatcher watcher(session, client.window);
    ASSERT_TRUE(watcher.ok());

    MemoryDefaults defaults;
    ShortcutStore(defaults).setMouseTrigger(MouseTrigger{2, CtrlAlt}, ShortcutAction::layouts);
    X11ButtonGrabs grabs(session.display());
    MouseShortcuts mouse(grabs);
    std::vector<std::pair<ShortcutAction, Point>> runs;
    mouse.action = [&](ShortcutAction a, Point at) { runs.push_back({a, at}); };
    mouse.configure(defaults);
    ASSERT_TRUE(mouse.running());
    EXPECT_FALSE(mouse.unavailable());

    const auto frame = session.wmFrame(client.window);
    ASSERT_TRUE(frame);
    const Point inside{std::floor(frame->midX()), std::floor(frame->midY())};
    session.warpPointer(int(inside.x), int(inside.y));
    ctrlAltClick(session, 2);
    ASSERT_TRUE(session.waitFor([&] { return runs.size() == 1; }, 10000));
    EXPECT_EQ(runs[0].first, ShortcutAction::layouts);
    EXPECT_EQ(runs[0].second, inside);

    clickButton(session, 2);   // no modifiers: not bound, passed on
    // The window manager may hold the pointer between a click and its replay (metacity's
    // click-to-focus grab): under a loaded machine that takes a while.
    const auto seen = [&] {
        std::string all;
        for (const auto& e : watcher.seen())
            all += e + "; ";
        return all;
    };
    ASSERT_TRUE(session.waitFor([&] { return watcher.seen().size() == 2; }, 10000)) << seen();
    EXPECT_EQ(watcher.seen(), (std::vector<std::string>{"press 2", "release 2"}));

    // While suspended (the shortcuts window records) the bound click reaches the window too.
    mouse.setSuspended(true);
    ctrlAltClick(session, 2);
    ASSERT_TRUE(session.waitFor([&] { return watcher.seen().size() == 4; }, 10000)) << seen();
    EXPECT_EQ(runs.size(), 1u);
    mouse.stop();
    EXPECT_FALSE(mouse.running());
}

// The modifier bits the server reports held or locked now.
std::uint16_t modifierState(XSession& s)
{
    auto* p = xcb_query_pointer_reply(s.connection(), xcb_query_pointer(s.connection(), s.root()), nullptr);
    const std::uint16_t mask = p ? p->mask & 0xff : 0;
    free(p);
    return mask;
}

TEST(ShortcutsX11, ALockOnAnotherModifierOrSuperOnMod3SilencesNoShortcut)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    test::SessionApp app(session);
    LiveHotKeys live(session);
    ShortcutStore store(live.defaults);
    store.setCombo(KeyCombo{15, StoredCtrl | StoredSuper, u"R"_qs}, ShortcutAction::restore);
    store.setMouseTrigger(MouseTrigger{2, CtrlAlt}, ShortcutAction::layouts);
    store.setMouseTrigger(MouseTrigger{2, StoredSuper}, ShortcutAction::adjust);
    live.hotKeys.reregister();
    X11ButtonGrabs grabs(session.display());
    MouseShortcuts mouse(grabs);
    std::vector<ShortcutAction> runs;
    mouse.action = [&](ShortcutAction a, Point) { runs.push_back(a); };
    mouse.configure(live.defaults);
    ASSERT_TRUE(mouse.running());
    X11MouseMonitor monitor(session.display());
    ASSERT_TRUE(monitor.start([](const MouseEvent&) {}));
    const xcb_keycode_t p = keycode(session, LetterP), r = keycode(session, LetterR);
    constexpr std::uint16_t ctrl = XCB_MOD_MASK_CONTROL, alt = XCB_MOD_MASK_1, mod3 = XCB_MOD_MASK_3;

    // Scroll Lock put on Mod3 while we run, then locked: our grabs follow and take it in.
    ASSERT_EQ(session.run({u"xmodmap"_qs, u"-e"_qs, u"add mod3 = Scroll_Lock"_qs}), 0);
    chord(session, {ScrollLock});
    ASSERT_TRUE(session.waitFor([&] { return modifierState(session) & mod3; })) << "Scroll Lock did not lock";
    EXPECT_TRUE(session.waitFor([&] { return !keyFree(session, p, ctrl | alt | mod3); })) << "no key grab with the lock";
    EXPECT_TRUE(session.waitFor([&] { return !buttonFree(session, 2, ctrl | alt | mod3); }))
        << "no button grab with the lock";
    chord(session, {ControlL, AltL, LetterP});
    ctrlAltClick(session, 2);
    EXPECT_TRUE(session.waitFor([&] { return !live.ids.empty() && !runs.empty(); }, 5000));
    EXPECT_EQ(live.ids, (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(runs, (std::vector<ShortcutAction>{ShortcutAction::layouts}));

    // Super moved from Mod4 to Mod3 (the lock released and taken off first): Super shortcuts
    // and the held modifiers the mouse monitor reports follow it.
    chord(session, {ScrollLock});
    ASSERT_TRUE(session.waitFor([&] { return !(modifierState(session) & mod3); }));
    ASSERT_EQ(session.run({u"xmodmap"_qs, u"-e"_qs, u"remove mod3 = Scroll_Lock"_qs, u"-e"_qs,
                           u"remove mod4 = Super_L"_qs, u"-e"_qs, u"add mod3 = Super_L"_qs}),
              0);
    EXPECT_TRUE(session.waitFor([&] { return !keyFree(session, r, ctrl | mod3); })) << "Super+R not grabbed on Mod3";
    EXPECT_TRUE(session.waitFor([&] { return !buttonFree(session, 2, mod3); })) << "Super+click not grabbed on Mod3";
    key(session, SuperL, true);
    EXPECT_TRUE(session.waitFor([&] {
        const auto state = monitor.pointerState();
        return state && state->modifiers == ModSuper;
    })) << "the mouse monitor does not see Super held";
    chord(session, {ControlL, LetterR});
    // icewm takes Super with a synchronous grab: until it lets the keyboard go on, Ctrl's
    // release waits behind it, and a click meanwhile would carry Ctrl too.
    EXPECT_TRUE(session.waitFor([&] { return live.ids.size() >= 2 && (modifierState(session) & (ctrl | mod3)) == mod3; }, 5000))
        << "Ctrl+Super+R did not arrive, or Ctrl stays held";
    clickButton(session, 2);
    key(session, SuperL, false);
    EXPECT_TRUE(session.waitFor([&] { return live.ids.size() >= 2 && runs.size() >= 2; }, 5000));
    EXPECT_EQ(live.ids, (std::vector<std::uint32_t>{6, 3}));
    EXPECT_EQ(runs, (std::vector<ShortcutAction>{ShortcutAction::layouts, ShortcutAction::adjust}));
}

TEST(ShortcutsX11, ScrollNotchesStepWhileCapturedAndReachTheApplicationWhenNot)
{
    XSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    auto client = session.startTestClient(QStringLiteral("scrolls"), {"--size", "400x300", "--position", "100,100"});
    ASSERT_TRUE(client.window) << session.error();
    test::SessionApp app(session);
    ButtonWatcher watcher(session, client.window);
    ASSERT_TRUE(watcher.ok());
    const auto frame = session.wmFrame(client.window);
    ASSERT_TRUE(frame);
    session.warpPointer(int(frame->midX()), int(frame->midY()));

    X11ScrollTap tap(session.display());
    QtClock clock;
    ScrollCapture capture(tap, clock);
    std::vector<int> steps;
    capture.start([&](int d) { steps.push_back(d); });
    ASSERT_TRUE(capture.capturing());
    clickButton(session, 5);   // one notch down: the next window
    ASSERT_TRUE(session.waitFor([&] { return steps.size() == 1; }, 3000));
    EXPECT_EQ(steps[0], 1);

    capture.stop();
    clickButton(session, 5);
    ASSERT_TRUE(session.waitFor([&] { return watcher.seen().size() == 2; }, 3000));
    EXPECT_EQ(watcher.seen(), (std::vector<std::string>{"press 5", "release 5"}));
    EXPECT_EQ(steps.size(), 1u);
}

} // namespace
} // namespace fw
