/*
 * Runs each host audio block. The host's parameter changes are applied first without any lock. The
 * processor's callback lock is then only tried, and a block that finds it taken is silenced. A
 * usual block first goes to JUCE's component with no audio, so it takes transport state and
 * outgoing changes. Its input is then copied onto the host's output channels and the processor
 * runs in place. Any other block goes to JUCE's component whole, or is silenced and refused when
 * it is longer than the prepared block size. Sample size and bus flags are set by setup calls made
 * under the same lock.
 */
#include "DirectAudioPath.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
// The plug-in takes 32-bit samples only (JUCE's component refuses a 64-bit setup for it).
void silenceOutputs (Vst::ProcessData& data) noexcept
{
    // With no output buses or an empty block there is nothing to clear.
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;

    // Null channel pointers are skipped, so a partly filled bus still gets its present channels
    // zeroed.
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
        if (auto** channels = data.outputs[bus].channelBuffers32)
            for (int32 c = 0; c < data.outputs[bus].numChannels; ++c)
                if (channels[c] != nullptr)
                    std::fill_n (channels[c], data.numSamples, 0.0f);
}
} // namespace

void DirectAudioPath::setBusActive (Vst::MediaType type, Vst::BusDirection direction, int32 index, bool active) noexcept
{
    // Only the main audio bus (index 0) decides the usual path; event and auxiliary buses are
    // ignored.
    if (type != Vst::kAudio || index != 0)
        return;

    (direction == Vst::kInput ? inputActive : outputActive) = active;
}

bool DirectAudioPath::isUsual (const Vst::ProcessData& data) const noexcept
{
    if (sampleSize != Vst::kSample32 || data.numSamples <= 0 || ! inputActive || ! outputActive
        || data.numInputs != 1 || data.numOutputs != 1 || data.inputs == nullptr || data.outputs == nullptr
        || processor.isUsingDoublePrecision() || processor.getBypassParameter() == nullptr)
        return false;

    const auto& in = data.inputs[0];
    const auto& out = data.outputs[0];

    // Input c is copied into output c, so there must be at least as many outputs as inputs.
    if (in.numChannels != processor.getTotalNumInputChannels() || out.numChannels != processor.getTotalNumOutputChannels()
        || in.numChannels < 1 || in.numChannels > out.numChannels || in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr)
        return false;

    for (int32 o = 0; o < out.numChannels; ++o)
    {
        if (out.channelBuffers32[o] == nullptr)
            return false;

        // An input may share memory with its own output, where the copy is skipped. If in[1] were
        // out[0], copying in[0] into out[0] would overwrite in[1] before it reached out[1].
        for (int32 i = 0; i < in.numChannels; ++i)
            if (in.channelBuffers32[i] == nullptr || (i != o && in.channelBuffers32[i] == out.channelBuffers32[o]))
                return false;
    }

    return true;
}

bool DirectAudioPath::fitsJucesBuffers (const Vst::ProcessData& data) const noexcept
{
    return data.numSamples <= processor.getBlockSize();
}

tresult DirectAudioPath::process (Vst::IAudioProcessor& juceComponent, Vst::ProcessData& data)
{
    // Applied before the lock is tried, so a silenced block still delivers the host's values.
    if (data.inputParameterChanges != nullptr)
        hostChanges.apply (*data.inputParameterChanges);

    // JUCE's component gets a copy without the changes, so they are not applied a second time with
    // notification.
    auto taken = data;
    taken.inputParameterChanges = nullptr;

    // Held here, the lock is taken again by JUCE's component for the blocks it runs, without
    // waiting, as it is recursive.
    const juce::ScopedTryLock lock (processor.getCallbackLock());

    if (! lock.isLocked())
    {
        // A silenced block still reports success, so the host keeps running.
        silenceOutputs (data);
        return kResultTrue;
    }

    if (! isUsual (taken))
    {
        if (fitsJucesBuffers (taken))
            return juceComponent.process (taken);

        silenceOutputs (data);
        return kResultFalse;
    }

    // A block without audio lets JUCE's component take transport state and flush parameters
    // without copying any samples.
    auto control = taken;
    control.numSamples = 0;
    control.numInputs = control.numOutputs = 0;
    control.inputs = control.outputs = nullptr;
    const auto result = juceComponent.process (control);

    // If JUCE's component refuses the control block, the audio is not run.
    if (result != kResultTrue)
        return result;

    const auto numSamples = data.numSamples;
    const auto& in = data.inputs[0];
    auto** outputs = data.outputs[0].channelBuffers32;

    for (int32 c = 0; c < in.numChannels; ++c)
        if (in.channelBuffers32[c] != outputs[c])
            std::memcpy (outputs[c], in.channelBuffers32[c], sizeof (float) * (size_t) numSamples);

    // Output channels above the input count are handed to the processor as the host left them.
    juce::AudioBuffer<float> buffer (outputs, data.outputs[0].numChannels, numSamples);
    processor.setNonRealtime (data.processMode == Vst::kOffline);

    // A suspended processor yields silence.
    if (processor.isSuspended())
        buffer.clear();
    else
        processor.processBlock (buffer, noMidi);

    return kResultTrue;
}
