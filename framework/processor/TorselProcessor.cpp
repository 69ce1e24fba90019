/*
 * Base processor behaviour: accepts mono or stereo layouts on one bus each way and answers a VST3
 * query for the processor interface. It keeps the lock lists, their texts and the preset name
 * under one lock, and cross-fades into and out of bypass. setBypassed only stores a request, and
 * takeBypassRequest turns a change into restarted ramps. takeBypassRequest must run before
 * applyBypassCrossFade for the fade to start in that block.
 */
#include "TorselProcessor.h"

#include "StereoBufferHelpers.h"

#include <cstring>

namespace torsel
{
TorselProcessor::TorselProcessor() = default;

bool TorselProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;

    const auto ins = layouts.getMainInputChannels();
    const auto outs = layouts.getMainOutputChannels();
    // Of the mono and stereo pairs, only stereo in with mono out is refused.
    return (ins == 1 && outs == 1) || (ins == 1 && outs == 2) || (ins == 2 && outs == 2);
}

int32_t TorselProcessor::queryIAudioProcessor (const Steinberg::TUID iid, void** obj)
{
    constexpr int32_t found = 0, notFound = -1; // VST3's kResultOk, and JUCE's own "no such interface"

    // Only the processor interface id is answered; any other id leaves obj null.
    if (std::memcmp (iid, processorInterfaceId, sizeof processorInterfaceId) != 0)
    {
        *obj = nullptr;
        return notFound;
    }

    *obj = static_cast<juce::AudioProcessor*> (this);
    return found;
}

const juce::String TorselProcessor::getName() const
{
    return JucePlugin_Name;
}

void TorselProcessor::setBypassed (bool shouldBeBypassed)
{
    bypassRequested.store (shouldBeBypassed);
}

static juce::StringArray splitLockText (const juce::String& text)
{
    juce::StringArray names;

    // Names are separated by "|", so "a|b" gives two names and empty text gives none.
    if (text.isNotEmpty())
        names.addTokens (text, "|", {});

    return names;
}

void TorselProcessor::setParameterLockText (const juce::String& text)
{
    // Split before locking so that the lock covers only the assignments, which keep each text and
    // its names in step.
    auto names = splitLockText (text);
    const juce::ScopedLock sl (stateTextLock);
    parameterLockText = text;
    parameterLockNames = std::move (names);
}

void TorselProcessor::setRandomLockText (const juce::String& text)
{
    auto names = splitLockText (text);
    const juce::ScopedLock sl (stateTextLock);
    randomLockText = text;
    randomLockNames = std::move (names);
}

juce::StringArray TorselProcessor::getParameterLockNames() const
{
    const juce::ScopedLock sl (stateTextLock);
    return parameterLockNames;
}

juce::StringArray TorselProcessor::getRandomLockNames() const
{
    const juce::ScopedLock sl (stateTextLock);
    return randomLockNames;
}

juce::String TorselProcessor::getParameterLockText() const
{
    const juce::ScopedLock sl (stateTextLock);
    return parameterLockText;
}

juce::String TorselProcessor::getRandomLockText() const
{
    const juce::ScopedLock sl (stateTextLock);
    return randomLockText;
}

void TorselProcessor::restoreLockTexts (const juce::String& parameterLocks, const juce::String& randomLocks)
{
    setParameterLockText (parameterLocks);
    setRandomLockText (randomLocks);

    // Counted after the lists are in place: an editor that sees the new count reads them whole.
    ++lockRestores;
}

juce::String TorselProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock sl (stateTextLock);
    return currentPresetName;
}

void TorselProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (stateTextLock);
    currentPresetName = name;
}

void TorselProcessor::takeBypassRequest() noexcept
{
    const auto requested = bypassRequested.load();

    // No change leaves the ramps alone, so a fade under way is not restarted by every call.
    if (requested == bypassed)
        return;

    bypassed = requested;
    // Set again only by applyBypassCrossFade once both ramps have finished.
    fullyBypassed = false;

    if (requested)
    {
        wetFadeOut.restart();
        dryFadeIn.restart();
    }
    else
    {
        wetFadeIn.restart();
        dryFadeOut.restart();
    }
}

void TorselProcessor::applyBypassCrossFade (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    auto& processedRamp = bypassed ? wetFadeOut : wetFadeIn;
    auto& dryRamp = bypassed ? dryFadeIn : dryFadeOut;

    // With both ramps done, a bypassed block becomes the first two channels of the dry signal
    // alone; otherwise the processed block stays untouched.
    if (! processedRamp.isRunning() && ! dryRamp.isRunning())
    {
        if (bypassed)
        {
            buffer.clear();
            addStereo (buffer, dry, numSamples);
            fullyBypassed = true;
        }

        return;
    }

    // While fading, the processed signal is scaled on all its channels and the dry signal on two,
    // then the two are summed. At the 1/441 step that BypassRamp's factories use, a full fade
    // takes 441 samples.
    processedRamp.apply (buffer, buffer.getNumChannels(), numSamples);
    dryRamp.apply (dry, 2, numSamples);
    addStereo (buffer, dry, numSamples);
}
} // namespace torsel
