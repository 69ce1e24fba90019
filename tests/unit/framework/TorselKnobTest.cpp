/*
 * Exercises the knob widget through a shared fixture. Each test builds knobs the way a module
 * panel does, drives them with synthetic mouse, wheel and key events, and checks the value, the
 * filmstrip frame, the popups and the messages that result. Every press goes through a fake
 * modifier source, so the knob's own modifier query and the event agree. Slider gestures,
 * broadcast action messages and host parameter changes are logged for the assertions. Timed
 * behaviour such as fades and close delays is checked by pumping the message loop until a
 * condition holds or a deadline passes.
 */
#include "support/WidgetTestSupport.h"

using namespace widgettest;
using torsel::TorselKnob;
using Mode = TorselKnob::PopupMode;

namespace
{
constexpr auto rotary = juce::Slider::RotaryHorizontalVerticalDrag;

// Adds a fake modifier source and three recorders to the shared widget fixture, with helpers that
// call the knob's handlers directly so no real mouse is needed.
class KnobTest : public WidgetTest
{
protected:
    KnobTest()
    {
        // The host log records each parameter change the processor reports, which the value entry
        // tests read to see what a typed value sent.
        processor.addListener (&host);
    }

    ~KnobTest() override
    {
        // Unhooked before the log is destroyed, so the processor is not left holding a pointer to
        // it.
        processor.removeListener (&host);
    }

    juce::AudioProcessorParameter* contourLow() { return processor.getFloatParameter (ParameterIndex::contourLow); }

    /** A knob as a module panel builds it, in the given popup mode. */
    std::unique_ptr<TorselKnob> makeKnob (Mode mode = Mode::fadingBubble, juce::AudioProcessorParameter* parameter = nullptr,
                                          int x = 28, int y = 24)
    {
        // Turns the popup mode into the panel's style for this window; the other overload is for
        // tests that change the style first.
        return makeKnob (styleForMode (mode, window), parameter, x, y);
    }

    std::unique_ptr<TorselKnob> makeKnob (const TorselKnob::Style& style, juce::AudioProcessorParameter* parameter,
                                          int x = 28, int y = 24)
    {
        auto knob = std::make_unique<TorselKnob> ("knob");
        window.addAndMakeVisible (*knob);
        // Set before init so every modifier check the knob makes reads the fake source that press,
        // release and drag drive.
        knob->currentModifiers = modifiers.source();
        knob->addListener (&log);
        knob->addActionListener (&messages);
        // 129 frames of 126 pixels square, painted at half size (63 by 63), as the first two tests
        // check.
        knob->init (parameter, knobFilmstrip(), 129, x, y, rotary, style);
        // Called after init because the icon sits 2 pixels in from the knob's top-left corner,
        // which init sets: 28, 24 gives 30, 26.
        knob->placeLockIcon();
        return knob;
    }

    void press (TorselKnob& knob, juce::ModifierKeys mods)
    {
        // The modifier source is updated before the event, so a handler that queries current
        // modifiers sees the same keys as the event.
        modifiers.now = mods;
        knob.mouseDown (mouseEvent (knob, mods));
    }

    void release (TorselKnob& knob)
    {
        // Cleared first so the knob sees no held button or key on release.
        modifiers.now = {};
        knob.mouseUp (mouseEvent (knob, {}));
    }

    void click (TorselKnob& knob, juce::ModifierKeys mods)
    {
        press (knob, mods);
        release (knob);
    }

    /** Drags up by the given number of pixels from (10, 10). */
    void drag (TorselKnob& knob, float pixels)
    {
        // Only the end point is sent; in these tests 25 pixels up moves the value by 0.1.
        modifiers.now = leftButton;
        knob.mouseDrag (mouseEvent (knob, leftButton, { 10.0f, 10.0f - pixels }));
    }

    void wheelStep (TorselKnob& knob, float deltaY)
    {
        knob.mouseWheelMove (mouseEvent (knob, {}), wheel (0.0f, deltaY));
    }

    /** Runs the loop long enough for a fade to end. */
    static void settle() { pumpMessages (400); }

    // Stands in for the live modifier state the knob queries; press, release and drag write into
    // now.
    FakeModifiers modifiers;
    // Records the action messages the knob broadcasts, such as its name on mouse enter or lock
    // requests from the menu.
    MessageLog messages;
    // Records slider gesture starts, ends and value changes, which tell a turn apart from a click
    // that opens a menu or box.
    ControlLog log;
    // Records each changed parameter index with its new value.
    HostLog host;
};

bool isShown (const juce::Component* display)
{
    return display != nullptr && display->isVisible();
}
} // namespace

TEST_F (KnobTest, InitBindsTheKnobAndThePanelSetupSizesIt)
{
    // The panel size is half the 126-pixel frame, the last frame index is one less than the count,
    // and the range is the parameter's normalised 0 to 1; init itself reports no value change.
    auto knob = makeKnob (Mode::fadingBubble, contourLow());

    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (28, 24, 63, 63));
    EXPECT_EQ (knob->frameWidth, 126);
    EXPECT_EQ (knob->frameHeight, 126);
    EXPECT_EQ (knob->numFrames, 129);
    EXPECT_EQ (knob->lastFrame, 128);
    EXPECT_TRUE (knob->lockEnabled);
    EXPECT_TRUE (knob->randomLockEnabled);
    EXPECT_TRUE (knob->valueEntryEnabled);
    EXPECT_EQ (knob->parameterName, "Contour Low");
    EXPECT_EQ (knob->getTitle(), "Contour Low");
    EXPECT_DOUBLE_EQ (knob->getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob->getMaximum(), 1.0);
    EXPECT_NEAR (knob->getInterval(), 4.66e-10, 1.0e-12);
    EXPECT_NEAR (knob->getValue(), contourLow()->getValue(), 1.0e-9);
    EXPECT_NEAR (knob->getDoubleClickReturnValue(), contourLow()->getDefaultValue(), 1.0e-9);
    EXPECT_EQ (knob->getTextFromValue (0.28), "0.9dB");
    EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob->getNumChildComponents(), 0); // no text box
    EXPECT_TRUE (log.values.empty());

    // The lock icon is a sibling in the window, not a child of the knob, which is why the knob has
    // no children; it stays hidden until locked.
    EXPECT_EQ (knob->lockIcon.getParentComponent(), &window);
    EXPECT_EQ (knob->lockIcon.getBounds(), juce::Rectangle<int> (30, 26, 13, 13));
    EXPECT_TRUE (knob->lockIcon.isAlwaysOnTop());
    EXPECT_FALSE (knob->lockIcon.isVisible());

    // Mode none turns off locking, random locking and value entry together.
    auto noLocks = makeKnob (Mode::none, contourLow());
    EXPECT_FALSE (noLocks->lockEnabled);
    EXPECT_FALSE (noLocks->randomLockEnabled);
    EXPECT_FALSE (noLocks->valueEntryEnabled);

    // Without a parameter the knob falls back to 0.5, a 0.001 step and the text na, with every
    // lock and entry feature off.
    auto unbound = makeKnob (Mode::fadingBubble);
    EXPECT_EQ (unbound->parameter, nullptr);
    EXPECT_EQ (unbound->getTextFromValue (0.3), "na");
    EXPECT_DOUBLE_EQ (unbound->getValue(), 0.5);
    EXPECT_DOUBLE_EQ (unbound->getInterval(), 0.001);
    EXPECT_FALSE (unbound->lockEnabled || unbound->valueEntryEnabled || unbound->randomLockEnabled);
}

TEST_F (KnobTest, FrameFollowsTheValueAcrossTheFilmstrip)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    // The frame is the value times the last frame index, truncated: 0.5 gives 64, while 0.999
    // gives 127.87 and so 127, not 128.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.5, 64 }, { 1.0, 128 }, { 0.999, 127 } };

    for (const auto& [value, frame] : cases)
    {
        knob->setValue (value, juce::dontSendNotification);
        EXPECT_EQ (knob->getCurrentFrame(), frame) << value;
    }

    auto spread = makeKnob (Mode::fadingBubble, processor.getFloatParameter (ParameterIndex::slapbackSpread));
    // A three-frame strip with a 0.5 step: 0.5001 times 2 is 1.0002, truncated to frame 1.
    spread->setFilmstrip (knob3Filmstrip(), 3);
    spread->setRange (0.0, 1.0, 0.5);

    for (const auto& [value, frame] : { std::pair { 0.0, 0 }, std::pair { 0.5, 1 }, std::pair { 0.5001, 1 },
                                        std::pair { 1.0, 2 } })
    {
        spread->setValue (value, juce::dontSendNotification);
        EXPECT_EQ (spread->getCurrentFrame(), frame) << value;
    }

    auto unbound = makeKnob (Mode::fadingBubble);
    EXPECT_EQ (unbound->getCurrentFrame(), 64);

    // A filmstrip with no frames paints nothing rather than dividing by zero.
    unbound->setFilmstrip (knobFilmstrip(), 0);
    EXPECT_EQ (unbound->numFrames, 0);
    EXPECT_EQ (unbound->getCurrentFrame(), 0);
}

TEST_F (KnobTest, PaintsTheChosenFrameAtHalfSize)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    const auto strip = knobFilmstrip();

    // Checks the first and last frames; the expected image takes the frame number times 126 rows
    // down the vertical strip and scales the 126-pixel square to 63.
    for (const auto frame : { 0, 128 })
    {
        knob->setValue (frame == 0 ? 0.0 : 1.0, juce::dontSendNotification);
        const auto painted = knob->createComponentSnapshot (knob->getLocalBounds());

        juce::Image expected (juce::Image::ARGB, 63, 63, true);
        {
            juce::Graphics g (expected);
            g.drawImage (strip, 0, 0, 63, 63, 0, frame * 126, 126, 126);
        }

        // Every pixel must match exactly, so any offset or scaling difference in paint fails.
        int differing = 0;
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 63; ++x)
                differing += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "frame " << frame;
    }
}

TEST_F (KnobTest, AltClickAndDoubleClickReturnToTheDefault)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    const auto defaultValue = (double) contourLow()->getDefaultValue();

    knob->setValue (0.9, juce::dontSendNotification);
    // Alt-click resets as one whole gesture: one start, one end and one value change, with no
    // bubble or entry box opened.
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_NEAR (knob->getValue(), defaultValue, 1.0e-9);
    EXPECT_EQ (log.dragStarts, 1);
    EXPECT_EQ (log.dragEnds, 1);
    EXPECT_EQ (log.values.size(), 1u);
    EXPECT_EQ (knob->valueBubble, nullptr);
    EXPECT_EQ (knob->valueEntryBox, nullptr);

    // A drag that follows does not move the value from a stale start.
    drag (*knob, 100.0f);
    EXPECT_NEAR (knob->getValue(), defaultValue, 1.0e-9);

    knob->setValue (0.9, juce::dontSendNotification);
    // An event with click count 2, aimed at the knob itself, also resets to the default.
    knob->mouseDoubleClick (mouseEvent (*knob, leftButton, { 10, 10 }, { 10, 10 }, 2));
    EXPECT_NEAR (knob->getValue(), defaultValue, 1.0e-9);

    // A double click on the value label is the label's own.
    knob->setValue (0.9, juce::dontSendNotification);
    knob->mouseDoubleClick (mouseEvent (knob->valueLabel, leftButton, { 10, 10 }, { 10, 10 }, 2));
    EXPECT_NEAR (knob->getValue(), 0.9, 1.0e-9);
}

TEST_F (KnobTest, DraggingTurnsTheKnobAndShowsTheFadingBubble)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    knob->setValue (0.5, juce::dontSendNotification);

    // A plain press starts a gesture and creates the bubble in the window at once.
    press (*knob, leftButton);
    EXPECT_TRUE (knob->mouseHeld);
    EXPECT_EQ (log.dragStarts, 1);
    ASSERT_NE (knob->valueBubble, nullptr);
    EXPECT_EQ (knob->valueBubble->getParentComponent(), &window);
    EXPECT_TRUE (knob->valueBubble->isVisible());

    drag (*knob, 25.0f);
    // 25 pixels up from 0.5 gives 0.6, and the bubble shows the parameter's own text for it, cut
    // to 4 characters.
    EXPECT_NEAR (knob->getValue(), 0.6, 1.0e-6);
    EXPECT_EQ (knob->valueBubble->text, contourLow()->getText (0.6f, 4));

    // Placed under the knob: centred on it plus the panel's offsets (1, 2).
    const auto& bubble = *knob->valueBubble;
    const auto textWidth = bubble.font.getStringWidth (bubble.text);
    // Worked numbers: x is 28 + 1 plus half of 63 minus the padded text width; y is 24 + 2 + 63 +
    // 5 = 94; the height is 14 * 1.6 = 22.4, truncated to 22, plus 3, so 25.
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (28 + 1 + (63 - (textWidth + 20)) / 2, 24 + 2 + 63 + 5,
                                                         textWidth + 21, (int) (14 * 1.6f) + 3));

    release (*knob);
    EXPECT_FALSE (knob->mouseHeld);
    EXPECT_EQ (log.dragEnds, 1);
}

TEST_F (KnobTest, FadingBubbleFadesInAndHidesHalfASecondAfterRelease)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());

    press (*knob, leftButton);
    auto* bubble = knob->valueBubble.get();
    ASSERT_NE (bubble, nullptr);
    // Fades in to about 0.95 opacity within 600 ms.
    EXPECT_TRUE (pumpUntil ([bubble] { return bubble->getAlpha() >= 0.94f; }, 600));

    release (*knob);
    // It must still show 300 ms after release and be hidden within a further 500 ms, so the hide
    // lands near half a second; the fade then reaches zero.
    pumpMessages (300);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (pumpUntil ([bubble] { return ! bubble->isVisible(); }, 500));
    EXPECT_TRUE (pumpUntil ([bubble] { return bubble->getAlpha() == 0.0f; }, 600));

    // Hidden, not deleted: the next use fades the same bubble in again.
    press (*knob, leftButton);
    EXPECT_EQ (knob->valueBubble.get(), bubble);
    EXPECT_TRUE (bubble->isVisible());
    release (*knob);
}

TEST_F (KnobTest, WheelStepsShowTheBubbleAndHideItAfterTheLastStep)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    knob->setValue (0.5, juce::dontSendNotification);

    wheelStep (*knob, 0.1f);
    EXPECT_GT (knob->getValue(), 0.5);
    EXPECT_EQ (log.dragStarts, 1);
    ASSERT_NE (knob->valueBubble, nullptr);
    EXPECT_TRUE (knob->valueBubble->isVisible());
    EXPECT_FALSE (knob->valueBubble->isTimerRunning()); // the first step leaves hiding to mouse exit

    // After settling, each later step restarts the hide timer: 400 ms after the last step the
    // bubble still shows, though 700 ms have passed since the step before it.
    settle();
    wheelStep (*knob, 0.1f);
    pumpMessages (300);
    wheelStep (*knob, -0.1f);
    pumpMessages (400);
    EXPECT_TRUE (knob->valueBubble->isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return ! knob->valueBubble->isVisible(); }, 500));
}

TEST_F (KnobTest, MouseExitHidesTheBubbleAndEnterAnnouncesTheKnob)
{
    // Every mode announces the knob's name on enter; only label mode also starts timer 0.
    for (const auto mode : { Mode::label, Mode::arrowBubble, Mode::fadingBubble, Mode::none })
    {
        messages.messages.clear();
        auto knob = makeKnob (mode, contourLow());
        knob->mouseEnter (mouseEvent (*knob, {}));
        EXPECT_EQ (knob->isTimerRunning (0), mode == Mode::label);
        pumpMessages (10);
        EXPECT_EQ (messages.messages, juce::StringArray ("TorselKnobName")) << "mode " << (int) mode;
    }

    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    // A wheel step shows the bubble without a hide timer, so here only mouse exit can hide it.
    wheelStep (*knob, 0.1f);
    settle();
    knob->mouseExit (mouseEvent (*knob, {}));
    EXPECT_TRUE (pumpUntil ([&] { return ! knob->valueBubble->isVisible(); }, 800));
}

TEST_F (KnobTest, ModeOneBubblePointsAtTheKnobAndIsDeletedAfterRelease)
{
    // The arrow bubble is held in popupDisplay and, unlike the fading bubble, deleted rather than
    // hidden after release.
    auto style = styleForMode (Mode::arrowBubble, window);
    style.popupPlacement = TorselKnob::PopupPlacement::below;
    auto knob = makeKnob (style, contourLow());

    press (*knob, leftButton);
    ASSERT_NE (knob->popupDisplay, nullptr);
    const auto& bubble = *knob->popupDisplay;
    EXPECT_EQ (bubble.getParentComponent(), &window);
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_NEAR (bubble.getAlpha(), 0.95f, 0.005f);
    EXPECT_EQ (bubble.text, knob->getTextFromValue (knob->getValue()));
    // Below placement puts the bubble's top past the knob's bottom edge.
    EXPECT_GT (bubble.getY(), knob->getBottom());

    drag (*knob, 25.0f);
    EXPECT_EQ (knob->popupDisplay->text, knob->getTextFromValue (knob->getValue()));

    release (*knob);
    // Still present 300 ms after release and gone within a further 500 ms.
    pumpMessages (300);
    EXPECT_NE (knob->popupDisplay, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return knob->popupDisplay == nullptr; }, 500));
}

TEST_F (KnobTest, ModeZeroLabelShowsTheNameThenTheValue)
{
    auto knob = makeKnob (Mode::label, contourLow());

    EXPECT_TRUE (knob->valueLabel.isVisible());
    EXPECT_EQ (knob->valueLabel.getText(), "Contour Low");
    // In label mode the knob grows to fit the label under the dial: (10 + 126) / 2 + 16 = 84
    // pixels tall, with the 16-pixel label at y = (126 + 6) / 2 = 66.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (28, 24, 63, (10 + 126) / 2 + 16));
    EXPECT_EQ (knob->valueLabel.getBounds(), juce::Rectangle<int> (0, (126 + 6) / 2, 63, 16));

    knob->setValue (0.5, juce::dontSendNotification);
    press (*knob, leftButton);
    drag (*knob, 25.0f);
    // While dragging, the label switches from the name to the value text.
    EXPECT_EQ (knob->valueLabel.getText(), contourLow()->getText ((float) knob->getValue(), 4));
    release (*knob);

    // Typing into the label sets the value through the slider.
    knob->valueLabel.setText ("12dB", juce::sendNotificationSync);
    // 12dB is the top of the range, so it lands on 1.0 and the label shows it reformatted as
    // 12.0dB.
    EXPECT_DOUBLE_EQ (knob->getValue(), 1.0);
    EXPECT_EQ (knob->valueLabel.getText(), "12.0dB");
}

TEST_F (KnobTest, ShiftClickOpensTheValueEntryBoxWithoutMovingTheValue)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    const auto before = knob->getValue();

    // Shift-click opens value entry instead of a gesture: no drag start and no bubble.
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_DOUBLE_EQ (knob->getValue(), before);
    EXPECT_EQ (log.dragStarts, 0);
    EXPECT_EQ (knob->valueBubble, nullptr);

    ASSERT_NE (knob->valueEntryBox, nullptr);
    auto* box = knob->valueEntryBox.get();
    EXPECT_EQ (box->getParentComponent(), &window);
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (box->isAlwaysOnTop());
    // The box sits at the bubble's y of 94, with x = 28 + 1 - 1 = 28 and a size of 66 by 28; its
    // editor is raised 2 pixels inside it.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (28 + 1 - 1, 24 + 2 + 63 + 5, 66, 28));
    EXPECT_EQ (box->editor.getBounds(), juce::Rectangle<int> (0, -2, 66, 28));
    EXPECT_EQ (box->editor.getText(), "0.9dB");
    // All five characters of 0.9dB are selected, so typing replaces them.
    EXPECT_EQ (box->editor.getHighlightedRegion(), juce::Range<int> (0, 5));
    EXPECT_TRUE (pumpUntil ([box] { return box->getAlpha() >= 0.94f; }, 600));
    EXPECT_LE (box->getAlpha(), 0.95f);

    // The second Shift-click reuses the box and refreshes its text.
    contourLow()->setValueNotifyingHost (1.0f);
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (knob->valueEntryBox.get(), box);
    EXPECT_EQ (box->editor.getText(), "12.0dB");
    EXPECT_EQ (box->editor.getHighlightedRegion(), juce::Range<int> (0, 6));
}

TEST_F (KnobTest, ReturnSetsTheParameterThroughTheHostAndKeepsTheBoxOpen)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    auto* box = knob->valueEntryBox.get();
    ASSERT_NE (box, nullptr);

    // Each entry reaches the host as exactly one change on the contour low index. Out-of-range
    // text is clamped (-3dB to 0.0, 12 to 1.0), a bare number takes the unit, unparseable text
    // ends at 0.0, and the editor is refilled with the formatted value, fully selected, while the
    // box stays open.
    struct Case { const char* typed; float expected; const char* shown; };
    const Case cases[] = {
        { "3dB", 0.5f, "3.0dB" },
        { "12", 1.0f, "12.0dB" },
        { "-3dB", 0.0f, "0.0dB" },
        { "oops", 0.0f, "0.0dB" },
    };

    for (const auto& c : cases)
    {
        host.changes.clear();
        box->editor.setText (c.typed, false);
        box->editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The change arrives through the message loop, so the test pumps until it shows up.
        ASSERT_TRUE (pumpUntil ([this] { return ! host.changes.empty(); }, 500)) << c.typed;

        EXPECT_EQ (host.changes.size(), 1u);
        EXPECT_EQ (host.changes.front().first, (int) ParameterIndex::contourLow);
        EXPECT_NEAR (host.changes.front().second, c.expected, 1.0e-6f) << c.typed;
        EXPECT_NEAR (contourLow()->getValue(), c.expected, 1.0e-6f);
        EXPECT_EQ (box->editor.getText(), c.shown);
        EXPECT_EQ (box->editor.getHighlightedRegion(), juce::Range<int> (0, box->editor.getText().length()));
        EXPECT_TRUE (box->isVisible());
    }

    EXPECT_EQ (log.dragStarts, 0); // no change gesture
}

// The close timers are checked by their periods: the test window can lose the X focus to
// other processes at any time, and a focus loss rightly restarts the timer with 500 ms.
TEST_F (KnobTest, EscapeAndFocusLossCloseTheBoxLater)
{
    const juce::ModifierKeys shiftClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    click (*knob, shiftClick);
    auto* box = knob->valueEntryBox.get();
    ASSERT_NE (box, nullptr);
    settle();

    // Escape closes the box after a delay and it then fades to zero alpha, but the knob keeps the
    // same box object for reuse.
    box->editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([box] { return ! box->isVisible(); }, 1000));
    EXPECT_TRUE (pumpUntil ([box] { return box->getAlpha() == 0.0f; }, 600));
    EXPECT_EQ (knob->valueEntryBox.get(), box);

    click (*knob, shiftClick);
    EXPECT_TRUE (box->isVisible());
    box->textEditorEscapeKeyPressed (box->editor);
    // Escape sets a 250 ms close timer; a focus loss that follows replaces it with 500 ms, and the
    // box stays visible until the timer fires.
    EXPECT_EQ (box->getTimerInterval(), 250);
    box->textEditorFocusLost (box->editor);
    EXPECT_EQ (box->getTimerInterval(), 500);
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (pumpUntil ([box] { return ! box->isVisible(); }, 1000));
}

TEST_F (KnobTest, PressesAndDragsCloseTheValueEntryBox)
{
    const juce::ModifierKeys shiftClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    // An ordinary press closes it 150 ms later, with the fading bubble 250 ms later.
    for (const auto& [mode, delay] : { std::pair { Mode::arrowBubble, 150 }, std::pair { Mode::fadingBubble, 250 },
                                       std::pair { Mode::label, 150 } })
    {
        auto knob = makeKnob (mode, contourLow());
        click (*knob, shiftClick);
        auto* box = knob->valueEntryBox.get();
        ASSERT_NE (box, nullptr);
        settle();

        // A plain press with the box open starts its close timer rather than closing it outright.
        press (*knob, leftButton);
        release (*knob);
        EXPECT_EQ (box->getTimerInterval(), delay) << "mode " << (int) mode;
        EXPECT_TRUE (box->isVisible());
        EXPECT_TRUE (pumpUntil ([box] { return ! box->isVisible(); }, 1000)) << "mode " << (int) mode;
    }

    // A drag hides it at once.
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    click (*knob, shiftClick);
    settle();
    press (*knob, leftButton);
    // Once the drag moves the value the box is hidden and its timer stopped, so no later close
    // fires.
    drag (*knob, 10.0f);
    EXPECT_FALSE (knob->valueEntryBox->isVisible());
    EXPECT_FALSE (knob->valueEntryBox->isTimerRunning());
    release (*knob);
}

TEST_F (KnobTest, RightClickOpensEditValueAndTheParameterLockSubmenu)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    const auto before = knob->getValue();

    click (*knob, rightButton);
    // A right click opens one menu and leaves the value and the gesture log untouched.
    EXPECT_EQ (countMenuWindows (window), 1);
    EXPECT_DOUBLE_EQ (knob->getValue(), before);
    EXPECT_EQ (log.dragStarts, 0);

    // Each row begins with item id and text; Edit Value is id 8, and the submenu holds Lock (1),
    // Lock All (3) and Unlock All (4).
    const std::vector<MenuRow> expected { { 8, "Edit Value", false, false },
                                          { 0, "-", false, false },
                                          { 0, "Parameter Lock", true, false } };
    EXPECT_EQ (rowsOf (knob->menu), expected);

    juce::PopupMenu::MenuItemIterator it (knob->menu);
    // Walks to the first row that has a submenu, the Parameter Lock entry.
    while (it.next() && it.getItem().subMenu == nullptr) {}
    ASSERT_NE (it.getItem().subMenu, nullptr);
    const std::vector<MenuRow> lockRows { { 1, "Lock", false, true },
                                          { 0, "-", false, false },
                                          { 3, "Lock All", false, false },
                                          { 4, "Unlock All", false, false } };
    EXPECT_EQ (rowsOf (*it.getItem().subMenu), lockRows);

    juce::PopupMenu::dismissAllActiveMenus();
    // Once the knob is locked, the submenu's first row becomes Unlock, id 2.
    knob->lock();
    click (*knob, rightButton);
    juce::PopupMenu::MenuItemIterator locked (knob->menu);
    while (locked.next() && locked.getItem().subMenu == nullptr) {}
    ASSERT_NE (locked.getItem().subMenu, nullptr);
    EXPECT_EQ (rowsOf (*locked.getItem().subMenu).front(), (MenuRow { 2, "Unlock", false, true }));

    // Ctrl is no popup click on a knob: it turns it.
    juce::PopupMenu::dismissAllActiveMenus();
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (log.dragStarts, 1);
}

TEST_F (KnobTest, MenuResultsLockUnlockAndOpenTheEntryBox)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());

    // Ids 1 and 2 lock and unlock directly, setting both flags and the icon, and each also
    // broadcasts LockParameterUpdate.
    TorselKnob::menuItemChosen (1, knob.get());
    EXPECT_TRUE (knob->locked);
    EXPECT_TRUE (knob->randomLocked);
    EXPECT_TRUE (knob->lockIcon.isVisible());

    TorselKnob::menuItemChosen (2, knob.get());
    EXPECT_FALSE (knob->locked);
    EXPECT_FALSE (knob->randomLocked);
    EXPECT_FALSE (knob->lockIcon.isVisible());

    TorselKnob::menuItemChosen (3, knob.get());
    TorselKnob::menuItemChosen (4, knob.get());
    // Id 0, the result JUCE gives for a dismissed menu, and a null knob do nothing, so only four
    // messages arrive, in call order.
    TorselKnob::menuItemChosen (0, knob.get());
    TorselKnob::menuItemChosen (1, nullptr);
    EXPECT_FALSE (knob->locked);
    pumpMessages (20);
    EXPECT_EQ (messages.messages,
               juce::StringArray ("LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll"));

    messages.messages.clear();
    // Id 8 opens the entry box with the current text and sends no message.
    TorselKnob::menuItemChosen (8, knob.get());
    ASSERT_NE (knob->valueEntryBox, nullptr);
    EXPECT_TRUE (knob->valueEntryBox->isVisible());
    EXPECT_EQ (knob->valueEntryBox->editor.getText(), "0.9dB");
    pumpMessages (20);
    EXPECT_TRUE (messages.messages.isEmpty());
}

TEST_F (KnobTest, LockSetsTheFlagsTheKnobSupports)
{
    // lock() sets locked only when lockEnabled, sets randomLocked when either flag is enabled, and
    // shows the icon only when locked.
    struct Case { bool lockEnabled, randomLockEnabled, locked, randomLocked, badge; };
    const Case cases[] = {
        { true, true, true, true, true },
        { true, false, true, true, true },
        { false, true, false, true, false },
        { false, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob (Mode::fadingBubble, contourLow());
        knob->lockEnabled = c.lockEnabled;
        knob->randomLockEnabled = c.randomLockEnabled;
        knob->lock();
        EXPECT_EQ (knob->locked, c.locked);
        EXPECT_EQ (knob->randomLocked, c.randomLocked);
        EXPECT_EQ (knob->lockIcon.isVisible(), c.badge);

        // The icon lives in the window, so it has to follow the knob's visibility on its own.
        knob->setVisible (false);
        EXPECT_FALSE (knob->lockIcon.isVisible());
        knob->setVisible (true);
        EXPECT_EQ (knob->lockIcon.isVisible(), c.badge);
    }
}

TEST_F (KnobTest, LeftHandedMouseSwapsTheButtons)
{
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    // With left-handed set, the left button opens the menu and the right button turns the knob.
    knob->leftHanded = true;

    click (*knob, leftButton);
    EXPECT_EQ (countMenuWindows (window), 1);
    EXPECT_EQ (log.dragStarts, 0);
    juce::PopupMenu::dismissAllActiveMenus();

    click (*knob, rightButton);
    EXPECT_EQ (log.dragStarts, 1);
    EXPECT_EQ (log.dragEnds, 1);
}

TEST_F (KnobTest, AKnobWithoutParameterHasNoMenuAndNoValueEntry)
{
    auto knob = makeKnob (Mode::fadingBubble);

    // Without a parameter, a right click opens no menu and starts no gesture.
    click (*knob, rightButton);
    EXPECT_EQ (countMenuWindows (window), 0);
    EXPECT_EQ (log.dragStarts, 0);

    // Shift-click falls through to an ordinary turn, which shows the bubble with na.
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (knob->valueEntryBox, nullptr);
    EXPECT_EQ (log.dragStarts, 1); // the press went to the slider
    ASSERT_NE (knob->valueBubble, nullptr);
    EXPECT_EQ (knob->valueBubble->text, "na");
}

TEST_F (KnobTest, DisplaysGoWithTheirKnob)
{
    // Counts the window's children first, because the bubble, entry box and lock icon are added
    // there, not to the knob.
    const auto childrenBefore = window.getNumChildComponents();
    auto knob = makeKnob (Mode::fadingBubble, contourLow());
    click (*knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    click (*knob, leftButton);
    click (*knob, rightButton);
    ASSERT_NE (knob->valueBubble, nullptr);
    ASSERT_NE (knob->valueEntryBox, nullptr);

    // Destroying the knob must remove every display it added to the window, even with a menu open.
    knob.reset();
    pumpMessages (100); // a menu whose knob is gone closes; its fades and timers are gone too
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (10);
    EXPECT_EQ (window.getNumChildComponents(), childrenBefore);
}
