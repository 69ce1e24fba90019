#pragma once

#include "FloatParameter.h"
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
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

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

    /** Writes the window scale, the three option flags and the image tint to the product
        settings file in one pass, over a fresh read of that file. */
    void saveSettings();

    /** Writes a module order into the processor and the engine's copy (message thread). */
    void setModuleOrder (const std::array<int, 6>& order);

    std::array<FloatParameter*, ParameterIndex::count> parameters {};
    std::unique_ptr<DspEngine> engine;
    bool softClipEnabled = false;
    bool stereoCorrelationEnabled = false;
    LinearSmoother masterGain;
    LinearSmoother masterMix;
    juce::AudioBuffer<float> dryBuffer;
    bool allowModulesToMove = true;
    int moduleOrder[6] = { 0, 1, 2, 3, 4, 5 };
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
