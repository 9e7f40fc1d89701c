// Stack transitions as the user meets them, through the program on a real server with a
// compositing manager (xcompmgr) and two xterms stacked on one frame: Next Window in Stack brings
// the other one forward under the card shuffle or the genie, whose panel is a window of the
// helper program (a child of the program holding none of its descriptors; unmanaged, casting no
// shadow, letting clicks through); the program's own process never maps the OpenGL driver; the
// helper ends a few seconds after the switch, and with the program when that is killed. A
// program whose helper cannot start switches the stack at once, and says so once. A helper that
// says nothing, ends at once, breaks the conversation or greets and then falls silent is ended by
// its pid within the bound (one still starting when the program goes), and the shuffle begins
// exactly once all the same.
#include "base/QtClock.h"
#include "base/TaskScope.h"
#include "transitions/CardShuffle.h"
#include "transitions/qt/HelperTransitionPresenter.h"
#include "x11/FakeKeys.h"
#include "x11/ProcessDescriptors.h"
#include "x11/ProgramSession.h"
#include "x11/XSession.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <thread>
#include <xcb/shape.h>

namespace fw {
namespace {

using namespace test;

// The OpenGL driver as Mesa loads it: the GLX vendor library, the DRI driver (or the gallium
// library newer Mesa puts the drivers in), its dispatch table and LLVM.
const QStringList kDriver = {u"libGLX_mesa"_qs, u"_dri.so"_qs, u"libgallium"_qs, u"libglapi"_qs, u"libLLVM"_qs};
const QString kPanelTitle = u"Framewell transition"_qs;
// The release delay (4 s), the helper's end after its input closes, and slack for a busy machine.
constexpr int kHelperEndMs = 12000;

pid_t parentOf(pid_t pid)
{
    QFile f(u"/proc/%1/stat"_qs.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    return pid_t(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}

bool ended(pid_t pid)
{
    const std::string state = processState(pid);
    return state.empty() || state[0] == 'Z';
}

// The helper's descriptors that are also the program's: sockets, pipes and files the two share,
// past its standard channels and the answers it writes to the program on a copy of its output.
std::vector<std::string> sharedDescriptors(pid_t helper, pid_t program)
{
    std::set<std::string> programs;
    for (const auto& [fd, target] : processDescriptors(program))
        programs.insert(target);
    std::vector<std::string> shared;
    for (const auto& [fd, target] : processDescriptors(helper)) {
        const bool unique = target.starts_with("socket:") || target.starts_with("pipe:")
            || (target.starts_with("/") && !target.starts_with("/dev/"));
        if (fd > 3 && unique && programs.count(target))
            shared.push_back(std::to_string(fd) + " " + target);
    }
    return shared;
}

// A transition panel as the server showed it: its process, how it differs from the recipe of
// our panels over the desktop (unmanaged, casting no shadow where compositing managers look,
// picom's _COMPTON_SHADOW, taking no click; empty when it follows it) and where it was.
struct SeenPanel {
    pid_t owner = 0;
    std::string offRecipe;
    Rect frame;
};

// Catches the helper's panel from the server's own events, on a thread and a connection of its
// own that wake at the map: the panel shows for the half second the animation takes, shorter
// than a test descheduled on crowded cores may take between two looks at the windows.
class PanelWatcher {
public:
    PanelWatcher(const XSession& s, pid_t program) : c_(xcb_connect(s.display().constData(), nullptr)), program_(program)
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        thread_ = std::thread([this] { run(); });
    }
    ~PanelWatcher()
    {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }
    std::optional<SeenPanel> seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void forget()
    {
        std::lock_guard lock(mutex_);
        seen_.reset();
    }

private:
    void run()
    {
        while (!stop_ && !xcb_connection_has_error(c_)) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const int type = e->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY)
                    mapped(*reinterpret_cast<xcb_map_notify_event_t*>(e));
                if (type == XCB_CONFIGURE_NOTIFY)
                    moved(*reinterpret_cast<xcb_configure_notify_event_t*>(e));
                free(e);
            }
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&p, 1, 50);
        }
    }
    void mapped(const xcb_map_notify_event_t& e)
    {
        if (title(e.window) != kPanelTitle.toStdString())
            return;
        const std::vector<std::uint32_t> pid = property(e.window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (pid.size() != 1 || pid_t(pid[0]) == program_)
            return;
        SeenPanel panel{pid_t(pid[0]), {}, {}};
        if (!e.override_redirect)
            panel.offRecipe += "managed; ";
        if (property(e.window, atom("_COMPTON_SHADOW"), XCB_ATOM_CARDINAL) != std::vector<std::uint32_t>{0})
            panel.offRecipe += "may cast a shadow; ";
        auto* input = xcb_shape_get_rectangles_reply(c_, xcb_shape_get_rectangles(c_, e.window, XCB_SHAPE_SK_INPUT), nullptr);
        if (!input || input->rectangles_len != 0)
            panel.offRecipe += "takes clicks; ";
        free(input);
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, e.window), nullptr);
        if (g)
            panel.frame = Rect(g->x, g->y, g->width, g->height);
        free(g);
        std::lock_guard lock(mutex_);
        if (!seen_) {
            seen_ = panel;
            window_ = e.window;
        }
    }
    // The panel is a child of the root: where it moves is where the server puts it on the screen.
    void moved(const xcb_configure_notify_event_t& e)
    {
        std::lock_guard lock(mutex_);
        if (seen_ && e.window == window_)
            seen_->frame = Rect(e.x, e.y, e.width, e.height);
    }
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    std::vector<std::uint32_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, type, 0, 16), nullptr);
        std::vector<std::uint32_t> out;
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return out;
    }
    std::string title(xcb_window_t w)
    {
        for (xcb_atom_t name : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, XCB_ATOM_ANY, 0, 64), nullptr);
            std::string t = r && r->format == 8
                ? std::string(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r))
                : std::string();
            free(r);
            if (!t.empty())
                return t;
        }
        return {};
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
    pid_t program_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::optional<SeenPanel> seen_;
    xcb_window_t window_ = XCB_NONE;
    std::thread thread_;
};

class ProgramTransitionsX11 : public ::testing::Test {
protected:
    ProgramTransitionsX11() : session({1920, 1080, true, true}) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.ok()) << session.error();
        if (session.windowManager() == QLatin1String("evilwm"))
            GTEST_SKIP() << "evilwm's activation from a pager only focuses: the window is not raised";
        one = session.startXterm(u"stacked one"_qs, {u"-geometry"_qs, u"80x24+200+150"_qs});
        two = session.startXterm(u"stacked two"_qs, {u"-geometry"_qs, u"80x24+200+150"_qs});
        ASSERT_TRUE(one.window && two.window) << session.error();
        ASSERT_TRUE(session.activate(one.window)) << "the first xterm did not become active";
    }

    // Next Window in Stack once the stack wears its badge; the xterm it should bring forward.
    xcb_window_t nextInStack()
    {
        EXPECT_TRUE(session.waitFor([&] { return programWindowShown(session, u"Framewell stack badge"_qs); }, 10000))
            << "the two xterms never formed a stack\n" << programLog(session).toStdString();
        const xcb_window_t to = session.activeWindow() == one.window ? two.window : one.window;
        chord(session, {ControlL, AltL, BracketRight});
        return to;
    }

    XSession session;
    XSession::Client one, two;
};

class ProgramTransitionX11 : public ProgramTransitionsX11, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramTransitionX11, IsDrawnByTheHelperLeavesNoDriverInTheProgramAndEndsAfterIt)
{
    const pid_t program = startProgram(session, {{u"stackTransition"_qs, QString::fromLatin1(GetParam())}});
    ASSERT_TRUE(program) << session.error() << programLog(session).toStdString();
    PanelWatcher watcher(session, program);
    const QString told = u"Transitions helper"_qs;
    const QString late = u"Transitions helper did not answer in time: ended"_qs;

    // A helper started cold beside many others on starved cores may miss the switch's bounds: it
    // greets after 8 s (the switch goes without it, and keeps it for the next one) or answers too
    // late and is ended, which the program tells. Either way the switch goes on without it, as
    // designed, and the next switch must be drawn by a helper and go as it should.
    std::optional<Rect> slot;
    std::optional<SeenPanel> panel;
    pid_t parent = 0;
    std::vector<std::string> shared;
    qsizetype toldBefore = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        watcher.forget();
        slot = session.wmFrame(one.window);
        const xcb_window_t to = nextInStack();
        session.waitFor([&] { return (panel = watcher.seen()).has_value(); }, 10000);
        if (panel) {
            parent = parentOf(panel->owner);
            shared = sharedDescriptors(panel->owner, program);
        }
        EXPECT_TRUE(session.waitFor([&] { return session.activeWindow() == to; }, 10000))
            << "the other xterm did not come forward (switch " << attempt + 1 << ")";
        const bool greetedLate = !panel && !childProcesses(program).isEmpty() && !programLog(session).contains(told);
        if (!greetedLate) {
            // Let go a few seconds after the switch: the helper ends.
            if (panel) {
                EXPECT_TRUE(session.waitFor([&] { return ended(panel->owner); }, kHelperEndMs))
                    << "the helper outlived the release";
            }
            EXPECT_TRUE(session.waitFor([&] { return childProcesses(program).isEmpty(); }, kHelperEndMs))
                << childProcesses(program).toStdString();
        }
        if (attempt == 0 && (greetedLate || programLog(session).contains(late))) {
            toldBefore = programLog(session).count(told);
            continue;
        }
        break;
    }
    ASSERT_TRUE(panel) << "no transition panel of the helper's; ours: " << windowOwners(session, kPanelTitle).size()
                       << "; the program's children: " << childProcesses(program).toStdString() << "\n"
                       << programLog(session).toStdString();
    ASSERT_TRUE(slot);
    // Where the server last put it: under a compositor a panel is made a pixel wider and back
    // just after its first map.
    if (const auto last = watcher.seen())
        panel->frame = last->frame;
    EXPECT_EQ(panel->offRecipe, "");
    // The genie covers the window itself; the cards their slot and round it, where they slide.
    if (GetParam() == std::string("genie"))
        EXPECT_EQ(panel->frame, *slot);
    else
        EXPECT_TRUE(panel->frame.contains(*slot) && panel->frame.width() > slot->width()) << toString(panel->frame).toStdString();
    EXPECT_EQ(parent, program);
    EXPECT_EQ(shared, std::vector<std::string>{});
    // Nothing told of the switch the helper drew.
    EXPECT_EQ(programLog(session).count(told), toldBefore) << programLog(session).toStdString();
    EXPECT_EQ(mappedLibraries(program, kDriver), QStringList());

    // Another switch starts another helper, which ends at once with a program that is killed.
    // Found as the program's child, not by its panel: that it draws is the first switch's to
    // show, and a helper started cold on a crowded machine may miss its run's bound (8 s), as
    // designed, and the switch then goes without it.
    const xcb_window_t back = nextInStack();
    pid_t second = 0;
    const auto started = [&] { return (second = childProcesses(program).section(u' ', 0, 0).toInt()) > 0; };
    ASSERT_TRUE(session.waitFor(started, 10000)) << programLog(session).toStdString();
    EXPECT_NE(second, panel->owner);
    EXPECT_TRUE(session.waitFor([&] { return session.activeWindow() == back; }, 20000));
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    EXPECT_TRUE(session.waitFor([&] { return ended(second); }, 5000)) << "the helper outlived the program";
    session.waitForExit(program);
}

INSTANTIATE_TEST_SUITE_P(ShuffleAndGenie, ProgramTransitionX11, ::testing::Values("shuffle", "genie"));

TEST_F(ProgramTransitionsX11, WithoutItsHelperTheStackSwitchesAtOnceAndSaysWhyOnce)
{
    // The program alone in a folder: no helper beside it, none in a libexec folder near it.
    const QString alone = session.directory() + u"/alone"_qs;
    ASSERT_TRUE(QDir().mkpath(alone + u"/bin"_qs));
    const QString copy = alone + u"/bin/framewell"_qs;
    ASSERT_TRUE(QFile::copy(fw::test::framewellPath(), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
    const pid_t program = startProgram(session, {}, {}, copy);
    ASSERT_TRUE(program) << session.error() << programLog(session).toStdString();

    bool panel = false;
    for (int i = 0; i < 2; ++i) {
        const xcb_window_t to = nextInStack();
        EXPECT_TRUE(session.waitFor([&] {
            panel = panel || !windowOwners(session, kPanelTitle).empty();
            return session.activeWindow() == to;
        }, 10000)) << "switch " << i + 1 << " brought nothing forward\n" << programLog(session).toStdString();
    }
    EXPECT_FALSE(panel) << "a transition panel showed";
    EXPECT_EQ(programLog(session).count(u"Transitions helper did not start"_qs), 1) << programLog(session).toStdString();
    EXPECT_EQ(childProcesses(program), QString());
    EXPECT_EQ(session.terminate(program, 10000), std::optional<int>(0));
}

// Fake helpers: a script for each way a helper can fail the program, whether the GPU counts as
// drawing after it (not known yet: a helper still starting is kept for the next run) and whether
// the helper is ended before the presenter goes.
struct FakeHelper {
    const char* name;
    const char* script;
    std::optional<bool> gpu;
    bool endedFirst = true;
};

TEST(TransitionHelperX11, AHelperThatFailsTheProgramIsEndedInTimeAndTheShuffleBeginsOnce)
{
    if (const auto why = XSession::defaultRunOnlySkip("the helpers here show no window, so no window manager takes part"))
        GTEST_SKIP() << *why;
    XSession session({1920, 1080, false});
    ASSERT_TRUE(session.ok()) << session.error();
    SessionApp app(session);
    QtClock clock;
    const std::vector<FakeHelper> helpers = {
        {"silent", "exec sleep 60", std::nullopt, false},
        {"ended", "exit 3", false},
        {"broken", "printf 'Z\\0\\0\\0\\0'; exec sleep 60", false},
        {"greets, then silent", "printf 'H\\1\\0\\0\\0\\1'; exec sleep 60", true},
    };
    auto shuffle = std::make_shared<CardShuffle>();
    shuffle->scene.area = shuffle->scene.slot = Rect(100, 100, 400, 300);
    shuffle->scene.beneath = {shuffle->scene.slot};
    shuffle->captures = {TransitionCapture::whole(PixelImage(4, 3, 0xff000000))};
    for (const FakeHelper& fake : helpers) {
        const QString path = session.directory() + u"/fake-helper-"_qs + QString::number(&fake - helpers.data());
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + fake.script + "\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QString before = childProcesses(::getpid());
        auto owned = std::make_unique<HelperTransitionPresenter>(clock, nullptr, path);
        HelperTransitionPresenter& presenter = *owned;
        int begun = 0;
        bool done = false;
        auto play = [&]() -> Task<void> {
            std::function<void()> begin = [&] { ++begun; };
            co_await presenter.presentCards(shuffle, std::move(begin), CardShuffle::duration);
            done = true;
        };
        TaskScope tasks(clock);
        tasks.spawn(play());
        const QString started = childProcesses(::getpid());
        EXPECT_NE(started, before) << fake.name << ": no helper started";
        // The bound and a little more: nothing waits past it.
        const int bound = int(toMilliseconds(HelperTransitionPresenter::startBound)) + 2000;
        EXPECT_TRUE(session.waitFor([&] { return done; }, bound)) << fake.name;
        EXPECT_EQ(begun, 1) << fake.name;
        std::optional<bool> gpu;
        presenter.askGpu([&](bool answer) { gpu = answer; });
        EXPECT_EQ(gpu, fake.gpu) << fake.name;
        if (!fake.endedFirst) {
            EXPECT_NE(childProcesses(::getpid()), before) << fake.name << ": a helper still starting was ended";
            owned.reset();
        }
        EXPECT_TRUE(session.waitFor([&] { return childProcesses(::getpid()) == before; }, 2000))
            << fake.name << ": the helper still runs: " << childProcesses(::getpid()).toStdString();
    }
}

} // namespace
} // namespace fw
