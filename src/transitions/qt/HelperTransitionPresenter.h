#pragma once
// The transitions drawn by the helper program framewell-transitions, next to ours, so that the
// OpenGL driver (Mesa's with LLVM: tens of megabytes and a dozen threads, kept for the life of
// the process that loads it) never loads into the program. The helper runs the OpenGL presenter
// and its panels; this presenter hands it each run over the helper's standard input and follows
// its answers on its standard output (transitions/TransitionStream.h).
//
// The helper is started when a transition comes in sight (the GPU is asked about, a run starts),
// never before; it is kept while transitions follow one another and let go 4 s after the last
// one: its input closed, it ends, and nothing here runs on a timer any more. Every wait on it is
// bounded by the clock: a helper that cannot start, crashes, breaks the conversation or does not
// answer in time is ended by its pid and forgotten, and the run reveals or begins at once, as
// without a GPU. A run is sent once the helper has greeted: one whose helper is still starting
// when its wait ends is dropped unsent (the helper goes on starting for the next), so late
// pictures never show over windows already moved. Whether the GPU draws is the helper's first
// answer, kept for the run (a helper forgotten before it gave one counts as a no); until it has
// come, transitions are tried. The
// helper's error channel goes to the debug log. Main thread only; nothing waits on the helper
// there.

#include "base/Clock.h"
#include "transitions/TransitionPresenter.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace fw {

class PanelStacking;
struct TransitionMessage;

class HelperTransitionPresenter final : public TransitionPresenter {
public:
    // How long a run waits for the helper to cover the windows before they move without it, and
    // longer where the helper is still starting, up to the end of its first run, which builds
    // its programs and textures (the program itself paid that start, its OpenGL context and
    // programs, on its main thread before): a busy machine takes seconds for it.
    static constexpr Duration answerBound = std::chrono::seconds(3);
    static constexpr Duration startBound = std::chrono::seconds(8);
    // How long the helper may take to say whether it draws: one slower than this is taken for
    // one that cannot.
    static constexpr Duration helloBound = std::chrono::seconds(20);
    // How long a run may take past its duration to say it is done.
    static constexpr Duration doneMargin = std::chrono::seconds(5);
    // How long a helper let go may take to end before it is ended.
    static constexpr Duration endBound = std::chrono::seconds(2);

    // `stacking` answers whether a compositing manager runs, as for GlTransitionPresenter.
    explicit HelperTransitionPresenter(Clock& clock, PanelStacking* stacking = nullptr,
                                       QString executable = helperPath());
    ~HelperTransitionPresenter() override;
    HelperTransitionPresenter(const HelperTransitionPresenter&) = delete;
    HelperTransitionPresenter& operator=(const HelperTransitionPresenter&) = delete;

    // No once the helper said so (or could not say); else yes, and the helper is started to
    // find out: a transition is about to be tried.
    bool gpuAvailable() override;
    bool translucentPanels() override;
    Task<void> playShader(std::uint32_t effect, std::vector<TransitionLayer> layers, Duration duration,
                          RevealAction reveal) override;
    Task<void> presentCards(std::shared_ptr<const CardShuffle> shuffle, std::function<void()> begin,
                            Duration duration) override;

    // Tells `answer` whether the GPU draws transitions: at once when that is known, else once
    // the helper has said (started for it when none runs). Never waits.
    void askGpu(std::function<void(bool)> answer);

    static QString helperPath();

private:
    struct Helper;
    struct Run;
    // The running helper, started when there is none and the GPU is not known to be missing;
    // null when it cannot be.
    Helper* helper();
    // Sends a run to the helper; nothing when there is none or the run cannot be sent.
    std::shared_ptr<Run> send(const TransitionMessage& message);
    // How long the run just sent waits to be covered.
    Duration coverBound() const;
    // Waits until the run has the answer, it failed or the bound passed; whether it has it.
    Task<bool> awaitAnswer(std::shared_ptr<Run> run, bool Run::*answer, Duration bound);
    // The run has ended: a helper that did not give the answer awaited is forgotten.
    void finish(const std::shared_ptr<Run>& run, bool answered);
    void readAnswers();
    void answer(const TransitionMessage& message);
    void decideGpu(bool available);
    // Ends the helper by its pid and forgets it; every run it had fails.
    void forget(const QString& why);
    // Lets the helper go once no run is under way: 4 s from now (at once without a GPU).
    void armRelease();
    void letGo();
    // Keeps the process until it has ended, ending it by its pid at once (`kill`) or once it has
    // not ended within the bound.
    void keepUntilEnded(QProcess* process, bool kill);

    Clock& clock_;
    PanelStacking* stacking_;
    QString executable_;   // the helper program
    std::unique_ptr<Helper> running_;
    std::map<std::uint32_t, std::shared_ptr<Run>> runs_;   // the runs the helper has under way
    std::uint32_t nextRun_ = 1;
    std::optional<bool> gpu_;
    std::vector<std::function<void(bool)>> gpuAsks_;
    TimerId releaseTimer_ = 0;
    struct Ending {
        QProcess* process;
        TimerId bound;
    };
    std::vector<Ending> ending_;   // helpers let go or ended, until they have ended
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace fw
