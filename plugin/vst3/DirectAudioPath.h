#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

/** Runs the host's blocks of the usual kind straight on the host's output channels. JUCE's
    component (7.0.5) copies every input channel into a scratch buffer and every output back,
    and for each block copies its input channel map, whose channel list is a std::vector: an
    allocation on the audio thread for every block. Here JUCE's component takes each block's
    parameter changes, transport state and outgoing changes as a block without audio (the
    VST3 way to flush parameters), and the processor then runs in place, under its callback
    lock, as JUCE's component runs it. Any other block goes to JUCE's component whole.
    Every block with audio only tries the callback lock, the direct ones and JUCE's alike:
    when a state load holds it, the block takes its parameter changes and is silent. */
class DirectAudioPath
{
public:
    explicit DirectAudioPath (juce::AudioProcessor& processorToRun) : processor (processorToRun) {}

    /** Notes the sample size of an accepted setup. */
    void setSampleSize (Steinberg::int32 symbolicSampleSize) noexcept { sampleSize = symbolicSampleSize; }

    /** Notes a bus the host switched on or off. */
    void setBusActive (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction, Steinberg::int32 index, bool active) noexcept;

    /** Processes a block through this path when it is of the usual kind, else through JUCE's
        component; silent when the callback lock is taken. */
    Steinberg::tresult process (Steinberg::Vst::IAudioProcessor& juceComponent, Steinberg::Vst::ProcessData& data);

private:
    // 32-bit samples, one active main bus each way with the processor's channel counts, every
    // channel present, no input sharing memory with another channel's output.
    bool isUsual (const Steinberg::Vst::ProcessData& data) const noexcept;

    juce::AudioProcessor& processor;
    juce::MidiBuffer noMidi;
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
    bool inputActive = false;
    bool outputActive = false;
};
