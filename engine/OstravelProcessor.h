#pragma once

#include "FloatParameter.h"
#include "ModuleOrderWord.h"
#include "ParameterChanges.h"
#include "ParameterTable.h"
#include "Preferences.h"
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

    /** Applies a state element; with respectLocks, locked parameters keep their values.
        False, and nothing changes, for anything but one of our state elements. */
    bool setStateFromXml (const juce::XmlElement* xml, bool respectLocks);

    juce::Result savePreset (const juce::File& file);
    /** Reads the preset file at the full path and applies it around the locked parameters; only
        then is it the current preset. False, and nothing changes, when the file could not be
        read (gone, a folder, no preset of ours). */
    bool loadPreset (const juce::String& path);
    void copyStateToClipboard();
    void pasteStateFromClipboard();
    void loadInitPreset();

    /** Runs a change of the whole state (a load, the randomizer) with processing suspended, one
        at a time with every other such change from any thread: a host's load on another thread
        waits for it, or it for the load. A change made inside another is part of it. */
    template <typename Change>
    void changeWholeState (Change&& change)
    {
        const WholeStateChange oneAtATime (*this);
        change();
    }

    /** The one way to change the module order, from any thread: the engine runs the new order
        from its next block on. Anything but a permutation of the module ids is refused (false) and
        changes nothing. */
    bool setModuleOrder (const ModuleOrderWord::Order& order) noexcept { return moduleOrder.store (order); }

    /** The module id at each chain slot, as the engine runs it from its next block on. Any thread. */
    ModuleOrderWord::Order getModuleOrder() const noexcept { return moduleOrder.load(); }

    /** Module moving ("Swap Modules"): toggled by the editor, read by state loads on a host's
        thread, which take a stored order only while it is on. */
    bool getAllowModulesToMove() const noexcept { return allowModulesToMove.load(); }
    void setAllowModulesToMove (bool allowed) noexcept { allowModulesToMove = allowed; }

    /** Any thread, called by a parameter with its new value limited to 0..1: the master section
        takes it at once (lock-free), a module's value waits for the audio thread. */
    void takeParameterValue (int index, float value) noexcept;

    /** Parameter 0-24 (see ParameterIndex), made at construction and kept for the processor's life. */
    FloatParameter* getFloatParameter (int index) const noexcept { return parameters[(size_t) index]; }

    /** The processing options. The options menu and the settings set them on the message thread
        while the audio thread reads them; a change takes effect at the next block. */
    bool isSoftClipEnabled() const noexcept { return softClipEnabled.load(); }
    void setSoftClipEnabled (bool shouldBeEnabled) noexcept { softClipEnabled = shouldBeEnabled; }
    bool isStereoCorrelationEnabled() const noexcept { return stereoCorrelationEnabled.load(); }
    void setStereoCorrelationEnabled (bool shouldBeEnabled) noexcept { stereoCorrelationEnabled = shouldBeEnabled; }

    /** The stereo correlation the meter measured last, -1 to 1. Any thread. */
    float getCorrelation() const noexcept { return correlation.load(); }

    /** Makes a reading the correlation: the meter publishes each block's last value with it. */
    void publishCorrelation (float value) noexcept { correlation.store (value); }

    /** The editor's preferences, read from the settings at construction. Message thread. */
    Preferences& getPreferences() noexcept { return preferences; }
    const Preferences& getPreferences() const noexcept { return preferences; }

    /** Writes the preferences and the processing options to the product settings file in one
        pass, over a fresh read of that file; false when the file was not written (see
        Preferences::save). */
    bool saveSettings();

    torsel::PluginNotifications& getNotifications() noexcept { return notifications; }
    torsel::TorselLookAndFeel* getLookAndFeel() noexcept { return lookAndFeel.get(); }
    const std::shared_ptr<SharedData>& getSharedData() const noexcept { return sharedData; }

    /** The DSP engine, to inspect while no block runs; the audio thread owns it. */
    const DspEngine& getEngine() const noexcept { return *engine; }

private:
    /** Audio thread, or while nothing processes: gives the engine the module order and the
        module parameters' values handed over since the last call, with any switch-off reset. */
    void applyHandedOverChanges() noexcept;

    void clearSignalMemory() noexcept;

    std::atomic<bool> allowModulesToMove { true };
    ParameterChanges parameterChanges;
    ModuleOrderWord moduleOrder; // the engine copies it at the start of each block
    std::atomic<bool> resetRequested { false };

    /** Holds stateLoadLock and keeps processing suspended while it lives. Suspension is one
        flag, not a count: of nested changes only the outermost suspends and resumes. */
    class WholeStateChange
    {
    public:
        explicit WholeStateChange (OstravelProcessor& processorToChange);
        ~WholeStateChange();

    private:
        OstravelProcessor& processor;
        const juce::ScopedLock lock;

        JUCE_DECLARE_NON_COPYABLE (WholeStateChange)
    };

    juce::CriticalSection stateLoadLock; // never taken by the audio thread
    int wholeStateChangeDepth = 0;       // guarded by stateLoadLock

    /** Reads the user's settings into the preferences and the processing options, and hands a
        non-zero tint to the shared images at once. Called once, by the constructor. */
    void loadSettings();

    /** Gives the scratch buffers two channels of the prepared block size. Never on the audio thread. */
    void sizeScratchBuffers();

    /** processBlock on a piece no longer than the prepared block size. */
    void processPiece (juce::AudioBuffer<float>& buffer) noexcept;

    /** The core on exactly two channels, in place: engine, gain, mix, clipper, meter, bypass. */
    void processStereoBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    void applyMasterGain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void applyMix (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void applySoftClip (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void measureCorrelation (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void resetCorrelation() noexcept;
    void createParameters();

    std::array<FloatParameter*, ParameterIndex::count> parameters {};
    std::unique_ptr<DspEngine> engine;
    std::atomic<bool> softClipEnabled { false };
    std::atomic<bool> stereoCorrelationEnabled { false };
    LinearSmoother masterGain;
    LinearSmoother masterMix;
    juce::AudioBuffer<float> dryBuffer;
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
    Preferences preferences { settings };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstravelProcessor)
};
