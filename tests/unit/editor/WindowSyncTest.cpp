/*
 * Drives an open editor window by hand to check how it keeps its controls and the processor in
 * step. Each call of the window's timer callback with the sync id copies state from the processor
 * into the widgets: host parameter values, bypass shades, the move lock, module order,
 * notification toggle and correlation bar. Knob drags and button clicks go the other way and write
 * inside begin/end gestures. Lock menu choices become action messages, and the window later
 * rebuilds the processor's parameter-lock and random-lock lists from them. A separate restore
 * timer, started whenever the window builds its modules, applies saved lock lists to the controls
 * later.
 */
#include "PanelTestSupport.h"
#include "framework/ui/TorselKnobDisplays.h"

#include <cmath>
#include <limits>

using namespace paneltest;

namespace
{
// Fixture over an open editor. Every knob reads one fake modifier source, so press and release can
// decide which mouse buttons the knob sees as held.
class WindowSync : public OpenEditorTest
{
protected:
    // The modifiers member is constructed before this body runs, so its source can be handed to
    // every knob, the window's own and each module's, before any test event arrives.
    WindowSync()
    {
        for (auto* knob : allKnobs())
            knob->currentModifiers = modifiers.source();
    }

    // Timer ids taken from the window, so a test can fire one tick directly through timerCallback
    // instead of waiting for the real timer.
    static constexpr int syncTimer = OstravelPluginWindow::guiSyncTimer;
    static constexpr int restoreTimer = OstravelPluginWindow::lockRestoreTimer;

    // Dereferences getFloatParameter's result without a check, so only valid ParameterIndex values
    // may be passed.
    juce::AudioProcessorParameter& parameter (int index) { return *processor().getFloatParameter (index); }

    // The window's own knobs come first, then each module's knobs in getModules order.
    juce::Array<torsel::TorselKnob*> allKnobs()
    {
        // auto deduces a juce::Array value here, so addArray below grows this copy and leaves
        // window().knobs unchanged.
        auto list = window().knobs;

        for (auto* p : window().getModules())
            list.addArray (p->knobs);

        return list;
    }

    // Matches by pointer identity between the knob's parameter and the processor's parameter, and
    // returns the first hit.
    torsel::TorselKnob& knobFor (int parameterIndex)
    {
        for (auto* knob : allKnobs())
            if (knob->parameter == &parameter (parameterIndex))
                return *knob;

        // A parameter with no knob, such as a bypass served by a button, throws here, which ends
        // the calling test with an error.
        throw std::runtime_error ("no knob");
    }

    /** A lock menu choice on a control, as the user makes it; its message arrives later. */
    static void chooseFromMenu (torsel::TorselKnob& knob, int item) { knob.handleMenuResult (item); }
    // Goes through the static menuItemChosen callback with the button pointer, the same path the
    // popup menu takes, rather than a member call.
    static void chooseFromMenu (torsel::TorselButton& button, int item) { torsel::TorselButton::menuItemChosen (item, &button); }

    /** Runs the message loop until the processor's lock text is the given one. */
    bool lockTextBecomes (const juce::String& text)
    {
        // Returns false once pumpUntil reaches its limit of 2000 without the text matching, so
        // callers wrap it in ASSERT_TRUE and print the actual text.
        return pumpUntil ([&] { return processor().getParameterLockText() == text; }, 2000);
    }

    void press (torsel::TorselKnob& knob)
    {
        // modifiers.now is set before mouseDown so that, during the press, the knob already sees
        // the left button as down. Press and release share one position, so the pair never moves
        // the knob.
        modifiers.now = leftButton;
        knob.mouseDown (mouseEvent (knob, leftButton, { 30.0f, 30.0f }, { 30.0f, 30.0f }));
    }

    void release (torsel::TorselKnob& knob)
    {
        // Cleared before mouseUp so the knob handles the release with no buttons reported as down.
        modifiers.now = {};
        knob.mouseUp (mouseEvent (knob, {}, { 30.0f, 30.0f }, { 30.0f, 30.0f }));
    }

    static juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** A host state of a project saved with these lock lists. */
    static juce::MemoryBlock stateWithLocks (const juce::String& parameterLocks, const juce::String& randomLocks = {})
    {
        // A throwaway processor, so the returned state holds these two lock lists next to that
        // processor's initial values and order.
        OstravelProcessor saved;
        saved.setParameterLockText (parameterLocks);
        saved.setRandomLockText (randomLocks);
        return stateOf (saved);
    }

    /** A processor the host restores from a state before it opens the editor. */
    struct Reopened : editortest::PluginInstance
    {
        // The state is restored before openEditor, so the editor is built from a processor that
        // already holds the saved locks, as when a host reopens a project.
        explicit Reopened (const juce::MemoryBlock& state)
        {
            processor.setStateInformation (state.getData(), (int) state.getSize());
            openEditor();
        }
    };

    // Read by every knob through the source set in the constructor; press and release write its
    // now field.
    FakeModifiers modifiers;
};

// Compares within 1.0e-6 because the slider reports a double while the expectations are floats.
bool shows (const juce::Slider& knob, float value)
{
    return std::abs (knob.getValue() - (double) value) < 1.0e-6;
}

//==============================================================================
TEST_F (WindowSync, AHostChangeMovesAnIdleMasterKnobOnTheNextTickButNotAHeldOne)
{
    // Both master knobs go through the same cycle. A host write shows on the next tick, with a
    // label formatted by getText to 4 characters. A held knob ignores the tick. Release alone
    // writes nothing, so the next tick shows the host's 0.2.
    for (const auto index : { ParameterIndex::masterGain, ParameterIndex::masterMix })
    {
        auto& knob = knobFor (index);
        auto& p = parameter (index);

        p.setValueNotifyingHost (0.8f);
        window().timerCallback (syncTimer);
        EXPECT_TRUE (shows (knob, 0.8f)) << index;
        EXPECT_EQ (knob.valueLabel.getText(), p.getText (0.8f, 4)) << index;

        press (knob);
        p.setValueNotifyingHost (0.2f);
        window().timerCallback (syncTimer);
        // The parameter is already 0.2, yet the tick leaves a pressed knob at 0.8, so a host
        // change cannot pull a knob out from under the user's hand.
        EXPECT_TRUE (shows (knob, 0.8f)) << "held, index " << index;

        release (knob);
        EXPECT_EQ (p.getValue(), 0.2f) << "a press without a drag writes nothing";
        window().timerCallback (syncTimer);
        EXPECT_TRUE (shows (knob, 0.2f)) << index;
        EXPECT_EQ (knob.valueLabel.getText(), p.getText (0.2f, 4)) << index;
    }

    // And the window's own timer does it unasked.
    parameter (ParameterIndex::masterGain).setValueNotifyingHost (0.35f);
    // No manual tick here: only the window's running sync timer, driven by pumpUntil's message
    // loop, can move the knob.
    EXPECT_TRUE (pumpUntil ([&] { return shows (knobFor (ParameterIndex::masterGain), 0.35f); }, 1000));
}

TEST_F (WindowSync, EachTickShowsBypassShadesDragLockAndTheBellsWindow)
{
    auto& bypass = parameter (ParameterIndex::masterBypass);

    // 0.5 and 0.51 pin the threshold. The toggle is on only above 0.5, so 0.51 is on and 0.5 is
    // off, while a shade shows at 0.5 or below. The master and three module bypasses get the same
    // value each round.
    for (const auto value : { 1.0f, 0.5f, 0.51f, 0.0f })
    {
        bypass.setValueNotifyingHost (value);

        // The vibe module's bypass is never written, so its shade must stay hidden throughout.
        for (const auto index : { ParameterIndex::contourBypass, ParameterIndex::ambienceBypass, ParameterIndex::stereoBypass })
            parameter (index).setValueNotifyingHost (value);

        window().timerCallback (syncTimer);
        EXPECT_EQ (window().bypassButton.getToggleState(), value > 0.5f) << value;
        EXPECT_EQ (window().contourModule.disabledShade.isVisible(), value <= 0.5f) << value;
        EXPECT_EQ (window().ambienceModule.disabledShade.isVisible(), value <= 0.5f) << value;
        EXPECT_EQ (window().stereoModule.disabledShade.isVisible(), value <= 0.5f) << value;
        EXPECT_FALSE (window().vibeModule.disabledShade.isVisible()) << "its module stays on";
    }

    for (const auto allowed : { false, true })
    {
        // After one tick, the panel chain's move lock is the negation of the processor's allow
        // flag.
        processor().setAllowModulesToMove (allowed);
        window().timerCallback (syncTimer);

        EXPECT_EQ (window().panelChain.isMoveLocked(), ! allowed);
    }

    // The notifications button is not clicked here; each tick sets its toggle from whether the
    // notification window is visible.
    window().notificationWindow.setVisible (true);
    window().timerCallback (syncTimer);
    EXPECT_TRUE (window().notificationsButton.getToggleState());
    window().notificationWindow.setVisible (false);
    window().timerCallback (syncTimer);
    EXPECT_FALSE (window().notificationsButton.getToggleState());
}

TEST_F (WindowSync, TheWindowsOwnControlsWriteInsideOneGesture)
{
    auto& gain = knobFor (ParameterIndex::masterGain);
    GestureLog gainLog (parameter (ParameterIndex::masterGain));
    press (gain);

    // Drags 10 and then 20 pixels upward from the press point; the y value falls, giving value
    // writes between begin and end, which the ASSERT_GE of 3 events relies on.
    for (const auto dy : { 10.0f, 20.0f })
        gain.mouseDrag (mouseEvent (gain, leftButton, { 30.0f, 30.0f - dy }, { 30.0f, 30.0f }));

    release (gain);
    ASSERT_GE (gainLog.events.size(), 3u);
    EXPECT_EQ (gainLog.events.front(), "begin");
    EXPECT_EQ (gainLog.events.back(), "end");
    EXPECT_EQ (gainLog.count ("begin"), 1);
    // After release, the parameter holds exactly the value the knob last showed.
    EXPECT_FLOAT_EQ (parameter (ParameterIndex::masterGain).getValue(), (float) gain.getValue());

    GestureLog bypassLog (parameter (ParameterIndex::masterBypass));
    auto& bypass = window().bypassButton;

    // Two full clicks make two separate gestures, the first writing 1 and the second 0. The log
    // stores values as std::to_string text, so the expected strings are built the same way.
    for (int click = 0; click < 2; ++click)
    {
        bypass.mouseDown (mouseEvent (bypass, leftButton));
        bypass.mouseUp (mouseEvent (bypass, {}));
    }

    EXPECT_EQ (bypassLog.events, (std::vector<std::string> { "begin", std::to_string (1.0f), "end",
                                                             "begin", std::to_string (0.0f), "end" }));

    // A panel's knob belongs to its panel: the window writes nothing for it.
    auto& panelKnob = knobFor (ParameterIndex::vibeRate);
    GestureLog panelLog (parameter (ParameterIndex::vibeRate));
    // Calls the window's slider and button callbacks directly with a panel knob, a module switch
    // and a null button. None of them may produce a write or a gesture on the panel's parameter.
    window().sliderDragStarted (&panelKnob);
    window().sliderValueChanged (&panelKnob);
    window().sliderDragEnded (&panelKnob);
    window().buttonClicked (window().vibeModule.switches[0]);
    window().buttonClicked (nullptr);
    EXPECT_TRUE (panelLog.events.empty());
}

//==============================================================================
TEST_F (WindowSync, AStateWithAnotherOrderSetsThePanelsSlidingWithinOneTick)
{
    // Unlike the other tests, the order arrives through setStateInformation. A single tick must
    // carry it into both the panel chain and the engine.
    const ModuleOrder restored { 5, 3, 1, 0, 4, 2 };
    OstravelProcessor other;
    other.setModuleOrder (restored);
    const auto state = stateOf (other);
    processor().setStateInformation (state.getData(), (int) state.getSize());

    window().timerCallback (syncTimer);
    EXPECT_EQ (window().panelChain.getModuleOrder(), restored);
    EXPECT_EQ (engineOrder(), restored);
    EXPECT_TRUE (panel (5).animator.isAnimating()) << "Stereo slides from the last slot to the first";

    // The slide ends where the slots are, about 400 ms later.
    EXPECT_TRUE (pumpUntil ([&] { return ! panel (5).animator.isAnimating(); }, 2000));

    // Once the slides end, slot s holds panel restored[s] at slotX[s]; for s = 0 that is panel 5.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (panel (restored[(size_t) s]).getX(), PanelChain::slotX[(size_t) s]) << s;
}

TEST_F (WindowSync, WhileAPanelIsDraggedTheOrderWaitsForTheRelease)
{
    // While this PanelDrag holds panel 2, a processor order change must neither reorder the chain
    // on a tick nor start any panel sliding.
    PanelDrag drag (panel (2));
    processor().setModuleOrder ({ 1, 0, 2, 3, 4, 5 });

    window().timerCallback (syncTimer);
    EXPECT_EQ (window().panelChain.getModuleOrder(), defaultOrder);

    for (auto* p : window().getModules())
        EXPECT_FALSE (p->animator.isAnimating());

    // The drag's release hands its own order over; after it the tick has nothing to follow.
    drag.release();
    // After release, the processor ends with the chain's own order, so the tick has no foreign
    // order left to apply.
    window().timerCallback (syncTimer);
    finishSlides();
    EXPECT_EQ (processor().getModuleOrder(), window().panelChain.getModuleOrder());

    // A new processor change after the drag is followed again on the next tick, which shows that
    // the wait ended with the release.
    processor().setModuleOrder ({ 1, 0, 2, 3, 4, 5 });
    window().timerCallback (syncTimer);
    EXPECT_EQ (window().panelChain.getModuleOrder(), (ModuleOrder { 1, 0, 2, 3, 4, 5 }));
}

//==============================================================================
const juce::String everyParameterInLockOrder =
    "Master Gain|Master Mix|Master Bypass|"
    "Contour High|Contour Low|Contour Bypass|"
    "Vibe Depth|Vibe Rate|Vibe Spread|Vibe Bypass|"
    "Slapback Level|Slapback Delay|Slapback Spread|Slapback Bypass|"
    "Ambience Level|Ambience Size|Ambience Damping|Ambience Bypass|"
    "Ensemble Amount|Ensemble Depth|Ensemble Spread|Ensemble Bypass|"
    "Stereo SideLevel|Stere Mono Bass|Stereo Bypass";

// The parameter list above holds 25 names in parameter order, the count checked after lock-all.
// This knob list is the same order with the seven bypass entries left out, 18 names, and it must
// equal the random-lock text after lock-all.
const juce::String everyKnobInLockOrder =
    "Master Gain|Master Mix|Contour High|Contour Low|Vibe Depth|Vibe Rate|Vibe Spread|"
    "Slapback Level|Slapback Delay|Slapback Spread|Ambience Level|Ambience Size|Ambience Damping|"
    "Ensemble Amount|Ensemble Depth|Ensemble Spread|Stereo SideLevel|Stere Mono Bass";

TEST_F (WindowSync, LockAllAndUnlockAllGiveTheirExactLists)
{
    // Lock-all chosen on a single knob must lock every parameter. The message arrives later, so
    // the test waits for the list text.
    chooseFromMenu (knobFor (ParameterIndex::ambienceSize), torsel::lockAllItem);
    ASSERT_TRUE (lockTextBecomes (everyParameterInLockOrder)) << processor().getParameterLockText();
    EXPECT_EQ (processor().getParameterLockNames().size(), 25);
    EXPECT_EQ (processor().getRandomLockText(), everyKnobInLockOrder);

    for (auto* knob : allKnobs())
    {
        EXPECT_TRUE (knob->locked && knob->randomLocked) << knob->getTitle();
        EXPECT_TRUE (knob->lockIcon.isVisible()) << knob->getTitle();
    }

    EXPECT_TRUE (window().stereoModule.switches[0]->lockIcon.isVisible());
    // The master bypass button joins the lock but never shows a badge, unlike the module switches.
    EXPECT_FALSE (window().bypassButton.lockIcon.isVisible()) << "the bypass never shows a badge";

    // Unlock-all, chosen here from a switch, clears every list entry except Master Bypass, which
    // stays in the list and keeps its button locked.
    chooseFromMenu (*window().vibeModule.switches[0], torsel::unlockAllItem);
    ASSERT_TRUE (lockTextBecomes ("Master Bypass")) << processor().getParameterLockText();
    EXPECT_EQ (processor().getParameterLockNames(), juce::StringArray { "Master Bypass" });
    EXPECT_EQ (processor().getRandomLockText(), "");
    EXPECT_TRUE (processor().getRandomLockNames().isEmpty());
    EXPECT_TRUE (window().bypassButton.locked);

    for (auto* knob : allKnobs())
        EXPECT_FALSE (knob->locked || knob->randomLocked || knob->lockIcon.isVisible()) << knob->getTitle();

    for (auto* p : window().getModules())
        EXPECT_FALSE (p->switches[0]->locked || p->switches[0]->lockIcon.isVisible());
}

TEST_F (WindowSync, AKnobWithoutItsParameterLockStillTakesTheRandomLock)
{
    // With lockEnabled off, the callback is called synchronously, so no pumping is needed. The
    // parameter lock and its icon are skipped, but the knob still takes and drops the random lock.
    window().mixKnob.lockEnabled = false;

    window().actionListenerCallback (torsel::ControlActionMessage::lockParameterAll);
    EXPECT_FALSE (window().mixKnob.locked);
    EXPECT_TRUE (window().mixKnob.randomLocked);
    EXPECT_FALSE (window().mixKnob.lockIcon.isVisible());
    EXPECT_FALSE (processor().getParameterLockNames().contains ("Master Mix"));
    EXPECT_TRUE (processor().getRandomLockNames().contains ("Master Mix"));

    window().actionListenerCallback (torsel::ControlActionMessage::unlockParameterAll);
    EXPECT_FALSE (window().mixKnob.randomLocked);
    EXPECT_FALSE (processor().getRandomLockNames().contains ("Master Mix"));
}

TEST_F (WindowSync, OneLockFromAMenuRebuildsTheListAndOtherMessagesRebuildNothing)
{
    // Master Bypass joins the list although it was never chosen. Entries follow parameter order,
    // not click order: Slapback Bypass was chosen before Vibe Rate but is listed after it. The
    // random list keeps only the two knobs.
    chooseFromMenu (knobFor (ParameterIndex::masterMix), torsel::lockItem);
    chooseFromMenu (*window().slapbackModule.switches[0], torsel::lockItem);
    chooseFromMenu (knobFor (ParameterIndex::vibeRate), torsel::lockItem);
    ASSERT_TRUE (lockTextBecomes ("Master Mix|Master Bypass|Vibe Rate|Slapback Bypass")) << processor().getParameterLockText();
    EXPECT_EQ (processor().getRandomLockText(), "Master Mix|Vibe Rate");

    // The text is set by hand first. Neither a knob-name message nor this literal message text
    // rebuilds the list, so after 50 pumps the hand-set text must still be there.
    processor().setParameterLockText ("Contour Low");
    knobFor (ParameterIndex::vibeRate).sendActionMessage (torsel::ControlActionMessage::knobName);
    window().actionListenerCallback ("lockparameterupdate");
    pumpMessages (50);
    EXPECT_EQ (processor().getParameterLockText(), "Contour Low");
}

TEST_F (WindowSync, ALockMessageBeforeTheRestoreKeepsTheSavedLocks)
{
    // Opened from a saved state: the restore timer is pending, and the master knobs do not carry
    // their saved locks yet.
    Reopened project (stateWithLocks ("Master Gain|Master Mix|Master Bypass"));
    auto& reopened = project.processor;
    auto& reopenedWindow = project.window();
    ASSERT_TRUE (reopenedWindow.isTimerRunning (restoreTimer));
    EXPECT_FALSE (reopenedWindow.gainKnob.locked) << "the saved locks reach the master knobs a second later";

    // The user locks a panel knob at once.
    auto* vibeRate = reopenedWindow.vibeModule.knobs[1];
    vibeRate->handleMenuResult (torsel::lockItem);
    // The 900 limit keeps the wait below the restore delay, so the rebuild must come from the lock
    // message itself. That rebuild keeps the saved entries, appends Vibe Rate, locks the master
    // knobs and stops the restore timer.
    ASSERT_TRUE (pumpUntil ([&] { return reopened.getParameterLockNames().contains ("Vibe Rate"); }, 900));

    EXPECT_EQ (reopened.getParameterLockText(), "Master Gain|Master Mix|Master Bypass|Vibe Rate");
    EXPECT_TRUE (reopenedWindow.gainKnob.locked && reopenedWindow.mixKnob.locked);
    EXPECT_FALSE (reopenedWindow.isTimerRunning (restoreTimer));
}

TEST_F (WindowSync, ARestoreLocksEveryNamedControlOneSecondAfterABuild)
{
    // Includes a name that matches no control. initModulesAndMaster restarts the restore timer.
    // When it fires, only the named controls lock, each also taking the random lock, and the
    // unknown name is skipped without error.
    processor().setParameterLockText ("Master Gain|Ensemble Depth|Stereo Bypass|No Such Parameter");
    window().initModulesAndMaster();
    EXPECT_TRUE (window().isTimerRunning (restoreTimer));

    ASSERT_TRUE (pumpUntil ([&] { return window().gainKnob.locked; }, 2000));
    EXPECT_FALSE (window().isTimerRunning (restoreTimer));
    EXPECT_TRUE (window().gainKnob.randomLocked);
    EXPECT_FALSE (window().mixKnob.locked);
    EXPECT_TRUE (knobFor (ParameterIndex::ensembleDepth).locked);
    EXPECT_TRUE (window().stereoModule.switches[0]->locked);
    EXPECT_FALSE (window().contourModule.switches[0]->locked);
    EXPECT_EQ (processor().getParameterLockText(), "Master Gain|Ensemble Depth|Stereo Bypass|No Such Parameter")
        << "a restore rebuilds no list";
}

TEST_F (WindowSync, LocksAHostRestoresWhileTheEditorIsOpenReachTheControlsAndTheNextLockKeepsThem)
{
    // A host restore while the editor is open reaches the controls on the next tick. Gain loses
    // its earlier lock. Contour Low, present only in the random list, gets the random lock without
    // a badge. Vibe Rate, present in both lists, gets both locks and a badge.
    chooseFromMenu (knobFor (ParameterIndex::masterGain), torsel::lockItem);
    ASSERT_TRUE (lockTextBecomes ("Master Gain|Master Bypass"));

    // The host reopens a project saved with other locks.
    const auto project = stateWithLocks ("Vibe Rate|Master Bypass|Ambience Bypass", "Vibe Rate|Contour Low");
    processor().setStateInformation (project.getData(), (int) project.getSize());

    window().timerCallback (syncTimer);
    auto& gain = knobFor (ParameterIndex::masterGain);
    auto& vibeRate = knobFor (ParameterIndex::vibeRate);
    auto& contourLow = knobFor (ParameterIndex::contourLow);
    EXPECT_FALSE (gain.locked || gain.randomLocked || gain.lockIcon.isVisible());
    EXPECT_TRUE (vibeRate.locked && vibeRate.randomLocked && vibeRate.lockIcon.isVisible());
    EXPECT_TRUE (contourLow.randomLocked && ! contourLow.locked && ! contourLow.lockIcon.isVisible());
    EXPECT_TRUE (window().ambienceModule.switches[0]->locked && window().ambienceModule.switches[0]->lockIcon.isVisible());
    EXPECT_TRUE (window().bypassButton.locked);

    // The next lock the user sets rebuilds the lists from the restored locks.
    chooseFromMenu (*window().stereoModule.switches[0], torsel::lockItem);
    // The rebuild starts from the restored locks and writes them in parameter order. The restored
    // random list "Vibe Rate|Contour Low" comes back as "Contour Low|Vibe Rate".
    ASSERT_TRUE (lockTextBecomes ("Master Bypass|Vibe Rate|Ambience Bypass|Stereo Bypass")) << processor().getParameterLockText();
    EXPECT_EQ (processor().getRandomLockText(), "Contour Low|Vibe Rate");
}

TEST_F (WindowSync, AnUnlockChosenWithinASecondOfABuildStandsThroughTheLockRestore)
{
    Reopened project (stateWithLocks ("Master Gain|Vibe Rate|Master Bypass"));
    auto& reopened = project.processor;
    auto& w = project.window();

    // The unlock must land while the restore timer is still pending. After the timer stops and 100
    // more pumps, the knob must still be unlocked and the list unchanged, so the restore cannot
    // put back a lock the user just removed.
    const auto unlockAndOutwaitTheRestore = [&] (torsel::TorselKnob& knob, const juce::String& listAfter)
    {
        ASSERT_TRUE (w.isTimerRunning (restoreTimer));
        ASSERT_TRUE (knob.locked);
        chooseFromMenu (knob, torsel::unlockItem);
        ASSERT_TRUE (pumpUntil ([&] { return reopened.getParameterLockText() == listAfter; }, 900)) << reopened.getParameterLockText();
        ASSERT_TRUE (pumpUntil ([&] { return ! w.isTimerRunning (restoreTimer); }, 2000));
        pumpMessages (100);
        EXPECT_FALSE (knob.locked || knob.randomLocked || knob.lockIcon.isVisible()) << knob.getTitle();
        EXPECT_EQ (reopened.getParameterLockText(), listAfter);
    };

    // Just opened: a panel knob took its saved lock when it was built.
    unlockAndOutwaitTheRestore (*w.vibeModule.knobs[1], "Master Gain|Master Bypass");
    // Only the knob the user touched loses its saved lock; the restore still applies the others.
    EXPECT_TRUE (w.gainKnob.locked) << "the saved lock of the knob left alone";

    // Just rebuilt after a brightness or contrast change.
    w.initModulesAndMaster();
    // The rebuild restarts the restore timer, and gain still holds its saved lock, so the same
    // check now runs on a master knob and leaves only Master Bypass.
    unlockAndOutwaitTheRestore (w.gainKnob, "Master Bypass");
}

//==============================================================================
TEST_F (WindowSync, APresetChosenInTheBoxLoadsAroundTheLockedGainAndShowsAtOnce)
{
    // An author processor sets three values and an order and saves them as the only preset in the
    // sandbox folder; nothing else here lists presets.
    const auto presetFile = sandbox.presetsFolder().getChildFile ("Warm.oqp");
    {
        OstravelProcessor author;
        author.getFloatParameter (ParameterIndex::masterGain)->setValueNotifyingHost (0.1f);
        author.getFloatParameter (ParameterIndex::masterMix)->setValueNotifyingHost (0.3f);
        author.getFloatParameter (ParameterIndex::vibeRate)->setValueNotifyingHost (0.9f);
        author.setModuleOrder ({ 2, 1, 0, 3, 4, 5 });
        ASSERT_TRUE (author.savePreset (presetFile).wasOk());
    }

    // Gain is set and shown before it is locked, so a preset load must keep 0.6 rather than the
    // preset's 0.1.
    parameter (ParameterIndex::masterGain).setValueNotifyingHost (0.6f);
    window().timerCallback (syncTimer);
    chooseFromMenu (knobFor (ParameterIndex::masterGain), torsel::lockItem);
    ASSERT_TRUE (lockTextBecomes ("Master Gain|Master Bypass"));

    // The box reads its folder asynchronously, so selectNext only works after the read is done.
    // The window's change callback is called by hand so the load happens before the box's own
    // message arrives.
    window().presetBox.rebuildMenu (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! window().presetBox.isReadingFolder(); }, 10000));
    window().presetBox.selectNext(); // the one preset listed; the box tells the window later
    ASSERT_EQ (window().presetBox.getCurrentPresetPath(), presetFile.getFullPathName());
    window().changeListenerCallback (&window().presetBox);

    // Right after the callback, the locked gain keeps 0.6, the other values and the order come
    // from the preset, the knobs already show them, and panel 2 starts sliding.
    EXPECT_EQ (parameter (ParameterIndex::masterGain).getValue(), 0.6f) << "locked";
    EXPECT_EQ (parameter (ParameterIndex::masterMix).getValue(), 0.3f);
    EXPECT_EQ (parameter (ParameterIndex::vibeRate).getValue(), 0.9f);
    EXPECT_TRUE (shows (window().mixKnob, 0.3f)) << "the window follows without waiting for its timer";
    EXPECT_TRUE (shows (window().gainKnob, 0.6f));
    EXPECT_EQ (window().panelChain.getModuleOrder(), (ModuleOrder { 2, 1, 0, 3, 4, 5 }));
    EXPECT_TRUE (panel (2).animator.isAnimating());

    // The box's own message, and choosing the same preset again, load it again.
    parameter (ParameterIndex::masterMix).setValueNotifyingHost (0.7f);
    // Mix was moved away to 0.7. Pumping delivers the box's queued message, whose reload brings it
    // back to 0.3.
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ParameterIndex::masterMix).getValue() == 0.3f; }, 1000));
    parameter (ParameterIndex::masterMix).setValueNotifyingHost (0.7f);
    window().presetBox.selectNext();
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ParameterIndex::masterMix).getValue() == 0.3f; }, 1000));
    EXPECT_EQ (parameter (ParameterIndex::masterGain).getValue(), 0.6f);

    // Change messages from anywhere else load nothing.
    parameter (ParameterIndex::masterMix).setValueNotifyingHost (0.7f);
    // A change message from any sender other than the preset box must leave mix at 0.7.
    window().changeListenerCallback (&window().vibeModule);
    EXPECT_EQ (parameter (ParameterIndex::masterMix).getValue(), 0.7f);
}

TEST_F (WindowSync, AProjectSavedAfterLockingCarriesBothListsIntoAFreshInstance)
{
    // Two knobs and a switch are locked. The parameter list adds Master Bypass and follows
    // parameter order, and the random list keeps only the two knobs.
    chooseFromMenu (knobFor (ParameterIndex::masterGain), torsel::lockItem);
    chooseFromMenu (knobFor (ParameterIndex::ambienceDamping), torsel::lockItem);
    chooseFromMenu (*window().ensembleModule.switches[0], torsel::lockItem);
    ASSERT_TRUE (lockTextBecomes ("Master Gain|Master Bypass|Ambience Damping|Ensemble Bypass"));
    const auto project = stateOf (processor());

    editortest::PluginInstance freshInstance;
    auto& fresh = freshInstance.processor;
    // The state is restored before any editor exists, so both lists must come through the
    // processor alone.
    fresh.setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_EQ (fresh.getParameterLockNames(), (juce::StringArray { "Master Gain", "Master Bypass", "Ambience Damping", "Ensemble Bypass" }));
    EXPECT_EQ (fresh.getRandomLockNames(), (juce::StringArray { "Master Gain", "Ambience Damping" }));

    auto& freshWindow = *freshInstance.openEditor().getWindow();
    // Checks begin only after the fresh window's restore timer has fired and stopped.
    ASSERT_TRUE (pumpUntil ([&] { return ! freshWindow.isTimerRunning (restoreTimer); }, 2000));

    EXPECT_TRUE (freshWindow.gainKnob.locked && freshWindow.gainKnob.randomLocked);
    EXPECT_FALSE (freshWindow.mixKnob.locked || freshWindow.mixKnob.randomLocked);
    auto* damping = freshWindow.ambienceModule.knobs[2];
    EXPECT_TRUE (damping->locked && damping->randomLocked && damping->lockIcon.isVisible());
    EXPECT_TRUE (freshWindow.ensembleModule.switches[0]->locked);
    EXPECT_FALSE (freshWindow.vibeModule.switches[0]->locked);

    // The next lock message in the fresh editor writes the same lists back.
    freshWindow.actionListenerCallback (torsel::ControlActionMessage::lockParameterUpdate);
    EXPECT_EQ (fresh.getParameterLockText(), "Master Gain|Master Bypass|Ambience Damping|Ensemble Bypass");
    EXPECT_EQ (fresh.getRandomLockText(), "Master Gain|Ambience Damping");
}

//==============================================================================
struct CorrelationCase
{
    // Each case's name becomes the test's name suffix through the lambda given to
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // Passed to publishCorrelation; it may lie outside -1..1 or be infinite or NaN.
    float measured;
    // Written to the bar before the tick.
    float smoothingFactor;
    // The value the bar shows before the tick.
    float previous;
    // The cases agree with previous + factor * (clamped measured - previous). For example, 2.0
    // clamps to 1, and with a factor of 0.5 from 0 the bar shows 0.5.
    float shown;
};

class CorrelationReading : public WindowSync, public testing::WithParamInterface<CorrelationCase>
{
};

// One tick moves the bar from previous toward the measured reading. In the quarter case, -1 from 1
// by 0.25 gives 0.5. NaN counts as 0, so 0.4 with a factor of 1 becomes 0.
TEST_P (CorrelationReading, TheBarShowsTheClampedSmoothedValue)
{
    const auto& c = GetParam();
    processor().setStereoCorrelationEnabled (true);
    window().correlationBar.setVisible (true);
    window().correlationBar.smoothingFactor = c.smoothingFactor;
    window().correlationBar.value = c.previous;
    processor().publishCorrelation (c.measured);

    window().timerCallback (syncTimer);
    EXPECT_FLOAT_EQ (window().correlationBar.value, c.shown);

    // With the meter off the bar keeps what it shows.
    processor().setStereoCorrelationEnabled (false);
    processor().publishCorrelation (-0.5f);
    window().timerCallback (syncTimer);
    EXPECT_FLOAT_EQ (window().correlationBar.value, c.shown);
}

// The lambda gives each case its name; googletest needs each name to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Readings, CorrelationReading, testing::Values (
    CorrelationCase { "InRangeAsItIs", 0.25f, 1.0f, 0.0f, 0.25f },
    CorrelationCase { "AboveOneIsOne", 1.7f, 1.0f, 0.0f, 1.0f },
    CorrelationCase { "BelowMinusOneIsMinusOne", -3.0f, 1.0f, 0.5f, -1.0f },
    CorrelationCase { "InfinityIsOne", std::numeric_limits<float>::infinity(), 1.0f, 0.0f, 1.0f },
    CorrelationCase { "NaNIsNoCorrelation", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.4f, 0.0f },
    CorrelationCase { "ClampedThenHalfWay", 2.0f, 0.5f, 0.0f, 0.5f },
    CorrelationCase { "AQuarterOfTheWayDown", -1.0f, 0.25f, 1.0f, 0.5f }),
    [] (const auto& info) { return std::string (info.param.name); });

// With a steady reading, once the probe has settled, 600 pumps must cause no repaint. A changed
// reading must cause at least one repaint, and the bar must then hold -0.4.
TEST_F (WindowSync, AtRestASteadyCorrelationReadingRepaintsNothing)
{
    processor().setStereoCorrelationEnabled (true);
    window().correlationBar.setVisible (true);
    processor().publishCorrelation (0.4f);

    PaintProbe probe;
    ASSERT_TRUE (showWithSettledProbe (editor(), probe));
    pumpMessages (600);
    EXPECT_EQ (probe.paints, 0);

    processor().publishCorrelation (-0.4f);
    EXPECT_TRUE (pumpUntil ([&probe] { return probe.paints > 0; }, 1000));
    EXPECT_FLOAT_EQ (window().correlationBar.value, -0.4f);
    editor().removeFromDesktop();
}

TEST_F (WindowSync, AClickOnTheBackgroundClosesTheValueEntryBoxes)
{
    // The editor is put on the desktop and made visible so that the value entry box can actually
    // become visible.
    editor().setTopLeftPosition (40, 40);
    editor().addToDesktop (0);
    editor().setVisible (true);

    auto& gain = window().gainKnob;
    // The edit-value menu item creates the box, and the box fades in; the 400 extra pumps give the
    // fade time to finish before the click.
    gain.handleMenuResult (torsel::editValueItem);
    ASSERT_NE (gain.valueEntryBox, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return gain.valueEntryBox->isVisible(); }, 1000));
    pumpMessages (400); // fully faded in

    // A left click at a background point of the window must hide the box, which stays allocated
    // because its pointer is read again afterwards.
    window().mouseDown (mouseEvent (window(), leftButton, { 450.0f, 300.0f }, { 450.0f, 300.0f }));
    EXPECT_TRUE (pumpUntil ([&] { return ! gain.valueEntryBox->isVisible(); }, 2000));
    editor().removeFromDesktop();
}
} // namespace
