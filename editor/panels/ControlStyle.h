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

/** Styles four label lists in the order title, name, switch texts, range texts, each in its
    kind's font. */
template <typename LabelType>
void styleLabelLists (juce::Component& parent, juce::OwnedArray<LabelType>& titles, juce::OwnedArray<LabelType>& names,
                      juce::OwnedArray<LabelType>& switchTexts, juce::OwnedArray<LabelType>& ranges)
{
    const std::pair<juce::OwnedArray<LabelType>*, LabelKind> lists[] {
        { &titles, LabelKind::title },
        { &names, LabelKind::name },
        { &switchTexts, LabelKind::switchText },
        { &ranges, LabelKind::range },
    };

    for (const auto& [list, kind] : lists)
        for (auto* label : *list)
            styleLabel (*label, parent, kind);
}

/** The editor's knobs: the fading value bubble below the knob, shown in the owner, and the
    filmstrip drawn at half size. */
torsel::TorselKnob::Style knobStyle (juce::Component& owner);

/** A module panel's knobs: the value-entry box a little wider than the knob, and both popups
    a little lower. */
torsel::TorselKnob::Style panelKnobStyle (juce::Component& panel);

/** Hands an initialised knob's gestures and lock messages to its owner and puts its lock
    badge over its corner. */
void connectKnob (torsel::TorselKnob& knob, juce::Slider::Listener& sliderListener, juce::ActionListener& actionListener);
} // namespace ControlStyle
