#pragma once

#include "FloatParameter.h"
#include "ModuleOrderWord.h"
#include "ParameterChanges.h"
#include "ParameterTable.h"
#include "ProductInfo.h"
#include "dsp/DspEngine.h"
#include "dsp/LinearSmoother.h"
#include "framework/settings/PluginSettings.h"
#include "framework/images/SharedData.h"
#include "framework/notifications/PluginNotifications.h"
#include "framework/ui/TorselLookAndFeel.h"
#include "framework/processor/TorselProcessor.h"

#include <array>
#include <atomic>
#include <memory>

/** The plug-in instance: 25 parameters, the six-module engine, the master section, state. */
class OstravelProcessor : public torsel::TorselProcessor
{
public:
    OstravelProcessor();
    ~OstravelProcessor() override;

    using juce::AudioProcessor::processBlock;

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** Clears every module's and the master section's signal memory, as hosts expect to recover
        a plug-in; the audio thread does it at the start of its next block. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** "Master Bypass": hosts wire their bypass button to it and so get the cross-fade. */
    juce::AudioProcessorParameter* getBypassParameter() const override { return parameters[ParameterIndex::masterBypass]; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The state element: every parameter, the module order and the version. */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a state element; with respectLocks, locked parameters keep their values. */
    void setStateFromXml (const juce::XmlElement* xml, bool respectLocks);

    juce::Result savePreset (const juce::File& file);
    void loadPreset (const juce::String& path);
    void copyStateToClipboard();
    void pasteStateFromClipboard();
    void loadInitPreset();

    /** Reads the user's settings into the option flags, window scale and image tint, and hands
        a non-zero tint to the shared images at once. Called once, by the constructor. */
    void loadSettings();

    /** The one way to change the module order, from the message thread (state loads may come
        from another thread): hands the order to the audio thread, which runs it from its next
        block, and mirrors it in moduleOrder on the message thread. Anything but a permutation
        of 0-5 is refused (false) and changes nothing. */
    bool setModuleOrder (const std::array<int, 6>& order);

    /** The order the engine runs from its next block on. Any thread. */
    std::array<int, 6> getEngineModuleOrder() const noexcept { return engineOrder.load(); }

    /** Any thread, called by a parameter with its new value limited to 0..1: the master section
        takes it at once (lock-free), a module's value waits for the audio thread. */
    void takeParameterValue (int index, float value) noexcept;

    /** Writes the window scale, the three option flags and the image tint to the product
        settings file in one pass, over a fresh read of that file. */
    void saveSettings();

    std::array<FloatParameter*, ParameterIndex::count> parameters {};
    std::unique_ptr<DspEngine> engine;
    // Option flags: the editor toggles them while the audio thread or a host's state load reads them.
    std::atomic<bool> softClipEnabled { false };
    std::atomic<bool> stereoCorrelationEnabled { false };
    std::atomic<bool> allowModulesToMove { true };
    LinearSmoother masterGain;
    LinearSmoother masterMix;
    juce::AudioBuffer<float> dryBuffer;
    int moduleOrder[6] = { 0, 1, 2, 3, 4, 5 }; // the message thread's copy; setModuleOrder writes it
    double correlationAverageLL = 0.0;
    double correlationAverageRR = 0.0;
    double correlationAverageLR = 0.0;
    double correlationSmoothing = 0.01;
    std::atomic<float> correlation { 0.0f };
    torsel::PluginNotifications notifications { { ProductInfo::productIdentifier, ProductInfo::makerName, ProductInfo::version,
                                                  ProductInfo::notificationEndpoint, ProductInfo::accountPageUrl } };
    std::unique_ptr<torsel::TorselLookAndFeel> lookAndFeel;
    std::shared_ptr<SharedData> sharedData = SharedData::getInstance();
    torsel::PluginSettings settings { ProductInfo::productName, ProductInfo::makerName };

private:
    /** Audio thread, or while nothing processes: gives the engine the module order and the
        module parameters' values handed over since the last call, with any switch-off reset. */
    void applyHandedOverChanges() noexcept;

    void mirrorModuleOrder();
    void clearSignalMemory() noexcept;

    /** Brings moduleOrder up to date on the message thread after another thread changed the order. */
    struct ModuleOrderMirror final : juce::AsyncUpdater
    {
        explicit ModuleOrderMirror (OstravelProcessor& p) : owner (p) {}
        ~ModuleOrderMirror() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.mirrorModuleOrder(); }
        OstravelProcessor& owner;
    };

    ParameterChanges parameterChanges;
    ModuleOrderWord engineOrder;
    std::atomic<bool> resetRequested { false };
    ModuleOrderMirror orderMirror { *this };

    /** The core on exactly two channels, in place: engine, gain, mix, clipper, meter, bypass. */
    void processStereoBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    void applyMasterGain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void applyMix (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void applySoftClip (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void measureCorrelation (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void resetCorrelation() noexcept;
    void createParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstravelProcessor)
};
