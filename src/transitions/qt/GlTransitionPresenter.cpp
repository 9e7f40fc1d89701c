// Presents transitions with OpenGL: panels over the windows for shader effects, one depth-buffered
// panel for the card shuffle, a frame timer and a safety end for each run.
#include "transitions/qt/GlTransitionPresenter.h"

#include "base/FreedMemory.h"
#include "overlay/OverlayWindow.h"
#include "platform/PanelStacking.h"
#include "transitions/CardShuffle.h"
#include "transitions/ShaderPlayback.h"
#include "transitions/qt/TransitionGpu.h"
#include "transitions/qt/TransitionPanel.h"

#include <QWindow>

#include <algorithm>
#include <coroutine>

namespace fw {

namespace {
// How often waitExposed checks the panels again.
constexpr Duration kExposePoll = std::chrono::milliseconds(5);
} // namespace

// The state of one shader run, shared through shared_ptr by playShader and animate. The frame and
// safety timers hold only weak_ptrs, so they never keep a finished run alive.
struct GlTransitionPresenter::ShaderRun {
    struct Surface {
        std::unique_ptr<TransitionPanel> panel;
        unsigned texture = 0;
        ShaderSurfacePlan plan;
    };
    std::shared_ptr<TransitionGpu> gpu;
    std::vector<Surface> surfaces;
    std::uint32_t effect = 0;
    Duration duration{0};
    // Clock time when animation began; each frame's progress is now − started over duration.
    Duration started{0};
    // Set once by endRun; the frame tick does no more drawing after it.
    bool ended = false;
    std::coroutine_handle<> waiter;

    // Suspends the playing task until the run has ended.
    struct Ended {
        ShaderRun& run;
        bool await_ready() const noexcept { return run.ended; }
        void await_suspend(std::coroutine_handle<> h) noexcept { run.waiter = h; }
        void await_resume() const noexcept {}
        ~Ended() { run.waiter = {}; }
    };
};

GlTransitionPresenter::GlTransitionPresenter(Clock& clock, PanelStacking* stacking) : clock_(clock), stacking_(stacking)
{
}

GlTransitionPresenter::~GlTransitionPresenter()
{
    clock_.cancel(releaseTimer_);
}

bool GlTransitionPresenter::gpuAvailable() { return TransitionGpu::available(); }

// An explicitly given stacking wins; otherwise the overlay's is used, which may be null.
PanelStacking* GlTransitionPresenter::stacking() const { return stacking_ ? stacking_ : OverlayWindow::stacking(); }

bool GlTransitionPresenter::translucentPanels()
{
    // With no stacking known, panels are taken to be translucent.
    PanelStacking* stacking = this->stacking();
    return !stacking || stacking->compositing();
}

// Cancelling the pending release lets a context kept from an earlier run be reused. Callers treat
// a null result as no GPU.
std::shared_ptr<TransitionGpu> GlTransitionPresenter::gpu()
{
    clock_.cancel(releaseTimer_);
    releaseTimer_ = 0;
    if (!gpu_)
        gpu_ = TransitionGpu::make();
    return gpu_;
}

void GlTransitionPresenter::scheduleGpuRelease()
{
    clock_.cancel(releaseTimer_);
    // After gpuReleaseDelay, only the presenter's reference is dropped. A run still holding its
    // own shared_ptr keeps the context until tearDown.
    releaseTimer_ = clock_.callAfter<int>(gpuReleaseDelay, alive_, [this] {
        releaseTimer_ = 0;
        gpu_.reset();
        giveBackFreedMemory();
    });
}

Task<void> GlTransitionPresenter::waitExposed(std::function<bool()> exposed)
{
    const Duration until = clock_.now() + exposeWait;
    // Gives up after exposeWait and returns either way, so a panel that is never exposed only
    // delays the caller.
    while (!exposed() && clock_.now() < until) {
        const bool slept = co_await clock_.sleep(kExposePoll);
        (void)slept;
    }
}

Task<void> GlTransitionPresenter::cover(std::function<void()> drawFirstFrame)
{
    const Duration until = clock_.now() + coverPause;
    // Draws at least once, then once every frameInterval until coverPause has passed.
    do {
        drawFirstFrame();
        const bool slept = co_await clock_.sleep(frameInterval);
        (void)slept;
    } while (clock_.now() < until);
}

void GlTransitionPresenter::endRun(const std::shared_ptr<ShaderRun>& run)
{
    // Idempotent: the frame tick and the safety timer can both call it.
    if (run->ended)
        return;
    run->ended = true;
    // Resumed on the next turn of the loop, never from inside the frame timer being stopped.
    clock_.schedule(Duration::zero(), [weak = std::weak_ptr<ShaderRun>(run)] {
        auto r = weak.lock();
        if (r && r->waiter)
            std::exchange(r->waiter, {}).resume();
    });
}

bool GlTransitionPresenter::renderShaderFrame(ShaderRun& run, double p)
{
    // Drawing uses eased progress, while the end is judged on the linear p.
    const float eased = float(easeInOutCubic(p));
    for (auto& s : run.surfaces) {
        // A surface the window system does not show yet is skipped for this frame.
        if (!s.panel->exposed())
            continue;
        // A context that cannot be used any more ends the run at once.
        if (!run.gpu->beginWindowFrame(s.panel->surface(), s.panel->drawableSize(), false))
            return true;
        run.gpu->drawEffect(effectDraw(run.effect, s.plan, eased), s.texture);
        run.gpu->present(s.panel->surface());
    }
    // At p ≥ 1 the run ends even if an unexposed surface never drew its last frame.
    return p >= 1;
}

void GlTransitionPresenter::tearDown(ShaderRun& run)
{
    // Textures are deleted only if the context can still be made current, but panels are ordered
    // out in any case.
    if (run.gpu->makeCurrent())
        for (auto& s : run.surfaces)
            run.gpu->deleteTexture(s.texture);
    for (auto& s : run.surfaces)
        s.panel->orderOut();
    run.surfaces.clear();
    run.gpu.reset();
    scheduleGpuRelease();
}

Task<void> GlTransitionPresenter::animate(std::shared_ptr<ShaderRun> run)
{
    run->started = clock_.now();
    const std::weak_ptr<ShaderRun> weak = run;
    auto tick = [this, weak] {
        auto r = weak.lock();
        if (r && !r->ended && renderShaderFrame(*r, linearProgress(clock_.now() - r->started, r->duration)))
            endRun(r);
    };
    // Each tick draws a frame and ends the run when renderShaderFrame returns true, on the last
    // frame or on a lost context.
    RepeatingTimer frames(clock_, frameInterval, tick);
    frames.start();
    // Frames that stop arriving cannot hold the caller.
    const TimerId safety = clock_.schedule(run->duration + safetyMargin, [this, weak] {
        if (auto r = weak.lock())
            endRun(r);
    });
    co_await ShaderRun::Ended{*run};
    // Both timers are stopped only after the run has ended, whichever of them ended it.
    frames.stop();
    clock_.cancel(safety);
}

Task<void> GlTransitionPresenter::playShader(std::uint32_t effect, std::vector<TransitionLayer> layers,
                                             Duration duration, RevealAction reveal)
{
    // Passes 0 for below: no stacking constraint.
    return playShader(effect, std::move(layers), duration, std::move(reveal), 0);
}

// Sequence: get the context, make a panel and texture per usable layer, order them front, wait for
// exposure, hold the first frame as cover, reveal, animate, tear down. Every path awaits reveal
// exactly once.
Task<void> GlTransitionPresenter::playShader(std::uint32_t effect, std::vector<TransitionLayer> layers,
                                             Duration duration, RevealAction reveal, WindowId below)
{
    auto gpu = this->gpu();
    if (!gpu || layers.empty()) {
        co_await reveal();
        co_return;
    }
    auto run = std::make_shared<ShaderRun>();
    run->gpu = gpu;
    run->effect = effect;
    run->duration = duration;
    if (gpu->makeCurrent()) {
        for (const TransitionLayer& piece : layers) {
            // A layer whose plan or texture fails is left out silently.
            auto plan = planSurface(piece.frame, piece.funnel, piece.seams);
            const unsigned texture = plan ? gpu->makeTexture(piece.image) : 0;
            if (texture)
                run->surfaces.push_back(
                    {std::make_unique<TransitionPanel>(plan->frame, TransitionPanel::shaderLevel), texture, *plan});
        }
    }
    // With no usable layer, the caller still reveals, just without animation.
    if (run->surfaces.empty()) {
        run->gpu.reset();
        co_await reveal();
        scheduleGpuRelease();
        co_return;
    }
    PanelStacking* stacking = this->stacking();
    for (auto& s : run->surfaces) {
        s.panel->orderFront();
        // Only a non-zero below with a known stacking puts the panels under that window.
        if (below && stacking)
            stacking->orderBelow(s.panel->panel()->winId(), below);
    }
    std::function<bool()> allExposed = [run] {
        return std::all_of(run->surfaces.begin(), run->surfaces.end(), [](auto& s) { return s.panel->exposed(); });
    };
    co_await waitExposed(std::move(allExposed));
    // The untouched pictures cover the windows before the caller moves them.
    std::function<void()> first = [this, run] { renderShaderFrame(*run, 0); };
    co_await cover(std::move(first));
    co_await reveal();
    co_await animate(run);
    tearDown(*run);
}

// Every path calls begin exactly once, so the caller's change happens even when nothing can be
// drawn.
Task<void> GlTransitionPresenter::presentCards(std::shared_ptr<const CardShuffle> shuffle, std::function<void()> begin,
                                               Duration duration)
{
    auto gpu = this->gpu();
    const Rect area = shuffle ? shuffle->scene.area : Rect();
    if (!gpu || !shuffle || !area.isFinite() || area.isEmpty() || !gpu->makeCurrent()) {
        begin();
        co_return;
    }
    std::vector<unsigned> textures;
    for (const auto& capture : shuffle->captures) {
        textures.push_back(gpu->makeTexture(capture));
        // One failed texture abandons the whole shuffle and deletes the textures already made.
        if (!textures.back()) {
            for (unsigned t : textures)
                gpu->deleteTexture(t);
            begin();
            scheduleGpuRelease();
            co_return;
        }
    }
    TransitionPanel panel(area, OverlayWindow::aboveEverythingLevel);
    // Captures panel, gpu and textures by reference; all of them live until the coroutine returns.
    auto draw = [&](double p) {
        if (panel.exposed() && gpu->beginWindowFrame(panel.surface(), panel.drawableSize(), true)) {
            gpu->drawCards(shuffle->drawList(p), textures);
            gpu->present(panel.surface());
        }
    };
    panel.orderFront();
    std::function<bool()> exposed = [&panel] { return panel.exposed(); };
    co_await waitExposed(std::move(exposed));
    draw(0);
    // Holds the first frame on screen before begin lets the caller change the windows under it.
    const bool paused = co_await clock_.sleep(coverPause);
    (void)paused;
    begin();
    const Duration start = clock_.now();
    // Draws every cardFrame. The frame at p ≥ 1 is held for cardHold before the panel goes.
    for (;;) {
        const double p = linearProgress(clock_.now() - start, duration);
        draw(p);
        if (p >= 1) {
            const bool held = co_await clock_.sleep(cardHold);
            (void)held;
            break;
        }
        const bool slept = co_await clock_.sleep(cardFrame);
        (void)slept;
    }
    // Textures are deleted only if the context can be made current; the panel is ordered out
    // regardless.
    if (gpu->makeCurrent())
        for (unsigned t : textures)
            gpu->deleteTexture(t);
    panel.orderOut();
    scheduleGpuRelease();
}

} // namespace fw
