/*
 * A rotary or linear Slider drawn from a vertical filmstrip image, whose shown frame follows the
 * value; it is usually bound to a parameter. The Style's popupMode picks how the value is shown: a
 * label below the knob, an arrow popup, or a fading bubble, each popup being created on first use
 * and possibly placed in popupParent. Right-click opens a menu with value editing and locking, and
 * shift-click opens the value entry box; lock choices update the lock flags and badge, then
 * broadcast a ControlActionMessage. mouseHeld stops updateFromParameter from moving the knob
 * during a drag, and timers hide the popups or refresh the label once the mouse has moved on.
 */
#include "TorselKnob.h"

#include "TorselKnobDisplays.h"
#include "framework/processor/ParameterGesture.h"

namespace torsel
{
namespace
{
// The id of the MultiTimer timer that refreshes the label; timerCallback ignores every other id.
constexpr int labelTimer = 0;
constexpr int labelHeight = 16;
} // namespace

TorselKnob::TorselKnob (const juce::String& name)
    : juce::Slider (name),
      lockImage (loadLockBadgeImage())
{
    // The knob draws its value itself; drop the text box the slider starts with.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Calls Slider's own handler directly, since this class's override only points the menu at the
    // look-and-feel.
    juce::Slider::lookAndFeelChanged();

    menu.setLookAndFeel (&getLookAndFeel());
}

TorselKnob::~TorselKnob()
{
    menu.setLookAndFeel (nullptr);
    valueLabel.setLookAndFeel (nullptr);
    // The popups were built around *this, so they are destroyed here, before the rest of the knob.
    valueBubble.reset();
    popupDisplay.reset();
    valueEntryBox.reset();
}

int TorselKnob::scale() const noexcept
{
    // Zero or a negative imageScale counts as 1, so later divisions by the scale never divide by
    // zero.
    return juce::jmax (1, style.imageScale);
}

//==============================================================================
void TorselKnob::init (juce::AudioProcessorParameter* parameterToUse, const juce::Image& image, int frames,
                       int x, int y, juce::Slider::SliderStyle sliderStyle, const Style& knobStyle)
{
    // Stored first, since setFilmstrip and setKnobBounds both read popupMode.
    style = knobStyle;
    setParameter (parameterToUse);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (sliderStyle);

    if (parameterToUse != nullptr)
    {
        // One slider step per parameter step; a parameter reporting 4 steps gives the interval
        // 0.25.
        setRange (0.0, 1.0, 1.0 / parameterToUse->getNumSteps());
        setValue (parameterToUse->getValue(), juce::dontSendNotification);
        // Alt-click or double-click returns the knob to the parameter's default value.
        setDoubleClickReturnValue (true, parameterToUse->getDefaultValue(), juce::ModifierKeys::altModifier);

        // Menu locking, value entry and the random lock exist only for a bound knob whose popup
        // mode is not none.
        if (style.popupMode != PopupMode::none)
        {
            lockEnabled = true;
            valueEntryEnabled = true;
            randomLockEnabled = true;
            setTitle (parameterToUse->getName (50));
        }
    }
    else
    {
        setRange (0.0, 1.0, 0.001);
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    }

    setFilmstrip (image, frames);

    // Label mode leaves a 10 px gap between the image and the label.
    const auto gap = style.popupMode == PopupMode::label ? 10 : 0;
    labelGap = (float) gap;
    setKnobBounds (x, y, 0, 0, gap);

    // Linear sliders need half their length in pixels for a full sweep, with 8 px as the floor; a
    // 120 px wide slider takes 60 px.
    const auto linearSensitivity = [] (int size) { return size < 16 ? 8 : size / 2; };

    if (sliderStyle == juce::Slider::LinearHorizontal)
        setMouseDragSensitivity (linearSensitivity (getWidth()));
    else if (sliderStyle == juce::Slider::LinearVertical)
        setMouseDragSensitivity (linearSensitivity (getHeight()));
}

void TorselKnob::setParameter (juce::AudioProcessorParameter* parameterToUse)
{
    if (parameterToUse == nullptr)
        return;

    parameter = parameterToUse;
    parameterName = parameter->getName (50);
}

void TorselKnob::setFilmstrip (const juce::Image& image, int frames)
{
    filmstrip = image;

    // Frames are stacked vertically: a 6400 px tall strip of 128 frames gives 50 px frames.
    // Without a valid image or a frame count, numFrames is 0 and paint draws nothing.
    if (image.isValid() && frames > 0)
    {
        numFrames = frames;
        lastFrame = frames - 1;
        frameHeight = image.getHeight() / frames;
        frameWidth = image.getWidth();
    }
    else
    {
        numFrames = 0;
        lastFrame = 0;
    }

    // The knob also listens to the label's mouse events, so hovering or dragging the label acts
    // like doing so on the knob.
    if (style.popupMode == PopupMode::label)
    {
        addAndMakeVisible (valueLabel);
        valueLabel.setFont (labelFont);
        valueLabel.setJustificationType (juce::Justification::centred);
        valueLabel.setText (parameterName, juce::dontSendNotification);
        // The label can only be edited by double-clicking it.
        valueLabel.setEditable (false, true, false);
        valueLabel.addListener (this);
        valueLabel.addMouseListener (this, true);
    }
    else
    {
        valueLabel.setVisible (false);
    }

    repaint();
}

void TorselKnob::setKnobBounds (int x, int y, int extraWidth, int newLabelX, int newLabelGap)
{
    const auto s = scale();

    if (style.popupMode != PopupMode::label)
    {
        // Outside label mode the knob is exactly one frame divided by the scale; a 100x100 frame
        // at scale 2 gives 50x50.
        setBounds (x, y, juce::roundToInt ((float) frameWidth / (float) s),
                   juce::roundToInt ((float) frameHeight / (float) s));
        return;
    }

    imageX = (float) extraWidth * 0.5f;
    labelX = (float) newLabelX;
    labelGap = (float) newLabelGap;
    // Label mode adds extraWidth, the gap and 16 px for the label: a 100x100 frame with gap 10 at
    // scale 2 gives 50x71, with the label at y 53.
    setBounds (x, y, (extraWidth + frameWidth) / s, (int) ((labelGap + (float) frameHeight) / (float) s + 16.0f));
    valueLabel.setBounds ((int) labelX, (frameHeight + 6) / s, getWidth(), labelHeight);
}

void TorselKnob::setRange (double minimum, double maximum, double interval)
{
    juce::Slider::setRange (minimum, maximum, interval);
    // Kept for getCurrentFrame, which maps the value onto the frames.
    valueSpan = maximum - minimum;
}

void TorselKnob::placeLockIcon()
{
    attachLockBadge (lockIcon, *this, lockImage);
    lockIcon.setAlwaysOnTop (true);
    applyBadgeRule (lockIcon, *this, locked);
}

//==============================================================================
int TorselKnob::getCurrentFrame() const
{
    if (valueSpan <= 0.0)
        return 0;

    // The value's place in the range picks the frame, rounded down: with 128 frames a value of 0.5
    // gives 63.5, so frame 63. The clamp keeps out-of-range values inside the strip.
    const auto frame = (int) ((getValue() - getMinimum()) / valueSpan * lastFrame);
    return juce::jlimit (0, lastFrame, frame);
}

void TorselKnob::paint (juce::Graphics& g)
{
    if (! filmstrip.isValid() || numFrames == 0)
        return;

    const auto s = scale();
    // Copies the current frame's row of the strip into the bounds, shrunk by the scale and shifted
    // right by imageX.
    g.drawImage (filmstrip, (int) imageX, 0, frameWidth / s, frameHeight / s,
                 0, getCurrentFrame() * frameHeight, frameWidth, frameHeight, false);
}

juce::String TorselKnob::getTextFromValue (double value)
{
    // The parameter text is limited to 4 characters; a knob without a parameter shows "na".
    return parameter != nullptr ? parameter->getText ((float) value, 4) : juce::String ("na");
}

//==============================================================================
void TorselKnob::applyLock (bool shouldBeLocked)
{
    // With locking enabled, the lock and the random lock move together and the badge follows.
    // Otherwise the badge stays hidden, and only the random lock can change, through the second
    // check.
    if (lockEnabled)
    {
        locked = shouldBeLocked;
        randomLocked = shouldBeLocked;
        lockIcon.setVisible (shouldBeLocked);
        applyBadgeRule (lockIcon, *this, locked);
    }
    else
    {
        lockIcon.setVisible (false);
    }

    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
}

void TorselKnob::lock()
{
    applyLock (true);
}

void TorselKnob::unlock()
{
    applyLock (false);
}

void TorselKnob::updateFromParameter()
{
    // While the mouse is held, parameter changes do not pull the knob away from the user's drag.
    if (parameter == nullptr || mouseHeld)
        return;

    const auto value = (double) parameter->getValue();

    // A NaN on either side counts as a change.
    if (getValue() != value)
    {
        setValue (value, juce::dontSendNotification);
        showValueInLabel();
    }
}

void TorselKnob::setValueAsGesture (double newValue)
{
    // setValue snaps the value to the range and interval, so the gesture carries the snapped value
    // that getValue returns.
    setValue (newValue, juce::dontSendNotification);

    if (parameter != nullptr)
        setAsGesture (*parameter, (float) getValue());

    showValueInLabel();
}

void TorselKnob::takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks, bool unlockUnnamed)
{
    if (parameter == nullptr)
        return;

    const auto name = parameter->getName (50);

    // The parameter lock list can lock or unlock this knob, while the random list only ever sets
    // the random lock and never clears it.
    if (parameterLocks.contains (name))
        lock();
    else if (unlockUnnamed)
        unlock();

    if (randomLockEnabled && randomLocks.contains (name))
        randomLocked = true;
}

void TorselKnob::buildMenu()
{
    menu.clear();
    // JUCE does not tell a control when it joins a parent with another look-and-feel.
    menu.setLookAndFeel (&getLookAndFeel());

    // With value entry on, Edit Value is always offered; a knob without locking gets only that
    // item, and any other knob also gets a separator and the lock submenu.
    if (valueEntryEnabled)
    {
        menu.addItem (editValueItem, "Edit Value");

        if (! lockEnabled)
            return;

        menu.addSeparator();
    }

    if (lockEnabled)
    {
        juce::PopupMenu lockMenu;
        addLockItems (lockMenu, locked, findColour (juce::Label::textColourId));
        menu.addSubMenu ("Parameter Lock", lockMenu, true);
    }
}

void TorselKnob::menuItemChosen (int result, TorselKnob* knob)
{
    // A result of 0 means the menu was dismissed without a choice.
    if (result != 0 && knob != nullptr)
        knob->handleMenuResult (result);
}

void TorselKnob::handleMenuResult (int result)
{
    switch (result)
    {
        case lockItem:
            applyLock (true);
            sendActionMessage (ControlActionMessage::lockParameterUpdate);
            break;

        case unlockItem:
            applyLock (false);
            sendActionMessage (ControlActionMessage::lockParameterUpdate);
            break;

        case lockAllItem:
            sendActionMessage (ControlActionMessage::lockParameterAll);
            break;

        case unlockAllItem:
            sendActionMessage (ControlActionMessage::unlockParameterAll);
            break;

        case editValueItem:
            openValueEntryBox();
            break;

        default:
            break;
    }
}

//==============================================================================
void TorselKnob::showPopupDisplay()
{
    // Created once and reused, with its allowed placement taken from the style.
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);
        popupDisplay->setAllowedPlacement ((int) style.popupPlacement);

        addToPopupParentIfShownThere (*popupDisplay);
    }

    popupDisplay->refresh();
}

void TorselKnob::showValueBubble()
{
    if (valueBubble == nullptr)
    {
        valueBubble = std::make_unique<TorselBubbleKnob> (*this);
        addToPopupParentIfShownThere (*valueBubble);
    }

    valueBubble->show();
}

// Popups shown in the parent live there, so that they may reach past the knob's bounds.
void TorselKnob::addToPopupParentIfShownThere (juce::Component& popup)
{
    if (style.showPopupInParent && style.popupParent != nullptr)
        style.popupParent->addChildComponent (popup);
}

void TorselKnob::openValueEntryBox()
{
    if (valueEntryBox == nullptr)
    {
        valueEntryBox = std::make_unique<TorselBubbleEditValueKnob> (*this);

        // Unlike the other popups, the entry box goes into popupParent whenever one is set,
        // whatever showPopupInParent says.
        if (style.popupParent != nullptr)
            style.popupParent->addChildComponent (*valueEntryBox);
    }

    valueEntryBox->open();
}

void TorselKnob::startValueEntryCloseTimer (int milliseconds)
{
    // Only has an effect while value entry is enabled and the box has been created.
    if (valueEntryEnabled && valueEntryBox != nullptr)
        valueEntryBox->startTimer (milliseconds);
}

void TorselKnob::showValueInLabel()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

//==============================================================================
void TorselKnob::mouseEnter (const juce::MouseEvent&)
{
    // In label mode the label starts showing the value after 200 ms of hovering; every entry sends
    // the knob's name message.
    if (style.popupMode == PopupMode::label)
        startTimer (labelTimer, 200);

    sendActionMessage (ControlActionMessage::knobName);
}

void TorselKnob::mouseExit (const juce::MouseEvent&)
{
    if (style.popupMode == PopupMode::label)
    {
        // No timer starts during editing, so the text being typed is never replaced.
        if (! valueLabel.isBeingEdited())
            startTimer (labelTimer, 450);
    }
    else if (style.popupMode == PopupMode::arrowBubble && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    else if (style.popupMode == PopupMode::fadingBubble && valueBubble != nullptr)
        valueBubble->startTimer (500);
}

void TorselKnob::mouseDown (const juce::MouseEvent& e)
{
    mouseHeld = true;
    // Cleared on every press, so a press that never reaches the Slider also blocks the drag that
    // follows it.
    sliderTookPress = false;
    const auto mods = swapButtonsForLeftHand (currentModifiers(), leftHanded);

    // Alt-press acts like a double click, returning the value set in init, and the following drag
    // leaves the value alone.
    if (mods.isAltDown())
    {
        juce::Slider::mouseDoubleClick (e);
        return;
    }

    const auto showMenu = [this, &e]
    {
        buildMenu();
        menu.showMenuAsync (controlMenuOptions (*this, e),
                            juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
    };

    // With value entry, a shift press opens the entry box and a right press opens the menu; any
    // other press gives an open entry box 150 ms. Without value entry, a right press only opens
    // the menu when some locking is enabled.
    if (valueEntryEnabled)
    {
        if (mods.isShiftDown())
        {
            openValueEntryBox();
            return;
        }

        if (mods.isRightButtonDown())
        {
            showMenu();
            return;
        }

        startValueEntryCloseTimer (150);
    }
    else if (mods.isRightButtonDown())
    {
        if (lockEnabled || randomLockEnabled)
            showMenu();

        return;
    }

    // The arrow popup is created by the first press; after that, drags refresh it.
    if (style.popupMode == PopupMode::arrowBubble && popupDisplay == nullptr)
    {
        showPopupDisplay();
    }
    else if (style.popupMode == PopupMode::fadingBubble)
    {
        startValueEntryCloseTimer (250);
        showValueBubble();
    }

    // Set only when the press is handed to the Slider, which is the only case in which drags move
    // the value.
    sliderTookPress = true;
    juce::Slider::mouseDown (e);
}

void TorselKnob::mouseDrag (const juce::MouseEvent& e)
{
    mouseHeld = true;
    const auto mods = currentModifiers();

    if (sliderTookPress)
        juce::Slider::mouseDrag (e);

    if (style.popupMode == PopupMode::label)
    {
        showValueInLabel();
    }
    else if (style.popupMode == PopupMode::arrowBubble)
    {
        showPopupDisplay();
    }
    else if (style.popupMode == PopupMode::fadingBubble && ! mods.isShiftDown())
    {
        startValueEntryCloseTimer (150);
        showValueBubble();
    }

    // Dragging stops the entry box's timer and closes the box if it is still visible.
    if (valueEntryEnabled && valueEntryBox != nullptr)
    {
        valueEntryBox->stopTimer();

        if (valueEntryBox->getAlpha() > 0.0f)
            valueEntryBox->close();
    }
}

void TorselKnob::mouseUp (const juce::MouseEvent& e)
{
    mouseHeld = false;

    // Release starts a 500 ms timer on whichever popup exists.
    if (style.popupMode == PopupMode::arrowBubble && popupDisplay != nullptr)
        popupDisplay->startTimer (500);
    else if (style.popupMode == PopupMode::fadingBubble && valueBubble != nullptr)
        valueBubble->startTimer (500);

    juce::Slider::mouseUp (e);
}

void TorselKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double click on the value label opens its editor instead.
    if (e.eventComponent == this)
        juce::Slider::mouseDoubleClick (e);

    // A double click shows the fading bubble again and gives it 600 ms.
    if (style.popupMode == PopupMode::fadingBubble && valueBubble != nullptr)
    {
        valueBubble->show();
        valueBubble->startTimer (600);
    }
}

void TorselKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (style.popupMode == PopupMode::label)
        showValueInLabel();

    juce::Slider::mouseWheelMove (e, wheel);

    if (style.popupMode == PopupMode::arrowBubble)
    {
        // Only a popup that already existed has its timer restarted; one created by this wheel
        // step gets no timer here.
        const auto existed = popupDisplay != nullptr;
        showPopupDisplay();

        if (existed)
            popupDisplay->startTimer (500);
    }
    else if (style.popupMode == PopupMode::fadingBubble)
    {
        startValueEntryCloseTimer (150);
        const auto existed = valueBubble != nullptr;
        showValueBubble();

        if (existed)
            valueBubble->startTimer (600);
    }
}

void TorselKnob::visibilityChanged()
{
    applyBadgeRule (lockIcon, *this, locked);
}

void TorselKnob::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
void TorselKnob::labelTextChanged (juce::Label* label)
{
    // The typed text is parsed by the parameter, or counts as 0 without one; the synchronous
    // notification tells listeners before this call returns.
    const auto value = parameter != nullptr ? parameter->getValueForText (label->getText()) : 0.0f;
    setValue (value, juce::sendNotificationSync);
    showValueInLabel();
}

void TorselKnob::editorShown (juce::Label*, juce::TextEditor&)
{
    // While editing, the label is moved to start half of labelEditWidth left of the knob's centre:
    // a 50 px knob with labelEditWidth 40 puts it at x 5 plus labelX.
    valueLabel.setBounds ((int) ((float) (getWidth() / 2 - labelEditWidth / 2) + labelX),
                          (frameHeight + 6) / scale(), getWidth(), labelHeight);
}

void TorselKnob::editorHidden (juce::Label*, juce::TextEditor&)
{
    valueLabel.setBounds ((int) labelX, (frameHeight + 6) / scale(), getWidth(), labelHeight);
    // Once editing ends, the label returns to its place and the timer refreshes its text after 50
    // ms.
    startTimer (labelTimer, 50);
}

void TorselKnob::timerCallback (int timerID)
{
    if (timerID != labelTimer)
        return;

    if (valueLabel.isBeingEdited())
    {
        stopTimer (labelTimer);
        return;
    }

    // The timer keeps refreshing the value while the mouse is over the knob, over the label, or
    // dragging. After that it stops, and the label keeps the last text it showed.
    if (isMouseOverOrDragging (false) || valueLabel.isMouseOver())
        showValueInLabel();
    else
        stopTimer (labelTimer);
}
} // namespace torsel
