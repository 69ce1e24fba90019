#pragma once

#include "framework/processor/TorselProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>
#include <utility>
#include <vector>

/** Blocks handed straight to the plug-in's audio component, as a host calls
    IAudioProcessor::process, without JUCE's hosting around them. */
namespace host_block
{
/** The audio component of a hosted instance, as JUCE's hosting holds it; null for an instance
    of another format. */
inline Steinberg::Vst::IComponent* componentPointerOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance.getExtensions (visitor);
    return visitor.component;
}

/** The audio component of a hosted VST3 instance. */
inline Steinberg::Vst::IComponent& componentOf (juce::AudioPluginInstance& instance)
{
    return *componentPointerOf (instance);
}

/** The plug-in's own processor behind its audio component, reached through the JUCE both are
    built with; null when the component hands out none. */
inline juce::AudioProcessor* processorBehind (Steinberg::Vst::IComponent& component)
{
    void* found = nullptr;
    return component.queryInterface (torsel::TorselProcessor::processorInterfaceId, &found) == Steinberg::kResultOk
               ? static_cast<juce::AudioProcessor*> (found)
               : nullptr;
}

/** The id under which the edit controller published a hosted parameter. */
inline Steinberg::Vst::ParamID vstIdOf (const juce::AudioProcessorParameter& hostedParameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&hostedParameter);
    return hosted != nullptr ? (Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue() : Steinberg::Vst::kNoParamId;
}

/** A host's parameter changes for one block: one point at the start for each parameter. Made
    before the block; reading it allocates nothing. */
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    explicit ParameterChanges (const std::vector<std::pair<Steinberg::Vst::ParamID, double>>& changes)
    {
        for (const auto& [id, value] : changes)
            queues.push_back ({ id, value });
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    struct Queue final : Steinberg::Vst::IParamValueQueue
    {
        Queue (Steinberg::Vst::ParamID idToUse, double valueToUse) : id (idToUse), value (valueToUse) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& v) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;

            offset = 0;
            v = value;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

        Steinberg::Vst::ParamID id;
        double value;
    };

    std::vector<Queue> queues;
};

/** How a block's channels lie. */
enum class Layout
{
    inPlace,        // the output channels are the input channels: the direct path runs it
    crossed,        // the output's second channel is the input's first: JUCE's component runs it
    parametersOnly, // no audio at all, the VST3 way to hand over parameter changes
};

/** One block over a two-channel buffer: the outputs land in the buffer. */
class Block
{
public:
    Block (juce::AudioBuffer<float>& io, Layout layout, Steinberg::Vst::IParameterChanges* changes = nullptr)
        : buffer (io), spare (2, io.getNumSamples()), crossed (layout == Layout::crossed)
    {
        inputs = { io.getWritePointer (0), io.getWritePointer (1) };
        outputs = crossed ? std::array<float*, 2> { spare.getWritePointer (0), io.getWritePointer (0) } : inputs;
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = inputs.data();
        out.channelBuffers32 = outputs.data();

        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.inputParameterChanges = changes;

        if (layout != Layout::parametersOnly)
        {
            data.numSamples = io.getNumSamples();
            data.numInputs = data.numOutputs = 1;
            data.inputs = &in;
            data.outputs = &out;
        }
    }

    /** Runs the block; the buffer then holds the output. */
    Steinberg::tresult runOn (Steinberg::Vst::IAudioProcessor& processor)
    {
        const auto result = processor.process (data);

        if (crossed)
        {
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
            buffer.copyFrom (0, 0, spare, 0, 0, buffer.getNumSamples());
        }

        return result;
    }

    Block (const Block&) = delete;
    Block& operator= (const Block&) = delete;

private:
    juce::AudioBuffer<float>& buffer;
    juce::AudioBuffer<float> spare;
    const bool crossed;
    std::array<float*, 2> inputs {}, outputs {};
    Steinberg::Vst::AudioBusBuffers in {}, out {};
    Steinberg::Vst::ProcessData data {};
};
} // namespace host_block
