#pragma once

#include "BypassRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace torsel
{
/** The framework's processor base: the fixed answers every product shares, the click-free
    bypass cross-fade, and the state the editor shares with the processor. */
class TorselProcessor : public virtual juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    TorselProcessor();

    /** The interface id under which JUCE's VST3 component hands out this processor (as a
        juce::AudioProcessor*, not a counted interface): a front over the component runs the
        audio with it (see queryIAudioProcessor). */
    static constexpr char processorInterfaceId[16] = { 'T', 'o', 'r', 's', 'e', 'l', 'P', 'r', 'o', 'c', 'e', 's', 's', 'o', 'r', '!' };

    /** JUCE's VST3 component asks this for every interface id it is asked for; the processor
        answers processorInterfaceId only. */
    int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; } // hosts list the one program by name
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return true; }

    /** Asks for the bypass cross-fade towards the given state. Any thread may call it; the
        audio thread takes the request at the start of its next block. */
    virtual void setBypassed (bool shouldBeBypassed);

    /** Sets a lock list and its text from a "|"-joined text. Lock lists are read and written
        from the message thread and from whatever thread a host saves or loads states on. */
    void setParameterLockText (const juce::String& text);
    void setRandomLockText (const juce::String& text);

    juce::StringArray getParameterLockNames() const;
    juce::StringArray getRandomLockNames() const;
    juce::String getParameterLockText() const;
    juce::String getRandomLockText() const;

    /** Sets both lock lists from a state a host restored, and counts the restore: an open
        editor's controls then take the restored lists. */
    void restoreLockTexts (const juce::String& parameterLocks, const juce::String& randomLocks);

    /** How many states have restored the lock lists so far. Any thread. */
    int getLockRestoreCount() const noexcept { return lockRestores.load(); }

    /** The current preset's path or name, which the state carries as "Preset": written by state
        loads on a host's thread and by the editor, read by state saves. */
    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    std::atomic<bool> bypassRequested { false };
    BypassRamp wetFadeIn = BypassRamp::rising (1.0f);
    BypassRamp dryFadeIn = BypassRamp::rising (1.0f);
    BypassRamp wetFadeOut = BypassRamp::fallingFrom (0.0f);
    BypassRamp dryFadeOut = BypassRamp::fallingFrom (0.0f);
    bool bypassed = false;
    bool fullyBypassed = false;
    double windowScale = 1.0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    double sampleRate = 44100.0;
    int blockSize = 256;
    juce::AudioBuffer<float> workBuffer;
    int guiTimerInterval = 55;
    bool leftHandedMouse = false;
    bool accelerateGui = false;

protected:
    /** Audio thread: starts the cross-fade when the requested state differs from the present one. */
    void takeBypassRequest() noexcept;

    /** Audio thread: runs the cross-fade over the processed buffer against the dry copy.
        When a switch-on fade has ended, leaves the dry signal and sets fullyBypassed. */
    void applyBypassCrossFade (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& dry, int numSamples) noexcept;

private:
    // Guards the texts a state carries beside the parameters.
    juce::CriticalSection stateTextLock;
    juce::String currentPresetName { "Default" };
    juce::StringArray randomLockNames;
    juce::StringArray parameterLockNames;
    juce::String randomLockText;
    juce::String parameterLockText;
    std::atomic<int> lockRestores { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselProcessor)
};
} // namespace torsel
