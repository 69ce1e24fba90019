/*
 * Wraps JUCE's audio component, which offers both IComponent and IAudioProcessor, behind one front
 * object with a single reference count. Sample rates outside SampleRateRange are refused before
 * JUCE sees them. States go through setCheckedState. Activation, setup and bus changes run under
 * the callback lock through DirectAudioPath, and process runs there too, whenever JUCE's component
 * handed out its AudioProcessor. createRateCheckingInstance builds the front only for objects that
 * answer both interfaces and returns every other class as the factory made it.
 */
#include "RateCheckingComponent.h"

#include "ComponentStateCheck.h"
#include "DirectAudioPath.h"
#include "RefCounted.h"
#include "engine/SampleRateRange.h"
#include "framework/processor/TorselProcessor.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <optional>


namespace
{
using namespace Steinberg;

class RateCheckingComponent final : public RefCounted<Vst::IComponent>, public Vst::IAudioProcessor
{
public:
    /** Takes over one reference to each of JUCE's interfaces; runs the audio of the plug-in's
        processor, when JUCE's component hands it out, on the direct path. */
    RateCheckingComponent (Vst::IComponent* juceComponent, Vst::IAudioProcessor* juceProcessor, juce::AudioProcessor* audioProcessor)
        : component (juceComponent), processor (juceProcessor)
    {
        // When no AudioProcessor was handed out there is no direct path. Setup changes then take
        // no lock, and blocks go straight to JUCE's component.
        if (audioProcessor != nullptr)
            directPath.emplace (*audioProcessor);
    }

    // Drops the two references the constructor took over.
    ~RateCheckingComponent()
    {
        processor->release();
        component->release();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;

        // Any interface not named here is answered by JUCE's component, and the caller then holds
        // that object, not this front.
        if (FUnknownPrivate::iidEqual (iid, Vst::IAudioProcessor::iid))
            *obj = static_cast<Vst::IAudioProcessor*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IComponent::iid) || FUnknownPrivate::iidEqual (iid, IPluginBase::iid)
                 || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *obj = static_cast<Vst::IComponent*> (this);
        else
            return component->queryInterface (iid, obj);

        // The caller's own reference, shared by both interfaces through the one count.
        addRef();
        return kResultOk;
    }

    // One count for both interfaces.
    uint32 PLUGIN_API addRef() override { return RefCounted::addRef(); }
    uint32 PLUGIN_API release() override { return RefCounted::release(); }

    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
    {
        // Checked before the lock, so a refused rate never waits for a running block or reaches
        // JUCE.
        if (! SampleRateRange::contains (setup.sampleRate))
            return kInvalidArgument;

        return whileNoBlockRuns ([&] {
            const auto result = processor->setupProcessing (setup);

            // The sample size is noted only for a setup JUCE accepted, so a refused 64-bit setup
            // leaves the direct path on 32-bit.
            if (result == kResultOk && directPath)
                directPath->setSampleSize (setup.symbolicSampleSize);

            return result;
        });
    }

    // IComponent
    tresult PLUGIN_API initialize (FUnknown* context) override { return component->initialize (context); }
    tresult PLUGIN_API terminate() override { return component->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override { return component->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return component->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override { return component->getBusCount (type, dir); }

    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
    {
        return component->getBusInfo (type, dir, index, bus);
    }

    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return component->getRoutingInfo (inInfo, outInfo);
    }

    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
    {
        return whileNoBlockRuns ([&] {
            const auto result = component->activateBus (type, dir, index, state);

            // The flag changes only when JUCE accepted the bus change, keeping it in step with
            // JUCE's own bus state.
            if (result == kResultOk && directPath)
                directPath->setBusActive (type, dir, index, state != 0);

            return result;
        });
    }

    tresult PLUGIN_API setActive (TBool state) override
    {
        return whileNoBlockRuns ([&] { return component->setActive (state); });
    }
    // No lock is taken here; JUCE's own suspension during a load holds the callback lock.
    tresult PLUGIN_API setState (IBStream* state) override { return setCheckedState (*component, state); }
    tresult PLUGIN_API getState (IBStream* state) override { return component->getState (state); }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                                           int32 numOuts) override
    {
        return whileNoBlockRuns ([&] { return processor->setBusArrangements (inputs, numIns, outputs, numOuts); });
    }

    tresult PLUGIN_API getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arrangement) override
    {
        return processor->getBusArrangement (dir, index, arrangement);
    }

    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override { return processor->canProcessSampleSize (symbolicSampleSize); }
    uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }
    tresult PLUGIN_API setProcessing (TBool state) override { return processor->setProcessing (state); }
    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        return directPath ? directPath->process (*processor, data) : processor->process (data);
    }
    uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

private:
    // Hosts may (against the rules) change the setup while their audio thread is in a block.
    template <typename Change>
    tresult whileNoBlockRuns (Change&& change)
    {
        // Without a direct path no lock exists to take, and the change runs at once.
        return directPath ? directPath->whileNoBlockRuns (change) : change();
    }

    Vst::IComponent* const component;
    Vst::IAudioProcessor* const processor;
    std::optional<DirectAudioPath> directPath;
};

// Returns the interface with the reference queryInterface added, or null when the object does not
// offer it.
template <typename Interface>
Interface* ask (FUnknown& object)
{
    void* found = nullptr;
    return object.queryInterface (Interface::iid, &found) == kResultOk ? static_cast<Interface*> (found) : nullptr;
}
} // namespace

tresult createRateCheckingInstance (IPluginFactory& juceFactory, FIDString cid, FIDString iid, void** obj)
{
    const auto result = juceFactory.createInstance (cid, iid, obj);

    // Failures and null results pass through unchanged.
    if (result != kResultOk || *obj == nullptr)
        return result;

    // Every interface starts with FUnknown's table. Only the audio component has both.
    auto& created = *static_cast<FUnknown*> (*obj);
    // Each successful ask adds a reference, and the front takes both of them over.
    auto* component = ask<Vst::IComponent> (created);
    auto* processor = ask<Vst::IAudioProcessor> (created);

    if (component == nullptr || processor == nullptr)
    {
        // Releases only the references the asks added. The factory's object stays in *obj with its
        // own reference and is returned unwrapped, such as an edit controller.
        for (FUnknown* unused : { static_cast<FUnknown*> (component), static_cast<FUnknown*> (processor) })
            if (unused != nullptr)
                unused->release();

        return result;
    }

    // The factory's reference is dropped; the two asked references keep JUCE's component alive.
    created.release();
    void* audioProcessor = nullptr;
    // The result stays null when the component does not answer this id, and the front then runs
    // without a direct path.
    component->queryInterface (torsel::TorselProcessor::processorInterfaceId, &audioProcessor);
    auto* front = new RateCheckingComponent (component, processor, static_cast<juce::AudioProcessor*> (audioProcessor));
    // The front starts at one reference. On success queryInterface raises it to two, and the
    // release leaves the caller's one. On failure the release deletes the front, which releases
    // JUCE's interfaces.
    const auto answer = front->queryInterface (iid, obj);
    front->release();
    return answer;
}
