// The helper's conversation with the program: runs read with their bounds, played on the OpenGL
// presenter, and answered as they cover the windows and end.
#include "transitions/qt/helper/TransitionHelperSession.h"

#include "base/AtomicFile.h"
#include "transitions/qt/GlTransitionPresenter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {

using Kind = TransitionMessageKind;

// The most bytes one read takes: as much as the input pipe holds.
constexpr qsizetype kChunk = 1024 * 1024;

} // namespace

// A shader run's wait for the program's "revealed": take sets the flag and cancels the token that
// awaitRevealed sleeps on.
struct TransitionHelperSession::Waiting {
    bool revealed = false;
    CancelToken wake;
};

// chunk_ is the buffer every read fills, kChunk bytes; tasks_ holds the runs spawned on the clock.
TransitionHelperSession::TransitionHelperSession(Clock& clock, GlTransitionPresenter& presenter, int input, int output)
    : clock_(clock), presenter_(presenter), input_(input), output_(output), chunk_(std::size_t(kChunk)), tasks_(clock)
{
}

TransitionHelperSession::~TransitionHelperSession() = default;

void TransitionHelperSession::start()
{
    // The greeting comes first and says whether the presenter could make its GPU record, making it
    // now, so the program knows before it sends any run.
    say({Kind::hello, 0, presenter_.gpu() != nullptr});
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(input_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readInput(); });
}

// What the pipe holds, read without waiting, never past the message under way.
void TransitionHelperSession::readInput()
{
    while (!ended_) {
        // The reader's wanted() keeps each read inside the message under way: a message 40 bytes
        // short reads at most 40, even when the next one is already in the pipe.
        const ssize_t got = ::read(input_, chunk_.data(), std::size_t(std::min(reader_.wanted(), kChunk)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                end(1, QStringLiteral("its input failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // A read of zero bytes is the end of the input.
        if (got == 0) {
            // The program let us go, or went away.
            if (reader_.midMessage())
                end(1, QStringLiteral("its input ended inside a message"));
            else
                end(0);
            return;
        }
        // take gives a message only once its last byte has come; a partial read gives none and the
        // loop reads on.
        std::optional<TransitionMessage> message = reader_.take(chunk_.data(), qsizetype(got));
        if (reader_.failed())
            end(1, reader_.error());
        else if (message)
            take(std::move(*message));
    }
}

void TransitionHelperSession::take(TransitionMessage message)
{
    switch (message.kind) {
    // Each run plays as its own task, so reading goes on while it plays.
    case Kind::shader: tasks_.spawn(playShader(std::move(message))); return;
    case Kind::cards: tasks_.spawn(playCards(std::move(message))); return;
    case Kind::revealed: {
        const auto it = waiting_.find(message.run);
        // A "revealed" is taken once, and only for a shader run still waiting; one for an unknown
        // run, or a second one, ends the helper with status 1.
        if (it == waiting_.end() || it->second->revealed) {
            end(1, QStringLiteral("\"revealed\" came for run %1, which waits for none").arg(message.run));
            return;
        }
        it->second->revealed = true;
        // The wake runs on the next turn of the loop, not inside readInput; the weak pointer skips
        // it when the run has already ended.
        clock_.schedule(Duration::zero(), [weak = std::weak_ptr<Waiting>(it->second)] {
            if (auto w = weak.lock())
                w->wake.cancel();
        });
        return;
    }
    default: end(1, QStringLiteral("a message it is never sent")); return;
    }
}

Task<void> TransitionHelperSession::awaitRevealed(std::shared_ptr<Waiting> waiting)
{
    // Past revealBound the wait ends without the program's word, and the presenter animates
    // anyway.
    const Duration until = clock_.now() + revealBound;
    while (!waiting->revealed && clock_.now() < until) {
        waiting->wake = CancelToken::make();
        const bool slept = co_await clock_.sleep(until - clock_.now(), waiting->wake);
        (void)slept;
    }
}

Task<void> TransitionHelperSession::playShader(TransitionMessage message)
{
    const std::uint32_t run = message.run;
    auto waiting = std::make_shared<Waiting>();
    waiting_[run] = waiting;
    // The presenter calls this once its panels cover the windows: "covered" lets the program move
    // them, and the animation waits for its "revealed".
    TransitionPresenter::RevealAction reveal = [this, run, waiting]() -> Task<void> {
        say({Kind::covered, run});
        co_await awaitRevealed(waiting);
    };
    co_await presenter_.playShader(message.effect, std::move(message.layers), message.duration, std::move(reveal),
                                   message.below);
    // The entry goes before "done", so a later "revealed" for this run ends the helper.
    waiting_.erase(run);
    say({Kind::done, run});
}

Task<void> TransitionHelperSession::playCards(TransitionMessage message)
{
    const std::uint32_t run = message.run;
    // For the card shuffle, "covered" is said as the scene begins; no answer is awaited.
    std::function<void()> begin = [this, run] { say({Kind::covered, run}); };
    co_await presenter_.presentCards(std::move(message.shuffle), std::move(begin), message.duration);
    say({Kind::done, run});
}

void TransitionHelperSession::say(const TransitionMessage& message)
{
    // Once ended, nothing more is written.
    if (!ended_ && !writeAll(output_, encodeTransitionMessage(message)))
        end(1, QStringLiteral("its answer could not be written: the program is gone"));
}

void TransitionHelperSession::end(int status, const QString& why)
{
    // Only the first call acts: its status and reason stand.
    if (std::exchange(ended_, true))
        return;
    if (!why.isEmpty()) {
        std::fprintf(stderr, "framewell-transitions: %s\n", qUtf8Printable(why));
        std::fflush(stderr);
    }
    // No more reads are taken while the loop exits.
    if (notifier_)
        notifier_->setEnabled(false);
    QCoreApplication::exit(status);
}

} // namespace fw
