/*
 * Keeps the window in step with the processor and manages parameter locks. The GUI sync timer
 * follows parameter values and the module order, picks up lock lists the processor has restored,
 * shades switched-off panels, updates move locking and the correlation bar, and shows the
 * notification window's state on its button. The slider and button callbacks hand the window's own
 * controls to ownControls, which writes their parameters. A change from the preset box loads the
 * chosen preset. Locks are stored as parameter names joined by "|". updateParameterLockList writes
 * them from every lockable control, while restoreParameterLocks and followRestoredLockLists read
 * them back.
 */
#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"
#include "framework/ui/TorselKnobDisplays.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int orderAnimationMs = 400;
constexpr int valueEntryCloseMs = 100;

juce::String lockNameOf (const juce::AudioProcessorParameter& parameter)
{
    // Every lock-list entry is built by this function from at most 50 characters of the name, so
    // written and read lists use the same text.
    return parameter.getName (50);
}

/** The meter's reading as the bar shows it: within -1..1, and a NaN as no correlation. */
float displayableCorrelation (float measured)
{
    // For example, NaN becomes 0, 1.3 becomes 1, and -0.4 stays -0.4.
    return std::isnan (measured) ? 0.0f : juce::jlimit (-1.0f, 1.0f, measured);
}
} // namespace

//==============================================================================
void OstravelPluginWindow::timerCallback (int timerID)
{
    if (timerID == lockRestoreTimer)
    {
        // The one-shot restore runs here and skips the sync work of this tick.
        restoreParameterLocks();
        return;
    }

    // Timer ids other than the two known ones are ignored.
    if (timerID != guiSyncTimer)
        return;

    followParametersAndOrder();
    followRestoredLockLists();
    showModuleShades();
    // Re-read on every tick, so a change to Swap Modules made from the menu locks or frees panel
    // dragging within one interval.
    panelChain.setMoveLocked (! processor.getAllowModulesToMove());
    showCorrelation();
    // dontSendNotification keeps this mirroring from running buttonClicked.
    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
}

void OstravelPluginWindow::followParametersAndOrder()
{
    ownControls.refreshFromParameters();
    panelChain.followProcessorOrder (orderAnimationMs);
}

void OstravelPluginWindow::showModuleShades()
{
    const auto panels = getModules();

    for (size_t id = 0; id < panels.size(); ++id)
    {
        // PanelTable rows are indexed in the same order as getModules. A normalised value above
        // 0.5 counts as on, and an off panel shows its shade.
        const auto isOn = processor.getFloatParameter (PanelTable::rows[id].onParameter)->getValue() > 0.5f;
        panels[id]->disabledShade.setVisible (! isOn);
    }
}

void OstravelPluginWindow::showCorrelation()
{
    // No reading is taken while the feature is off or the bar is hidden.
    if (! processor.isStereoCorrelationEnabled() || ! correlationBar.isVisible())
        return;

    const auto measured = displayableCorrelation (processor.getCorrelation());
    auto shown = measured;

    if (correlationBar.smoothingGate > 0.0f)
        shown = correlationBar.value + (measured - correlationBar.value) * correlationBar.smoothingFactor;

    // A steady reading draws nothing.
    if (shown != correlationBar.value)
    {
        correlationBar.value = shown;
        correlationBar.repaint();
    }
}

//==============================================================================
void OstravelPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    // The drag's start, value changes and end go to ownControls, which can then group them into
    // one gesture on the parameter.
    ownControls.beginGesture (slider);
}

void OstravelPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    ownControls.setFromKnob (slider);
}

void OstravelPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    ownControls.endGesture (slider);
}

void OstravelPluginWindow::buttonClicked (juce::Button* button)
{
    // A click is written as a gesture of its own.
    ownControls.setFromButton (button, torsel::ControlBinding::ClickWrite::asGesture);
}

void OstravelPluginWindow::mouseDown (const juce::MouseEvent&)
{
    // A click anywhere on the window starts each open value entry's 100 ms timer.
    for (auto* knob : knobs)
        if (knob->valueEntryBox != nullptr)
            knob->valueEntryBox->startTimer (valueEntryCloseMs);
}

void OstravelPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the preset box is followed; other broadcasters, such as the panels, are ignored here.
    if (source != &presetBox)
        return;

    // A listed file may have been deleted or replaced since the folder was read: the box then
    // goes back to the preset that is still loaded.
    if (! processor.loadPreset (presetBox.getCurrentPresetPath()))
    {
        presetBox.returnTo (processor.getCurrentPresetName());
        return;
    }

    // The controls follow the loaded preset at once rather than waiting for the next sync tick.
    followParametersAndOrder();
}

//==============================================================================
void OstravelPluginWindow::actionListenerCallback (const juce::String& message)
{
    using namespace torsel::ControlActionMessage;

    const auto lockAll = message == lockParameterAll;
    const auto unlockAll = message == unlockParameterAll;

    // Only the lock-all, unlock-all and lock-update messages change the lock lists.
    if (! lockAll && ! unlockAll && message != lockParameterUpdate)
        return;

    // The list is rebuilt from the controls: the saved locks must be on them first.
    if (! ownControlsHoldSavedLocks)
        restoreParameterLocks();

    if (lockAll || unlockAll)
        setEveryLock (lockAll);

    updateParameterLockList();
}

void OstravelPluginWindow::restoreParameterLocks()
{
    // Stopped first, so the timer fires only once even when an action message calls this before
    // it.
    stopTimer (lockRestoreTimer);

    // Restoring them again would take back a lock the user has changed since.
    if (std::exchange (ownControlsHoldSavedLocks, true))
        return;

    // Only the parameter locks are taken here, and the random-lock list passed is empty.
    ownControls.takeLockLists (processor.getParameterLockNames(), {}, false);
}

void OstravelPluginWindow::followRestoredLockLists()
{
    // The count first: lists restored meanwhile are followed again on the next tick.
    const auto restores = processor.getLockRestoreCount();

    if (restores == followedLockRestores)
        return;

    followedLockRestores = restores;
    // Set here too, so a later one-shot restore cannot replace the lists that were just followed.
    ownControlsHoldSavedLocks = true;
    const auto parameterLocks = processor.getParameterLockNames();
    const auto randomLocks = processor.getRandomLockNames();

    // The window's own controls and then each panel take the same two lists.
    ownControls.takeLockLists (parameterLocks, randomLocks, true);

    for (auto* panel : getModules())
        panel->takeLockLists (parameterLocks, randomLocks, true);
}

void OstravelPluginWindow::setEveryLock (bool shouldBeLocked)
{
    // lock and unlock go through each control, so any control whose lock is permanent keeps it.
    forEachLockableControl ([shouldBeLocked] (torsel::TorselKnob& knob) { shouldBeLocked ? knob.lock() : knob.unlock(); },
                            [shouldBeLocked] (torsel::TorselButton& button) { shouldBeLocked ? button.lock() : button.unlock(); });
}

void OstravelPluginWindow::updateParameterLockList()
{
    juce::StringArray lockedNames;
    juce::StringArray randomLockedNames;

    forEachLockableControl (
        [&] (torsel::TorselKnob& knob)
        {
            // A knob with no parameter has no name to list and is skipped.
            if (knob.parameter == nullptr)
                return;

            if (knob.locked)
                lockedNames.add (lockNameOf (*knob.parameter));

            if (knob.randomLocked)
                randomLockedNames.add (lockNameOf (*knob.parameter));
        },
        [&] (torsel::TorselButton& button)
        {
            if (button.parameter != nullptr && button.locked)
                lockedNames.add (lockNameOf (*button.parameter));
        });

    // For example, locked Gain and Mix knobs give "Gain|Mix"; with no locks the text is empty.
    processor.setParameterLockText (lockedNames.joinIntoString ("|"));
    processor.setRandomLockText (randomLockedNames.joinIntoString ("|"));
}

void OstravelPluginWindow::forEachLockableControl (const std::function<void (torsel::TorselKnob&)>& onKnob,
                                                   const std::function<void (torsel::TorselButton&)>& onButton)
{
    // This order of visits decides the order of the names in the joined lists.
    for (auto* knob : knobs)
        onKnob (*knob);

    for (auto* button : buttons)
        onButton (*button);

    for (auto* panel : getModules())
    {
        for (auto* knob : panel->knobs)
            onKnob (*knob);

        for (auto* button : panel->switches)
            onButton (*button);
    }
}
