#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace torsel
{
/** Sets a parameter as one whole user gesture (begin, set, end), so that a host records the
    change as the user's, for automation and undo. */
inline void setAsGesture (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}
} // namespace torsel
