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
    label.setInterceptsMouseClicks (false, false);
}

void decorateKnob (torsel::TorselKnob& knob, juce::Component& owner,
                   juce::Slider::Listener& sliderListener, juce::ActionListener& actionListener)
{
    knob.popupMode = 2;
    knob.valueLabel.setVisible (false);
    knob.popupParent = &owner;
    knob.showPopupInParent = true;
    knob.popupDistance = 10;
    knob.popupArrowLength = -1;
    knob.addListener (&sliderListener);
    knob.addActionListener (&actionListener);
    knob.popupPlacement = juce::BubbleComponent::below;
    knob.popupOpacity = 0.95f;
    knob.imageScale = 2;
    knob.setKnobBounds (knob.getX(), knob.getY(), (int) knob.imageX, (int) knob.labelX, (int) knob.labelGap);
    knob.placeLockIcon();
    knob.popupOffsetX = 1.0f;
}
} // namespace ControlStyle
