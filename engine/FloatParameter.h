#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class OstravelProcessor;

/** One of the plug-in's 25 normalised parameters. setValue turns a value into DSP targets. */
class FloatParameter : public juce::AudioProcessorParameter
{
public:
    FloatParameter (const juce::String& name, int index, OstravelProcessor& processor, float defaultValue);
    ~FloatParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** The parameter's name with its spaces removed: its attribute in the state and presets. */
    juce::String getAttributeName() const;

    /** The value as the DSP takes it: limited to 0..1, the default for a value that is not a number. */
    float getValueForDsp() const noexcept;

    std::atomic<float> defaultValue;

private:
    std::atomic<float> value;
    const int index;
    const juce::String name;
    OstravelProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatParameter)
};
