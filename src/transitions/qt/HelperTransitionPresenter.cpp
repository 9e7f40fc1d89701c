// Transitions drawn by the helper program: its start, the runs handed to it and its answers awaited
// with a bound, its release after the last transition, and its end by pid when it fails.
#include "transitions/qt/HelperTransitionPresenter.h"

#include "base/ChildDescriptors.h"
#include "base/FreedMemory.h"
#include "base/HelperPrograms.h"
#include "base/Log.h"
#include "overlay/OverlayWindow.h"
#include "platform/PanelStacking.h"
#include "transitions/TransitionStream.h"
#include "transitions/qt/GlTransitionPresenter.h"
#include "transitions/qt/TransitionPanel.h"

#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace fw {

namespace {

using Kind = TransitionMessageKind;

// The size asked for the helper's input pipe (the system's bound for a user's pipe by default).
constexpr int kInputPipeBytes = 1024 * 1024;

// The lowest of our shown panels that stand above a shader transition's (notices, pickers,
// switchers): the helper's panels go under it.
WindowId ceilingPanel()
{
    const OverlayWindow* lowest = nullptr;
    for (const OverlayWindow* p : OverlayWindow::allPanels()) {
        if (p->isOrderedIn() && p->level() > TransitionPanel::shaderLevel && (!lowest || p->level() < lowest->level()))
            lowest = p;
    }
    return lowest ? WindowId(lowest->winId()) : 0;
}

} // namespace

struct HelperTransitionPresenter::Helper {
    QProcess* process = nullptr;
    // The receiver of our handlers of the process's signals: they go with it.
    std::unique_ptr<QObject> handlers = std::make_unique<QObject>();
    TransitionStreamReader reader{Kind::hello, Kind::covered, Kind::done};
    bool greeted = false;
    // It has covered the windows of a run: its first run, which builds its programs and
    // textures, is behind it.
    bool drew = false;
    TimerId helloBound = 0;
    // Runs waiting for the greeting, in order: their ids and their messages.
    std::vector<std::pair<std::uint32_t, QByteArray>> unsent;

    // Our handlers go at once (the process may be in one of its signals now).
    void dropHandlers()
    {
        process->disconnect(handlers.get());
        handlers.release()->deleteLater();
    }
};

struct HelperTransitionPresenter::Run {
    std::uint32_t id = 0;
    bool covered = false;
    bool done = false;
    bool failed = false;   // the helper was forgotten
    CancelToken wake;      // ends the wait for an answer

    // Wakes the waiting task on the next turn of the loop, never inside the process's signal.
    static void wakeSoon(Clock& clock, const std::shared_ptr<Run>& run)
    {
        clock.schedule(Duration::zero(), [weak = std::weak_ptr<Run>(run)] {
            if (auto r = weak.lock())
                r->wake.cancel();
        });
    }
};

HelperTransitionPresenter::HelperTransitionPresenter(Clock& clock, PanelStacking* stacking, QString executable)
    : clock_(clock), stacking_(stacking), executable_(std::move(executable))
{
}

// The program ends: the helper is ended by its pid and reaped (a process killed ends at once).
HelperTransitionPresenter::~HelperTransitionPresenter()
{
    clock_.cancel(releaseTimer_);
    if (running_) {
        clock_.cancel(running_->helloBound);
        running_->dropHandlers();
        ending_.push_back({running_->process, 0});
        running_.reset();
    }
    for (const Ending& e : ending_) {
        clock_.cancel(e.bound);
        e.process->disconnect();
        e.process->kill();
        e.process->waitForFinished(1000);
        delete e.process;
    }
}

QString HelperTransitionPresenter::helperPath() { return helperProgramPath(QStringLiteral("framewell-transitions")); }

bool HelperTransitionPresenter::translucentPanels()
{
    PanelStacking* stacking = stacking_ ? stacking_ : OverlayWindow::stacking();
    return !stacking || stacking->compositing();
}

bool HelperTransitionPresenter::gpuAvailable()
{
    if (gpu_ == false)
        return false;
    // Started now, it makes its context while the windows' pictures are taken.
    if (helper())
        armRelease();
    return true;
}

void HelperTransitionPresenter::askGpu(std::function<void(bool)> answer)
{
    if (gpu_) {
        answer(*gpu_);
        return;
    }
    gpuAsks_.push_back(std::move(answer));
    helper();
}

HelperTransitionPresenter::Helper* HelperTransitionPresenter::helper()
{
    if (running_ || gpu_ == false)
        return running_.get();
    // The helper draws on the program's X display; on another platform (offscreen) there is none.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        decideGpu(false);
        return nullptr;
    }
    auto made = std::make_unique<Helper>();
    auto* process = new QProcess;
    made->process = process;
    // What the libraries say on the helper's error channel (the driver's notes) goes to the
    // debug log, never to the user's terminal.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // It ends with the program however the program ends, and keeps none of its descriptors. Its
    // input holds a run's pictures in a few reads rather than many.
    process->setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, kInputPipeBytes);
        closeDescriptorsOnExec();
    });
    QObject* handlers = made->handlers.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, handlers, [this] { readAnswers(); });
    QObject::connect(process, &QProcess::readyReadStandardError, handlers, [process] {
        const QByteArray said = process->readAllStandardError();
        if (log::enabled(LogCategory::App, LogLevel::Debug))
            log::debug(LogCategory::App, "Transitions helper: %{public}s", QString::fromUtf8(said).trimmed());
    });
    QObject::connect(process, &QProcess::finished, handlers, [this](int code, QProcess::ExitStatus status) {
        readAnswers();
        forget(status == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("ended with %1").arg(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, handlers, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            forget(QStringLiteral("did not start"));
    });
    made->helloBound = clock_.callAfter<int>(helloBound, alive_, [this] {
        if (running_)
            running_->helloBound = 0;
        if (running_ && !running_->greeted)
            forget(QStringLiteral("did not say whether it draws in time"));
    });
    running_ = std::move(made);
    log::debug(LogCategory::App, "Transitions helper: starting %{public,path}s", executable_);
    process->start(executable_, {});
    return running_.get();
}

std::shared_ptr<HelperTransitionPresenter::Run> HelperTransitionPresenter::send(const TransitionMessage& message)
{
    Helper* helper = this->helper();
    if (!helper)
        return nullptr;
    TransitionMessage numbered = message;
    numbered.run = nextRun_++;
    const QByteArray bytes = encodeTransitionMessage(numbered);
    if (bytes.isEmpty()) {
        log::info(LogCategory::App, "Transitions helper: a run too large to send; the switch goes on without animation");
        return nullptr;
    }
    clock_.cancel(releaseTimer_);
    releaseTimer_ = 0;
    auto run = std::make_shared<Run>();
    run->id = numbered.run;
    runs_[run->id] = run;
    if (helper->greeted)
        helper->process->write(bytes);
    else
        helper->unsent.emplace_back(run->id, bytes);
    return run;
}

Duration HelperTransitionPresenter::coverBound() const
{
    return running_ && running_->drew ? answerBound : startBound;
}

Task<bool> HelperTransitionPresenter::awaitAnswer(std::shared_ptr<Run> run, bool Run::*answer, Duration bound)
{
    const Duration until = clock_.now() + bound;
    while (!((*run).*answer) && !run->failed && clock_.now() < until) {
        run->wake = CancelToken::make();
        const bool slept = co_await clock_.sleep(until - clock_.now(), run->wake);
        (void)slept;
    }
    co_return (*run).*answer;
}

void HelperTransitionPresenter::finish(const std::shared_ptr<Run>& run, bool answered)
{
    // A run never sent is dropped: the helper, still starting, is kept for the next one.
    const bool unsent = running_ && std::erase_if(running_->unsent, [&](const auto& u) { return u.first == run->id; });
    if (!unsent && !answered && !run->failed)
        forget(QStringLiteral("did not answer in time"));
    runs_.erase(run->id);
    armRelease();
}

Task<void> HelperTransitionPresenter::playShader(std::uint32_t effect, std::vector<TransitionLayer> layers,
                                                 Duration duration, RevealAction reveal)
{
    std::shared_ptr<Run> run;
    if (!layers.empty()) {
        TransitionMessage message;
        message.kind = Kind::shader;
        message.effect = effect;
        message.below = ceilingPanel();
        message.duration = duration;
        message.layers = std::move(layers);
        run = send(message);
    }
    if (!run) {
        co_await reveal();
        co_return;
    }
    const bool covered = co_await awaitAnswer(run, &Run::covered, coverBound());
    // A helper that has not covered the windows is gone before they move: its pictures never
    // show over windows already in their places.
    if (!covered)
        finish(run, false);
    co_await reveal();
    if (!covered)
        co_return;
    bool done = false;
    if (running_ && !run->failed) {
        running_->process->write(encodeTransitionMessage({Kind::revealed, run->id}));
        done = co_await awaitAnswer(run, &Run::done, duration + doneMargin);
    }
    finish(run, done);
}

Task<void> HelperTransitionPresenter::presentCards(std::shared_ptr<const CardShuffle> shuffle,
                                                   std::function<void()> begin, Duration duration)
{
    std::shared_ptr<Run> run;
    if (shuffle) {
        TransitionMessage message;
        message.kind = Kind::cards;
        message.duration = duration;
        message.shuffle = std::move(shuffle);
        run = send(message);
    }
    if (!run) {
        begin();
        co_return;
    }
    const bool covered = co_await awaitAnswer(run, &Run::covered, coverBound());
    if (!covered)
        finish(run, false);
    begin();
    if (!covered)
        co_return;
    const bool done = co_await awaitAnswer(run, &Run::done, duration + doneMargin);
    finish(run, done);
}

void HelperTransitionPresenter::readAnswers()
{
    while (running_ && running_->process->bytesAvailable() > 0) {
        Helper& helper = *running_;
        const QByteArray bytes = helper.process->read(helper.reader.wanted());
        const std::optional<TransitionMessage> message = helper.reader.take(bytes);
        if (helper.reader.failed()) {
            forget(QStringLiteral("broke the conversation: ") + helper.reader.error());
            return;
        }
        if (message)
            answer(*message);
    }
}

void HelperTransitionPresenter::answer(const TransitionMessage& message)
{
    Helper& helper = *running_;
    if (message.kind == Kind::hello) {
        if (helper.greeted) {
            forget(QStringLiteral("said twice whether it draws"));
            return;
        }
        helper.greeted = true;
        clock_.cancel(std::exchange(helper.helloBound, 0));
        log::debug(LogCategory::App, "Transitions helper: draws with the GPU: %{bool}d", message.gpu);
        decideGpu(message.gpu);
        for (const auto& [id, bytes] : std::exchange(helper.unsent, {}))
            helper.process->write(bytes);
        armRelease();
        return;
    }
    const auto it = runs_.find(message.run);
    const bool inTurn = helper.greeted && it != runs_.end()
        && (message.kind == Kind::covered ? !it->second->covered : it->second->covered && !it->second->done);
    if (!inTurn) {
        forget(QStringLiteral("answered out of turn"));
        return;
    }
    (message.kind == Kind::covered ? it->second->covered : it->second->done) = true;
    helper.drew = helper.drew || message.kind == Kind::covered;
    Run::wakeSoon(clock_, it->second);
}

void HelperTransitionPresenter::decideGpu(bool available)
{
    if (!gpu_)
        gpu_ = available;
    for (auto& answer : std::exchange(gpuAsks_, {}))
        answer(*gpu_);
}

void HelperTransitionPresenter::forget(const QString& why)
{
    if (!running_)
        return;
    std::unique_ptr<Helper> helper = std::move(running_);
    if (helper->greeted)
        log::info(LogCategory::App, "Transitions helper %{public}s: ended; the next transition starts it again", why);
    else
        log::info(LogCategory::App, "Transitions helper %{public}s: stacks switch without animation from now on", why);
    clock_.cancel(helper->helloBound);
    clock_.cancel(releaseTimer_);
    releaseTimer_ = 0;
    helper->dropHandlers();
    keepUntilEnded(helper->process, true);
    for (const auto& [id, run] : std::exchange(runs_, {})) {
        run->failed = true;
        Run::wakeSoon(clock_, run);
    }
    if (!helper->greeted)
        decideGpu(false);
    giveBackFreedMemory();
}

void HelperTransitionPresenter::armRelease()
{
    if (!running_ || !running_->greeted || !runs_.empty())
        return;
    clock_.cancel(releaseTimer_);
    const Duration delay = gpu_.value_or(false) ? GlTransitionPresenter::gpuReleaseDelay : Duration::zero();
    releaseTimer_ = clock_.callAfter<int>(delay, alive_, [this] { letGo(); });
}

void HelperTransitionPresenter::letGo()
{
    releaseTimer_ = 0;
    if (!running_ || !runs_.empty())
        return;
    std::unique_ptr<Helper> helper = std::move(running_);
    clock_.cancel(helper->helloBound);
    helper->dropHandlers();
    log::debug(LogCategory::App, "Transitions helper: let go");
    // Its input closed, it ends.
    helper->process->closeWriteChannel();
    keepUntilEnded(helper->process, false);
    // What the runs' pictures and messages took.
    giveBackFreedMemory();
}

void HelperTransitionPresenter::keepUntilEnded(QProcess* process, bool kill)
{
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    if (kill)
        process->kill();
    const TimerId bound = kill ? 0 : clock_.callAfter<int>(endBound, alive_, [process] { process->kill(); });
    ending_.push_back({process, bound});
    QObject::connect(process, &QProcess::finished, process, [this, process] {
        const auto it =
            std::find_if(ending_.begin(), ending_.end(), [process](const Ending& e) { return e.process == process; });
        if (it != ending_.end()) {
            clock_.cancel(it->bound);
            ending_.erase(it);
        }
        process->deleteLater();
    });
}

} // namespace fw
