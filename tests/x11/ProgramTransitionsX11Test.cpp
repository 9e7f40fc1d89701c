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

#include <csignal>
#include <memory>
#include <optional>
#include <set>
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

// How the panel differs from the recipe of our panels over the desktop: unmanaged, casting no
// shadow where compositing managers look (picom's _COMPTON_SHADOW), taking no click; empty when
// it follows it.
std::string panelOffRecipe(XSession& session, xcb_window_t panel)
{
    xcb_connection_t* c = session.connection();
    std::string off;
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, panel), nullptr);
    if (!attributes || !attributes->override_redirect)
        off += "managed; ";
    free(attributes);
    static const char name[] = "_COMPTON_SHADOW";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    auto* shadow = atom ? xcb_get_property_reply(c, xcb_get_property(c, 0, panel, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                                                 nullptr)
                        : nullptr;
    const bool none = shadow && xcb_get_property_value_length(shadow) == 4
        && *static_cast<const std::uint32_t*>(xcb_get_property_value(shadow)) == 0;
    if (!none)
        off += "may cast a shadow; ";
    free(shadow);
    free(atom);
    auto* input = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, panel, XCB_SHAPE_SK_INPUT), nullptr);
    if (!input || input->rectangles_len != 0)
        off += "takes clicks; ";
    free(input);
    return off;
}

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

    // A transition panel the server shows that is not the program's own, with its process, how
    // it differs from our panels' recipe and where it is (read while it shows); 0: none.
    xcb_window_t helperPanel(pid_t program, pid_t& owner, std::string& offRecipe, std::optional<Rect>& frame)
    {
        for (xcb_window_t w : programWindows(session)) {
            const pid_t pid = windowPid(session, w);
            if (session.windowTitle(w) == kPanelTitle && pid != program) {
                owner = pid;
                offRecipe = panelOffRecipe(session, w);
                frame = contentRect(session, w);
                return w;
            }
        }
        return XCB_NONE;
    }

    XSession session;
    XSession::Client one, two;
};

class ProgramTransitionX11 : public ProgramTransitionsX11, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramTransitionX11, IsDrawnByTheHelperLeavesNoDriverInTheProgramAndEndsAfterIt)
{
    const pid_t program = startProgram(session, {{u"stackTransition"_qs, QString::fromLatin1(GetParam())}});
    ASSERT_TRUE(program) << session.error() << programLog(session).toStdString();

    xcb_window_t to = nextInStack();
    const std::optional<Rect> slot = session.wmFrame(one.window);
    pid_t helper = 0;
    std::string offRecipe;
    std::optional<Rect> panel;
    const auto drawn = [&] {
        return session.waitFor([&] { return helperPanel(program, helper, offRecipe, panel) != XCB_NONE; }, 10000);
    };
    bool shown = drawn();
    EXPECT_TRUE(session.waitFor([&] { return session.activeWindow() == to; }, 10000))
        << "the other xterm did not come forward";
    // A helper started cold beside many others on two cores may not have said hello within the
    // switch's bound (8 s): that switch goes without it, as designed, and the helper, started,
    // is kept for the next one, which it draws.
    if (!shown && !childProcesses(program).isEmpty() && !programLog(session).contains(u"Transitions helper"_qs)) {
        to = nextInStack();
        shown = drawn();
        EXPECT_TRUE(session.waitFor([&] { return session.activeWindow() == to; }, 10000))
            << "the xterm behind did not come forward";
    }
    EXPECT_TRUE(shown) << "no transition panel of the helper's; ours: " << windowOwners(session, kPanelTitle).size()
                       << "; the program's children: " << childProcesses(program).toStdString() << "\n"
                       << programLog(session).toStdString();
    ASSERT_TRUE(helper && slot && panel);
    EXPECT_EQ(offRecipe, "");
    // The genie covers the window itself; the cards their slot and round it, where they slide.
    if (GetParam() == std::string("genie"))
        EXPECT_EQ(*panel, *slot);
    else
        EXPECT_TRUE(panel->contains(*slot) && panel->width() > slot->width()) << toString(*panel).toStdString();
    EXPECT_EQ(parentOf(helper), program);
    EXPECT_EQ(sharedDescriptors(helper, program), std::vector<std::string>{});
    EXPECT_EQ(mappedLibraries(program, kDriver), QStringList());

    // Let go a few seconds after the switch: it ends, and no failure is told.
    EXPECT_TRUE(session.waitFor([&] { return ended(helper); }, kHelperEndMs)) << "the helper outlived the release";
    EXPECT_TRUE(session.waitFor([&] { return childProcesses(program).isEmpty(); })) << childProcesses(program).toStdString();
    EXPECT_FALSE(programLog(session).contains(u"Transitions helper"_qs)) << programLog(session).toStdString();
    EXPECT_EQ(mappedLibraries(program, kDriver), QStringList());

    // Another switch starts another helper, which ends at once with a program that is killed.
    // Found as the program's child, not by its panel: that it draws is the first switch's to
    // show, and a helper started cold on a crowded machine may miss its run's bound (8 s), as
    // designed, and the switch then goes without it.
    const xcb_window_t back = nextInStack();
    pid_t second = 0;
    const auto started = [&] { return (second = childProcesses(program).section(u' ', 0, 0).toInt()) > 0; };
    ASSERT_TRUE(session.waitFor(started, 10000)) << programLog(session).toStdString();
    EXPECT_NE(second, helper);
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
    ASSERT_TRUE(QFile::copy(QStringLiteral(FW_FRAMEWELL_PATH), copy));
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
