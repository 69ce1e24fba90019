/*
 * Implements the knob's three value displays: an arrow bubble that points at the knob and is
 * deleted through its owner when its timer fires, a box under the knob that is kept and faded in
 * and out by its own animator, and a value-entry box whose editor writes typed text to the
 * parameter. Each takes the knob's look-and-feel and popup opacity when built, and reads the value
 * text when shown. A timer, started by the knob or by editor events, ends each display. The two
 * boxes share the fade helpers below, and fadeIn only starts from zero alpha.
 */
#include "TorselKnobDisplays.h"

namespace torsel
{
namespace
{
constexpr int fadeMilliseconds = 300;

/** Fades a hidden display in to the given alpha. */
void fadeIn (juce::Component& display, juce::ComponentAnimator& animator, float alpha)
{
    // Only a display at zero alpha starts a fade, so one already shown, or one that
    // cancelAnimation has just run to the end of its fade-in, keeps its alpha.
    if (display.getAlpha() != 0.0f)
        return;

    display.setVisible (true);
    // Passing the current bounds means only the alpha moves, from 0 to alpha over
    // fadeMilliseconds; false animates the display itself rather than a proxy.
    animator.animateComponent (&display, display.getBounds(), alpha, fadeMilliseconds, false, 1.0, 1.0);
}

/** Hides a display; a snapshot of it fades out in its place when it is on screen. */
void fadeOut (juce::Component& display, juce::ComponentAnimator& animator)
{
    if (display.getAlpha() <= 0.0f)
        return;

    if (display.isShowing())
    {
        animator.fadeOut (&display, fadeMilliseconds);
    }
    else
    {
        // Off screen nothing fades; a zero alpha lets the next show fade it in again.
        display.setVisible (false);
        display.setAlpha (0.0f);
    }
}

/** The rounded light box of the fading bubble and the value-entry box. */
void paintBody (juce::Graphics& g, const TorselKnob& owner, int width, int height)
{
    // Inset one pixel on each side so the one-pixel outline stays inside the component: a width of
    // 60 gives a box from x 1 to x 59.
    const juce::Rectangle<float> body (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);

    g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (body, 9.0f);
    g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (body, 9.0f, 1.0f);
}

juce::String valueText (TorselKnob& owner)
{
    return owner.getTextFromValue (owner.getValue());
}
} // namespace

//==============================================================================
TorselKnob::PopupDisplayComponent::PopupDisplayComponent (TorselKnob& knob)
    : owner (knob),
      font (knob.getLookAndFeel().getSliderPopupFont (knob)),
      opacity (knob.style.popupOpacity)
{
    setAlwaysOnTop (true);
    setAllowedPlacement (knob.getLookAndFeel().getSliderPopupPlacement (knob));
    setLookAndFeel (&knob.getLookAndFeel());
    setAlpha (opacity);
}

TorselKnob::PopupDisplayComponent::~PopupDisplayComponent() = default;

void TorselKnob::PopupDisplayComponent::refresh()
{
    setVisible (true);
    // The text is set before setPosition because positioning sizes the bubble through
    // getContentSize, which measures this text.
    text = valueText (owner);
    setPosition (&owner, owner.style.popupDistance, owner.style.popupArrowLength);
    repaint();
}

void TorselKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void TorselKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void TorselKnob::PopupDisplayComponent::timerCallback()
{
    // Nothing may touch a member after this reset, since the owner's unique_ptr destroys the
    // bubble from inside its own callback.
    owner.popupDisplay.reset(); // deletes this
}

//==============================================================================
TorselKnob::TorselBubbleKnob::TorselBubbleKnob (TorselKnob& knob)
    : owner (knob),
      font (knob.getLookAndFeel().getSliderPopupFont (knob)),
      opacity (knob.style.popupOpacity)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
}

TorselKnob::TorselBubbleKnob::~TorselBubbleKnob() = default;

void TorselKnob::TorselBubbleKnob::show()
{
    // Finishes any running animation at once, so the bounds and alpha set below are not
    // overwritten by a fade still in progress.
    animator.cancelAnimation (this, true);

    text = valueText (owner);
    const auto textWidth = font.getStringWidth (text);
    const auto knob = owner.getBounds();

    // Centred under the knob in the knob's parent's coordinates: for a knob at x 100 that is 60
    // wide, with text 40 wide, x is 100 + (60 - 60) / 2 = 100 and the width is 61. A 14-pixel font
    // gives a height of 22 + 3 = 25.
    setBounds (knob.getX() + (int) owner.style.popupOffsetX + (knob.getWidth() - (textWidth + 20)) / 2,
               knob.getY() + (int) owner.style.popupOffsetY + knob.getHeight() + 5,
               textWidth + 21,
               (int) (font.getHeight() * 1.6f) + 3);
    repaint();

    // A box already at full opacity just takes the new text and bounds; stopping the timer keeps a
    // hide scheduled earlier from fading out a box that is in use again.
    if (getAlpha() < opacity)
    {
        stopTimer();
        fadeIn (*this, animator, opacity);
    }
}

void TorselKnob::TorselBubbleKnob::paint (juce::Graphics& g)
{
    paintBody (g, owner, getWidth(), getHeight());

    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void TorselKnob::TorselBubbleKnob::timerCallback()
{
    stopTimer();
    fadeOut (*this, animator);
}

//==============================================================================
TorselKnob::TorselBubbleEditValueKnob::TorselBubbleEditValueKnob (TorselKnob& knob)
    : owner (knob),
      editor (juce::String(), 0),
      opacity (knob.style.popupOpacity)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (juce::Font (14.0f, juce::Font::plain));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));
    editor.setText ("0", false);
    editor.addListener (this);
    editor.setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

TorselKnob::TorselBubbleEditValueKnob::~TorselBubbleEditValueKnob()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeListener (this);
}

void TorselKnob::TorselBubbleEditValueKnob::open()
{
    auto* parameter = owner.parameter;

    // Without a parameter there is no text to show or to set, so the box is left as it is.
    if (parameter == nullptr)
        return;

    // A fade-out still running would hide the box again once it ends.
    animator.cancelAnimation (this, true);

    const auto knob = owner.getBounds();
    // With no width in the style the box is as wide as the knob but at least 50: a 40-pixel knob
    // gives 50, and x moves left by (50 - 40) / 2 = 5 so the box stays centred.
    const auto width = owner.style.valueBoxWidth > 0 ? owner.style.valueBoxWidth : juce::jmax (knob.getWidth(), 50);

    setBounds (knob.getX() + (int) owner.style.popupOffsetX - (width - knob.getWidth()) / 2,
               knob.getY() + (int) owner.style.popupOffsetY + knob.getHeight() + 5,
               width, 28);
    editor.setBounds (0, -2, width, 28);
    editor.setText (parameter->getText (parameter->getValue(), 12), false);
    repaint();

    // Stopping the timer also cancels a close that Escape or a lost focus scheduled, so reopening
    // within that delay keeps the box open.
    if (! (getAlpha() > opacity))
    {
        stopTimer();
        fadeIn (*this, animator, opacity);
    }

    editor.selectAll();
    takeKeyboardFocus();
}

void TorselKnob::TorselBubbleEditValueKnob::takeKeyboardFocus()
{
    editor.grabKeyboardFocus();
    editorHoldsFocus = editor.hasKeyboardFocus (false);
}

void TorselKnob::TorselBubbleEditValueKnob::globalFocusChanged (juce::Component* focused)
{
    // When the plug-in's window gets the system's focus back (a system dialog just closed, say),
    // JUCE 7.0.5 hands the keyboard focus to the component that had it when the window lost it,
    // without telling the editor that took it since: the box would stay open and take no keys.
    // An editor that was told it lost the focus (a click elsewhere, another window) is left be.
    if (editorHoldsFocus && focused != &editor)
        takeKeyboardFocus();
}

void TorselKnob::TorselBubbleEditValueKnob::close()
{
    stopTimer();
    fadeOut (*this, animator);
}

void TorselKnob::TorselBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBody (g, owner, getWidth(), getHeight());
}

void TorselKnob::TorselBubbleEditValueKnob::timerCallback()
{
    close();
}

void TorselKnob::TorselBubbleEditValueKnob::textEditorTextChanged (juce::TextEditor&) {}

void TorselKnob::TorselBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (auto* parameter = owner.parameter)
    {
        parameter->setValueNotifyingHost (parameter->getValueForText (editor.getText()));
        // The editor then shows the parameter's text for the value it actually stored, so the user
        // sees what the typed text became.
        editor.setText (parameter->getText (parameter->getValue(), 12), false);
    }

    takeKeyboardFocus();
    editor.selectAll();
}

void TorselKnob::TorselBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    startTimer (250);
}

void TorselKnob::TorselBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    // Cleared first so globalFocusChanged no longer pulls the focus back; the box then closes
    // after 500 ms unless open stops the timer first.
    editorHoldsFocus = false;
    startTimer (500);
}
} // namespace torsel
