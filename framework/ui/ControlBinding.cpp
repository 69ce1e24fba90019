/*
 * Links each listed knob and button to its parameter. A control's parameter is found by pointer
 * identity in the knobs or buttons array, and values are written through it with host
 * notification. Knob drags are bracketed by begin and end gesture calls. Refreshes and lock lists
 * go out to every listed control. Calls for a control that is not listed do nothing.
 */
#include "ControlBinding.h"

#include "framework/processor/ParameterGesture.h"

namespace torsel
{
namespace
{
/** The parameter of one of the listed controls, or null for any other control. */
template <typename Control, typename Source>
juce::AudioProcessorParameter* parameterOfListed (const juce::Array<Control*>& controls, const Source* source)
{
    // Linear search by pointer; the first match wins, and a missing control yields null.
    for (auto* control : controls)
        if (control == source)
            return control->parameter;

    return nullptr;
}
} // namespace

juce::AudioProcessorParameter* ControlBinding::parameterOf (const juce::Slider* knob) const
{
    return parameterOfListed (knobs, knob);
}

juce::AudioProcessorParameter* ControlBinding::parameterOf (const juce::Button* button) const
{
    return parameterOfListed (buttons, button);
}

void ControlBinding::beginGesture (const juce::Slider* knob) const
{
    if (auto* parameter = parameterOf (knob))
        parameter->beginChangeGesture();
}

// The knob's value is passed unconverted as the parameter's normalised value, so the knob is
// expected to run over 0 to 1.
void ControlBinding::setFromKnob (const juce::Slider* knob) const
{
    if (auto* parameter = parameterOf (knob))
        parameter->setValueNotifyingHost ((float) knob->getValue());
}

void ControlBinding::endGesture (const juce::Slider* knob) const
{
    if (auto* parameter = parameterOf (knob))
        parameter->endChangeGesture();
}

void ControlBinding::setFromButton (const juce::Button* button, ClickWrite write) const
{
    auto* parameter = parameterOf (button);

    if (parameter == nullptr)
        return;

    // A toggled-on button writes 1, an off one writes 0.
    const auto value = button->getToggleState() ? 1.0f : 0.0f;

    // Otherwise the value is a single notifying write, with no begin or end gesture around it.
    if (write == ClickWrite::asGesture)
        setAsGesture (*parameter, value);
    else
        parameter->setValueNotifyingHost (value);
}

void ControlBinding::refreshFromParameters() const
{
    for (auto* knob : knobs)
        knob->updateFromParameter();

    for (auto* button : buttons)
        button->updateFromParameter();
}

// unlockUnnamed is handed unchanged to every control.
void ControlBinding::takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks,
                                    bool unlockUnnamed) const
{
    for (auto* knob : knobs)
        knob->takeLockLists (parameterLocks, randomLocks, unlockUnnamed);

    for (auto* button : buttons)
        button->takeLockLists (parameterLocks, randomLocks, unlockUnnamed);
}
} // namespace torsel
