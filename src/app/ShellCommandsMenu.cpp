// The status menu's commands and the state the menu shows.
#include "app/ShellCommands.h"

#include "layout/LayoutStore.h"
#include "layout/ScreenGeometry.h"
#include "snap/SnapCoordinator.h"
#include "transitions/StackTransition.h"
#include "windows/WindowAccess.h"

namespace fw {

// Routes each status-menu command to its handler; commands that need a display, a layout or a
// setting carry their argument in the payload, and none does nothing. The grouped cases share one
// handler that switches on the command again.
void ShellCommands::perform(MenuCommand command, const MenuPayload& payload)
{
    switch (command) {
    case MenuCommand::none: return;
    case MenuCommand::showWelcome: return s_.views.showWelcome();
    case MenuCommand::openTilingSettings: s_.platform.desktop.openTilingSettings(); return;
    case MenuCommand::togglePause: return togglePause();
    case MenuCommand::placeFocusedWindow: return placeFocusedWindow();
    case MenuCommand::chooseLayout: return chooseLayout();
    case MenuCommand::adjustLayout: return adjustDividers();
    case MenuCommand::restoreWindow: return restoreWindow();
    case MenuCommand::showWindowStack: return showWindowStack();
    case MenuCommand::nextInStack: return cycleStack(true);
    case MenuCommand::previousInStack: return cycleStack(false);
    case MenuCommand::sendFocusedSpanToBack: return sendFocusedSpanToBack();
    case MenuCommand::toggleLogin: return toggleLogin();
    case MenuCommand::enableThumbnails: return enableThumbnails();
    case MenuCommand::showShortcuts: return s_.views.showShortcuts();
    case MenuCommand::showTour: return s_.views.showTour();
    case MenuCommand::checkForUpdates: return s_.views.checkForUpdates();
    case MenuCommand::showAbout: return s_.views.showAbout();
    case MenuCommand::quit: return s_.views.quit();
    case MenuCommand::applyMenuLayout: return applyMenuLayout(payload);
    case MenuCommand::chooseLayoutToSwitch: return chooseLayoutToSwitch(payload);
    case MenuCommand::editCustomLayout: return editCustomLayout(payload);
    case MenuCommand::createCustomLayout:
    case MenuCommand::importLayouts:
    case MenuCommand::exportLayouts:
    case MenuCommand::resetLayouts: return performDisplayCommand(command, payload);
    case MenuCommand::chooseTransition:
    case MenuCommand::toggleStacks:
    case MenuCommand::toggleBadges:
    case MenuCommand::toggleBadgeAutoPlace:
    case MenuCommand::toggleBadgesOnEdge:
    case MenuCommand::resetAllBadges: return performStackSetting(command, payload);
    }
}

// Runs then on the display whose key the payload holds, one deferred step later; a payload that
// holds no string does nothing. The key is copied into the step, and the display is looked up only
// when the step runs, so a display that is gone by then gets no call.
void ShellCommands::withDisplay(const MenuPayload& payload, std::function<void(const ScreenInfo&)> then)
{
    const QString* key = std::get_if<QString>(&payload);
    if (!key)
        return;
    tasks_.after(Duration::zero(), [this, key = *key, then = std::move(then)] {
        if (const auto screen = screenWithKey(s_.platform.screens.screens(), key))
            then(*screen);
    });
}

void ShellCommands::performDisplayCommand(MenuCommand command, const MenuPayload& payload)
{
    // Every branch works on the key that displayKey derives from the screen found, not on the raw
    // payload string.
    withDisplay(payload, [this, command](const ScreenInfo& screen) {
        const QString key = displayKey(screen);
        // Opening the editor for a new layout returns before cancelDrag, so only import, export
        // and reset end a drag in progress.
        if (command == MenuCommand::createCustomLayout) {
            s_.views.openCustomLayoutEditor(key, std::nullopt);
            return;
        }
        cancelDrag();
        if (command == MenuCommand::importLayouts) {
            s_.views.importLayouts(key);
        } else if (command == MenuCommand::exportLayouts) {
            // Export passes the layout applied on this display, or nullopt when the coordinator
            // holds no group for the key.
            const auto it = s_.coordinator.groups().find(key);
            s_.views.exportLayouts(key, it == s_.coordinator.groups().end() ? std::nullopt
                                                                            : std::optional(it->second.layout));
        } else if (s_.views.confirmResetLayouts(screen)) {
            tasks_.spawn(s_.coordinator.resetLayouts(screen));
        }
    });
}

void ShellCommands::editCustomLayout(const MenuPayload& payload)
{
    // The payload must be a list of exactly two strings, the display key and then the layout id;
    // any other shape does nothing.
    const QStringList* pair = std::get_if<QStringList>(&payload);
    if (!pair || pair->size() != 2)
        return;
    withDisplay(pair->at(0), [this, id = pair->at(1)](const ScreenInfo& screen) {
        const QString key = displayKey(screen);
        // Only this display's custom layouts are searched; an id that is not among them opens
        // nothing.
        for (const SnapLayout& layout : s_.store.customLayouts(key)) {
            if (layout.id == id) {
                s_.views.openCustomLayoutEditor(key, layout);
                return;
            }
        }
    });
}

void ShellCommands::applyMenuLayout(const MenuPayload& payload)
{
    const LayoutMenuChoice* choice = std::get_if<LayoutMenuChoice>(&payload);
    // Nothing is applied while paused, without window control, or when the payload holds no layout
    // choice.
    if (paused_ || !trusted() || !choice)
        return;
    tasks_.after(Duration::zero(), [this, choice = *choice] {
        // Paused is checked again because the pause can be switched between the menu choice and
        // this deferred step.
        if (paused_)
            return;
        const auto screen = screenWithKey(s_.platform.screens.screens(), choice.display);
        if (!screen)
            return;
        // The choice carries the display's visible frame as it was when the menu was built; if the
        // frame now differs, the layout is not applied and the user is asked to reopen the menu.
        if (!(topLeftVisibleFrame(*screen) == choice.displayBounds)) {
            s_.report(QStringLiteral("The display changed. Open Choose a Layout again."));
            return;
        }
        // Any drag in progress ends before the coordinator starts applying the layout.
        cancelDrag();
        s_.coordinator.startLayoutApplication(choice.layout, *screen);
    });
}

void ShellCommands::chooseLayoutToSwitch(const MenuPayload& payload)
{
    const QStringList* pair = std::get_if<QStringList>(&payload);
    if (!pair || pair->size() != 2)
        return;
    const auto screen = screenWithKey(s_.platform.screens.screens(), pair->at(0));
    if (!screen)
        return;
    const auto own = s_.store.customLayouts(displayKey(*screen));
    // The coordinator takes the layout by its position i in this display's custom list, not by id;
    // for example, a match on the second custom layout is applied as index 1.
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (own[i].id == pair->at(1)) {
            tasks_.after(Duration::zero(), [this, i, screen = *screen] {
                s_.coordinator.applySavedLayout(int(i), screen);
            });
            return;
        }
    }
}

void ShellCommands::performStackSetting(MenuCommand command, const MenuPayload& payload)
{
    StackCommands& stacks = s_.stacks;
    // The badge settings are read once before the switch, so each toggle writes the opposite of
    // the value at this moment.
    const StackBadgeSettings badges = stacks.badgeSettings();
    switch (command) {
    case MenuCommand::chooseTransition: return chooseTransition(payload);
    case MenuCommand::toggleStacks: return toggleStacks();
    case MenuCommand::toggleBadges: return stacks.setBadgesEnabled(!badges.enabled);
    case MenuCommand::toggleBadgesOnEdge: return stacks.setBadgesOnEdge(!badges.onEdge);
    case MenuCommand::toggleBadgeAutoPlace:
        // Auto-placement is written to defaults here as well as set on the engine; the other two
        // badge toggles only call the engine's setters here.
        s_.platform.defaults.setValue(badgesAutoPlaceKey, !badges.autoPlace);
        stacks.setAutoPlaceBadges(!badges.autoPlace);
        return;
    case MenuCommand::resetAllBadges:
        // Placements are reset only when a badge was moved, but the stacks are refreshed in either
        // case.
        if (stacks.hasMovedBadges())
            stacks.resetBadgePlacements();
        stacks.refresh(true);
        return;
    default: return;
    }
}

void ShellCommands::chooseTransition(const MenuPayload& payload)
{
    const QString* text = std::get_if<QString>(&payload);
    // A missing payload, or a raw value that names no transition, leaves the stored choice
    // unchanged.
    const auto transition = text ? stackTransitionFromRawValue(*text) : std::nullopt;
    if (!transition)
        return;
    // The choice is stored before any check, so it is kept even when a notice below says it can't
    // be drawn.
    store(*transition, s_.platform.defaults);
    // Without a stacking port there is no compositor check; with one that reports no compositing,
    // the notice is given and the GPU is not asked.
    if (s_.platform.stacking && !s_.platform.stacking->compositing()) {
        s_.report(QStringLiteral("This desktop has no compositor that draws transparency, so stacks switch without animation."));
        return;
    }
    // Shuffle ends here with no notice and no GPU question.
    if (*transition == StackTransition::shuffle)
        return;
    // Where it is not known yet, the notice comes with the answer.
    s_.views.askGpu([weak = self_.weak(), name = title(*transition)](bool gpu) {
        // The answer may come after this object is gone; the weak lifeline then yields null and
        // nothing is reported.
        auto self = weak.lock();
        if (!self)
            return;
        // No GPU gives the first notice; a GPU without window previews gives the second; a GPU
        // with previews gives none.
        if (!gpu)
            self->s_.report(
                QStringLiteral("This computer can’t run the %1 effect. Stacks will switch without it.").arg(name));
        else if (!self->s_.platform.permissions.windowPreviewsGranted())
            self->s_.report(QStringLiteral("This desktop gives no window previews, so stacks use Shuffle."));
    });
}

void ShellCommands::enableThumbnails()
{
    // Ends the current interaction, then only reports whether previews are granted; no permission
    // is requested here.
    s_.coordinator.endInteraction(false);
    if (s_.platform.permissions.windowPreviewsGranted())
        s_.report(QStringLiteral("Window thumbnails are enabled for Snap Assist and Window Stacks."));
    else
        s_.report(QStringLiteral("This desktop gives no window previews."));
}

// A missing key counts as enabled.
bool ShellCommands::stacksSetting() const { return s_.platform.defaults.boolValue(windowStacksEnabledKey, true); }

// Stacks run only when not paused and the setting is on, so this is called after either one
// changes.
void ShellCommands::applyStacksSetting() { s_.stacks.setEnabled(!paused_ && stacksSetting()); }

void ShellCommands::toggleStacks()
{
    // While paused the stored setting still flips, but applyStacksSetting keeps the engine off
    // until the pause ends.
    s_.platform.defaults.setValue(windowStacksEnabledKey, !stacksSetting());
    applyStacksSetting();
}

void ShellCommands::toggleLogin()
{
    // setEnabled returns an error text on failure and nothing on success; only failures are
    // reported.
    if (const auto error = s_.loginItem.setEnabled(!s_.loginItem.enabled()))
        s_.report(QStringLiteral("Couldn’t change Start at Login: ") + *error);
}

void ShellCommands::togglePause()
{
    // The drag monitor follows the pause at once; pausing also resets it and ends any current
    // interaction, while resuming only enables it again.
    paused_ = !paused_;
    DragMonitor& monitor = s_.monitor();
    monitor.enabled = !paused_;
    if (paused_) {
        monitor.reset(true);
        s_.coordinator.endInteraction(false);
    }
    // The stack engine's monitoring and its enabled state follow the monitor, and the views are
    // told last.
    s_.stacks.setMonitoringEnabled(!paused_);
    applyStacksSetting();
    s_.views.pausedChanged(paused_);
}

StatusMenuState ShellCommands::menuWillOpen()
{
    // menuOpen_ marks an open that menuDidClose must match; window control seen as the menu opens
    // is recorded under hadWindowControlKey and never cleared here.
    menuOpen_ = true;
    s_.stacks.setStatusMenuOpen(true);
    if (trusted())
        s_.platform.defaults.setValue(hadWindowControlKey, true);
    return menuState();
}

void ShellCommands::menuDidClose()
{
    s_.stacks.setStatusMenuOpen(false);
    // std::exchange clears the flag and returns its old value, so menuClosed runs once per
    // menuWillOpen even if a close is reported twice; setStatusMenuOpen(false) runs every time.
    if (std::exchange(menuOpen_, false)) {
        s_.stacks.menuClosed();
    }
}

StatusMenuState ShellCommands::menuState() const
{
    StatusMenuState state;
    Platform& p = s_.platform;
    state.paused = paused_;
    state.windowControl = trusted();
    state.windowPreviews = p.permissions.windowPreviewsGranted();
    // With no stacking port, compositing counts as present.
    state.compositing = !p.stacking || p.stacking->compositing();
    state.startAtLogin = s_.loginItem.enabled();
    // The missing-program check is made only when Start at Login is off; otherwise
    // startAtLoginMissing keeps its default.
    if (!state.startAtLogin)
        state.startAtLoginMissing = s_.loginItem.missingProgram();
    state.edgeTiling = p.desktop.windowManagerPreference(DesktopSettings::edgeTilingKey);
    state.topTiling = p.desktop.windowManagerPreference(DesktopSettings::topTilingKey);
    const ShortcutStore shortcuts(p.defaults);
    // Every action in allShortcutActions gets its combo from the stored shortcuts, read afresh on
    // each call.
    for (ShortcutAction action : allShortcutActions)
        state.combos[action] = shortcuts.combo(action);
    state.stacks = {s_.stacks.available(), s_.stacks.presented(), stacksSetting(), readStackTransition(p.defaults),
                    s_.stacks.badgeSettings(), s_.stacks.hasMovedBadges()};
    // The display part is filled only when targetScreen finds a screen; otherwise it stays
    // default-constructed.
    if (const auto screen = targetScreen()) {
        DisplayMenuState& d = state.display;
        d.screen = *screen;
        d.key = displayKey(*screen);
        const auto group = s_.coordinator.groups().find(d.key);
        // applied stays empty when the coordinator has no group for this key, and menuLayouts is
        // given that value when it picks the offered layouts.
        if (group != s_.coordinator.groups().end())
            d.applied = group->second.layout;
        d.offered = s_.store.menuLayouts(d.key, d.applied);
        d.custom = s_.store.customLayouts(d.key);
        d.activeCustom = s_.coordinator.activeLayout(*screen).active;
    }
    return state;
}

} // namespace fw
