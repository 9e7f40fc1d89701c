// The program after a stretch of work, on a real server (Xvfb, the test window manager, trayer
// as the tray host, two monitors, twenty windows): an xterm that keeps writing and renaming its
// icon is dragged by its title bar into the halves of the right monitor's picker and placed by
// the "place" key, over and over; then the user does nothing, and the program takes under
// 0.1 % of a core, as just after its start (nothing the work set going keeps waking it, nor a
// client's changes of its own properties).
#include "layout/ScreenGeometry.h"
#include "layout/SnapLayout.h"
#include "snap/AppliedLayouts.h"
#include "snap/PickerGeometry.h"
#include "stacks/StackRefresh.h"
#include "x11/DragSteps.h"
#include "x11/FakeKeys.h"
#include "x11/ProgramSession.h"
#include "x11/XSession.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace fw {
namespace {

using namespace test;

// The processor share a process takes over the next `ms` of wall time, in percent of one core.
double cpuPercentOver(XSession& session, pid_t pid, int ms)
{
    const long long before = cpuNanoseconds(pid);
    QElapsedTimer wall;
    wall.start();
    session.waitFor([&] { return wall.elapsed() >= ms; }, ms + 1000);
    const long long used = cpuNanoseconds(pid) - before;
    return 100.0 * double(used) / 1e9 / (double(wall.elapsed()) / 1000.0);
}

class Desk {
public:
    explicit Desk(XSession& s) : s_(s) {}

    bool start()
    {
        if (!s_.splitIntoTwoMonitors() || !startTrayHost(s_))
            return false;
        s_.startTestClient(u"other"_qs, {"--count", "18", "--size", "400x300", "--position", "100,100"});
        // On the right monitor, offered by snap assist for the half the xterm leaves free.
        s_.startTestClient(u"offered"_qs, {"--size", "400x300", "--position", "2700,650"});
        // The xterm keeps writing and renaming its icon 20 times a second, as a terminal running
        // a build does: its content and its own properties change, nothing of the desktop's
        // state does (its title stays, by which it is found).
        term_ = s_.startXterm(u"worked"_qs, {u"-geometry"_qs, u"80x24+2100+300"_qs, u"-e"_qs, u"sh"_qs, u"-c"_qs,
                                              u"i=0; while :; do i=$((i+1)); echo $i; printf '\\033]1;w%s\\007' $i; "
                                              u"sleep 0.05; done"_qs});
        return term_.window && s_.activate(term_.window);
    }
    xcb_window_t term() const { return term_.window; }

    Rect half(RegionNumber region) const { return regionFrames(SnapLayout::builtIns().front(), right_).at(region); }

    // Where the xterm stands in a half of the right monitor: at its origin, on its cell grid.
    bool inHalf(RegionNumber region)
    {
        const Rect target = half(region);
        const auto f = s_.wmFrame(term_.window);
        return f && f->origin == target.origin && f->width() <= target.width() && target.width() - f->width() < 20;
    }

    // A title-bar drag to the right monitor's top centre, released over a region of the
    // picker's first card ("Halves"); true once the xterm sits there.
    bool drag(RegionNumber region)
    {
        const Rect visible = topLeftVisibleFrame(right_);
        const PickerGeometry geometry = PickerGeometry::make(SnapLayout::builtIns(), false, pickerWidth(visible));
        const Rect panel = pickerFrame(visible, geometry.width, geometry.height);
        const Rect button = geometry.cards.front().regions.at(region);
        const Rect target = half(region);
        if (!startTitleBarDrag(s_, term_.window))
            return false;
        glideTo(s_, {visible.midX(), visible.minY() + 6}, 10);
        if (!s_.waitFor([&] { return programPanelAt(s_, panel); })) {
            s_.releaseButton(1);
            return false;
        }
        glideTo(s_, {panel.minX() + button.midX(), panel.minY() + button.midY()}, 4);
        const bool preview = s_.waitFor([&] { return programPanelAt(s_, target); });
        s_.releaseButton(1);
        return preview && s_.waitFor([&] { return inHalf(region); }) && settled(region);
    }

    // The place key on the focused xterm, then the keys that choose a half of "Halves" (Down
    // steps from the first region to the second) and Return; Escape ends the snap assist that
    // follows. True once the xterm sits there.
    bool placeByKeys(RegionNumber region)
    {
        // A click in the xterm ends the snap assist of the drag before; the xterm is active after.
        const auto frame = s_.wmFrame(term_.window);
        if (!frame)
            return false;
        s_.warpPointer(int(frame->midX()), int(frame->midY()));
        s_.pressButton(1);
        s_.releaseButton(1);
        if (!s_.activate(term_.window))
            return false;
        chord(s_, {ControlL, AltL, LetterP});
        if (!s_.waitFor([&] { return wmClass(s_, s_.inputFocus()).contains("framewell"); }))
            return false;
        if (region == 1)
            chord(s_, {ArrowDown});
        chord(s_, {Return});
        const bool placed = s_.waitFor([&] { return inHalf(region); }) && settled(region);
        chord(s_, {Escape});
        return placed && s_.waitFor([&] { return !wmClass(s_, s_.inputFocus()).contains("framewell"); });
    }

private:
    // The placement is committed (a press before would end its watch) once snap assist offers
    // the other window over the half the xterm left free.
    bool settled(RegionNumber region)
    {
        return s_.waitFor([&] { return programPanelAt(s_, half(1 - region), true); }, 10000);
    }

    XSession& s_;
    XSession::Client term_;
    const ScreenInfo right_{u"RIGHT"_qs, u"RIGHT"_qs, Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 1024), false};
};

TEST(ProgramIdleX11, AfterDragsAndHotKeysNothingKeepsItBusy)
{
    XSession session({3200, 1080, true, false});
    ASSERT_TRUE(session.ok()) << session.error();
    Desk desk(session);
    ASSERT_TRUE(desk.start()) << session.error();
    const pid_t program = startProgram(session);
    ASSERT_TRUE(program) << session.error() << "\n" << programLog(session).toStdString();
    ASSERT_TRUE(session.waitFor([&] { return trayIconEmbedded(session); }, 10000));

    // Drags and hot keys in turn (only the keys where the window manager draws no title bar).
    int placed = 0;
    constexpr int rounds = 3;
    for (int i = 0; i < rounds; ++i) {
        if (session.titleBars())
            placed += desk.drag(RegionNumber(i % 2)) ? 1 : 0;
        placed += desk.placeByKeys(RegionNumber((i + 1) % 2)) ? 1 : 0;
    }
    // The placements themselves are other tests' business: here they are the work the rest
    // comes after (a few a loaded window manager let slip change nothing of that).
    EXPECT_GE(placed, (session.titleBars() ? 2 * rounds : rounds) / 2) << programLog(session).toStdString();

    // The pointer rests away from every panel; the work's own tail ends: the stacks' refresh
    // keeps its busy pace for a while after the pointer's last move, then a pass at the idle pace
    // follows. Then nothing happens but the xterm's output.
    session.warpPointer(600, 900);
    const auto tail = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(stacks::StackRefresh::idleAfter) + stacks::StackRefresh::refreshInterval);
    session.waitFor([] { return false; }, int(tail.count()));
    const double busy = cpuPercentOver(session, program, 15000);
    std::printf("percent of a core at rest: %.3f\n", busy);
    // At rest the program takes well under 0.1 %; the bound leaves a tick or two to a machine
    // busy with other tests (a window watched for its every change took 0.27–0.67 %). Under the
    // sanitizers each instruction costs three to four times as much: the stacks' idle scan every
    // 5 s alone took 0.47 % there.
    constexpr double bound = FW_PROGRAM_SANITIZED ? 0.8 : 0.2;
    EXPECT_LT(busy, bound) << "percent of a core over 15 s of rest after the work";
    EXPECT_EQ(session.terminate(program, 10000), std::optional<int>(0));
}

} // namespace
} // namespace fw
