#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <utility>
#include <vector>

/** Hands a VST3 host's parameter changes to the processor's parameters on the audio thread
    without waiting. JUCE's component (7.0.5) hands each one on with setValueNotifyingHost,
    which takes the parameter's listener lock: the lock the message thread holds while JUCE's
    edit controller tells the host of an edit of the plug-in's own (a preset load, a paste, a
    knob), for as long as the host takes. Here a change only sets the value. Nothing is lost by
    that: JUCE's edit controller ignores the changes a host makes (the host keeps its controller
    up to date itself), and nothing else in the module listens to the parameters. */
class HostParameterChanges
{
public:
    /** Learns the ids under which JUCE's edit controller publishes the processor's parameters. */
    explicit HostParameterChanges (const juce::AudioProcessor& processor);

    /** Sets each parameter the host changed to the last value of its queue, as JUCE's
        component does; a value equal to the present one changes nothing. */
    void apply (Steinberg::Vst::IParameterChanges& changes) const noexcept;

private:
    juce::AudioProcessorParameter* find (Steinberg::Vst::ParamID id) const noexcept;

    std::vector<std::pair<Steinberg::Vst::ParamID, juce::AudioProcessorParameter*>> parametersById; // sorted by id
};
