#pragma once

#include "framework/ui/TorselKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The look the editor gives its knobs and labels, shared by the module panels and the
    master column. */
namespace ControlStyle
{
/** The four kinds of label below the top bar, each with its own font size. */
enum class LabelKind { title, name, switchText, range };

inline constexpr juce::uint32 labelTextColour = 0xffc1c1c1;

juce::Font fontFor (LabelKind kind);

/** Makes the label a visible, centred child of the parent in its kind's font, transparent to
    the mouse. */
void styleLabel (juce::Label& label, juce::Component& parent, LabelKind kind);

/** Switches a freshly initialised knob to the fading value bubble below it, draws its
    filmstrip at half size and puts its lock badge over its corner in the owner. */
void decorateKnob (torsel::TorselKnob& knob, juce::Component& owner,
                   juce::Slider::Listener& sliderListener, juce::ActionListener& actionListener);
} // namespace ControlStyle
