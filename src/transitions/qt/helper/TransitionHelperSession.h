#pragma once
// The helper's side of the conversation with the program (transitions/TransitionStream.h): it
// says first whether it draws, then reads each run from its input, plays it on the OpenGL
// presenter and answers "covered" once the pictures cover the windows and "done" once its panels
// are gone. A shader run waits for the program's "revealed", up to a bound, before it animates.
// The application ends when the input closes, and with a failure said on the error channel when
// the input breaks the conversation or an answer cannot be written.

#include "base/Clock.h"
#include "base/TaskScope.h"
#include "transitions/TransitionStream.h"

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace fw {

class GlTransitionPresenter;

class TransitionHelperSession {
public:
    // How long a shader run waits for the program to say it moved the windows.
    static constexpr Duration revealBound = std::chrono::seconds(10);

    TransitionHelperSession(Clock& clock, GlTransitionPresenter& presenter, int input, int output);
    ~TransitionHelperSession();
    TransitionHelperSession(const TransitionHelperSession&) = delete;
    TransitionHelperSession& operator=(const TransitionHelperSession&) = delete;

    // Makes the GPU record, says whether it could, and reads runs from then on.
    void start();

private:
    struct Waiting;
    void readInput();
    void take(TransitionMessage message);
    Task<void> playShader(TransitionMessage message);
    Task<void> playCards(TransitionMessage message);
    Task<void> awaitRevealed(std::shared_ptr<Waiting> waiting);
    void say(const TransitionMessage& message);
    void end(int status, const QString& why = {});

    Clock& clock_;
    GlTransitionPresenter& presenter_;
    int input_;
    int output_;
    TransitionStreamReader reader_{TransitionMessageKind::shader, TransitionMessageKind::cards,
                                   TransitionMessageKind::revealed};
    std::vector<char> chunk_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<std::uint32_t, std::shared_ptr<Waiting>> waiting_;   // shader runs awaiting "revealed"
    bool ended_ = false;
    TaskScope tasks_;
};

} // namespace fw
