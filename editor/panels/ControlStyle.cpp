/*
 * Builds the fonts, label setup and knob styles that the panels share. styleLabel gets its font
 * from fontFor, panelKnobStyle starts from knobStyle and changes a few fields, and connectKnob
 * wires up a knob that init has already set up.
 */
#include "ControlStyle.h"

namespace ControlStyle
{
juce::Font fontFor (LabelKind kind)
{
    switch (kind)
    {
        case LabelKind::title:      return juce::Font (18.0f, juce::Font::bold);
        case LabelKind::name:       return juce::Font (14.0f);
        case LabelKind::switchText: return juce::Font (11.0f);
        // The range kind breaks out to the 10-point fallback below.
        case LabelKind::range:      break;
    }

    return juce::Font (10.0f);
}

void styleLabel (juce::Label& label, juce::Component& parent, LabelKind kind)
{
    parent.addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (fontFor (kind));
    label.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    // Labels ignore the mouse so clicks fall through to the panel under them; Module turns this
    // back on for labels that have a click action.
    label.setInterceptsMouseClicks (false, false);
}

torsel::TorselKnob::Style knobStyle (juce::Component& owner)
{
    torsel::TorselKnob::Style style;
    style.popupMode = torsel::TorselKnob::PopupMode::fadingBubble;
    style.popupParent = &owner;
    style.showPopupInParent = true;
    style.popupDistance = 10;
    style.popupArrowLength = -1;
    style.popupPlacement = torsel::TorselKnob::PopupPlacement::below;
    style.popupOpacity = 0.95f;
    style.imageScale = 2;
    style.popupOffsetX = 1.0f;
    return style;
}

torsel::TorselKnob::Style panelKnobStyle (juce::Component& panel)
{
    auto style = knobStyle (panel);
    style.valueBoxWidth = 66;
    style.popupOffsetY = 2.0f;
    return style;
}

void connectKnob (torsel::TorselKnob& knob, juce::Slider::Listener& sliderListener, juce::ActionListener& actionListener)
{
    knob.addListener (&sliderListener);
    knob.addActionListener (&actionListener);
    // Module calls this only after each knob's init has given it bounds, which the badge is placed
    // against.
    knob.placeLockIcon();
}
} // namespace ControlStyle
