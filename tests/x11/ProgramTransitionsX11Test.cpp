// The program's transitions helper as the program meets it on a real server: a helper that says
// nothing, ends at once, breaks the conversation or greets and then falls silent is ended by its
// pid within the bound, and the shuffle begins exactly once all the same.
#include "base/QtClock.h"
#include "base/TaskScope.h"
#include "transitions/CardShuffle.h"
#include "transitions/qt/HelperTransitionPresenter.h"
#include "x11/ProgramSession.h"
#include "x11/XSession.h"

#include <QFile>

#include <gtest/gtest.h>

namespace fw {
namespace {

using namespace test;

// Fake helpers: a script for each way a helper can fail the program, and whether the GPU counts
// as drawing after it.
struct FakeHelper {
    const char* name;
    const char* script;
    bool gpu;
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
        {"silent", "exec sleep 60", false},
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
        HelperTransitionPresenter presenter(clock, nullptr, path);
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
        const int bound = int(toMilliseconds(HelperTransitionPresenter::answerBound)) + 2000;
        EXPECT_TRUE(session.waitFor([&] { return done; }, bound)) << fake.name;
        EXPECT_EQ(begun, 1) << fake.name;
        std::optional<bool> gpu;
        presenter.askGpu([&](bool answer) { gpu = answer; });
        EXPECT_EQ(gpu, std::optional<bool>(fake.gpu)) << fake.name;
        EXPECT_TRUE(session.waitFor([&] { return childProcesses(::getpid()) == before; }, 2000))
            << fake.name << ": the helper still runs: " << childProcesses(::getpid()).toStdString();
    }
}

} // namespace
} // namespace fw
