#pragma once

#include "TorselButton.h"
#include "TorselKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** Binds an owner's knobs and buttons to their parameters, the same way for every owner: the
    owner's listener callbacks hand the user's gestures here, and its timer has the controls
    follow their parameters and the lock lists. A slider or button the owner does not list,
    and a control without a parameter, are left alone. */
class ControlBinding
{
public:
    /** Over the owner's lists of its controls, which outlive the binding. */
    ControlBinding (const juce::Array<TorselKnob*>& ownersKnobs, const juce::Array<TorselButton*>& ownersButtons) noexcept
        : knobs (ownersKnobs), buttons (ownersButtons)
    {
    }

    // A knob drag is one gesture: it begins, each value the knob takes is set, it ends.
    void beginGesture (const juce::Slider* knob) const;
    void setFromKnob (const juce::Slider* knob) const;
    void endGesture (const juce::Slider* knob) const;

    /** How a button's click reaches its parameter: as a gesture of its own, or as a bare value. */
    enum class ClickWrite { asGesture, withoutGesture };

    /** A click: the button's parameter becomes 1 while the button is on, else 0. */
    void setFromButton (const juce::Button* button, ClickWrite write) const;

    /** Each control takes its parameter's value; a knob the mouse holds keeps its own. */
    void refreshFromParameters() const;

    /** Each control takes its lock flags from a processor's lock lists (as
        TorselKnob::takeLockLists and TorselButton::takeLockLists do). */
    void takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks,
                        bool unlockUnnamed) const;

private:
    juce::AudioProcessorParameter* parameterOf (const juce::Slider* knob) const;
    juce::AudioProcessorParameter* parameterOf (const juce::Button* button) const;

    const juce::Array<TorselKnob*>& knobs;
    const juce::Array<TorselButton*>& buttons;
};
} // namespace torsel
