#pragma once

#include "HostParameterChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

/** The audio thread's way through the VST3 component. It takes each block's parameter changes
    itself, without waiting (HostParameterChanges), and then runs the block only with the
    processor's callback lock, which it only tries: activation, setup and a state load's
    suspension hold that lock, so a block that meets one is silent instead of waiting.

    Blocks of the usual kind run straight on the host's output channels. JUCE's component
    (7.0.5) copies every input channel into a scratch buffer and every output back, and for
    each block copies its input channel map, whose channel list is a std::vector: an allocation
    on the audio thread for every block. Here JUCE's component takes such a block's transport
    state and outgoing changes as a block without audio (the VST3 way to flush parameters), and
    the processor then runs in place, as JUCE's component runs it. Any other block goes to
    JUCE's component whole, when it fits JUCE's scratch buffer. */
class DirectAudioPath
{
public:
    explicit DirectAudioPath (juce::AudioProcessor& processorToRun) : processor (processorToRun), hostChanges (processorToRun) {}

    /** Runs a change to the processor's setup (activation, setupProcessing, buses) while no
        block runs: under the callback lock, which blocks only try. */
    template <typename Change>
    Steinberg::tresult whileNoBlockRuns (Change&& change)
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        return change();
    }

    /** Notes the sample size of an accepted setup. */
    void setSampleSize (Steinberg::int32 symbolicSampleSize) noexcept { sampleSize = symbolicSampleSize; }

    /** Notes a bus the host switched on or off. */
    void setBusActive (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction, Steinberg::int32 index, bool active) noexcept;

    /** Takes the block's parameter changes, then processes it through this path when it is of
        the usual kind, else through JUCE's component; silent when the callback lock is taken,
        silent and refused when JUCE's component would have to run more samples than it was
        prepared for. */
    Steinberg::tresult process (Steinberg::Vst::IAudioProcessor& juceComponent, Steinberg::Vst::ProcessData& data);

private:
    // 32-bit samples, one active main bus each way with the processor's channel counts, every
    // channel present, no input sharing memory with another channel's output.
    bool isUsual (const Steinberg::Vst::ProcessData& data) const noexcept;

    // JUCE's component copies a block into a scratch buffer of the prepared length.
    bool fitsJucesBuffers (const Steinberg::Vst::ProcessData& data) const noexcept;

    juce::AudioProcessor& processor;
    const HostParameterChanges hostChanges;
    juce::MidiBuffer noMidi;
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
    bool inputActive = false;
    bool outputActive = false;
};
