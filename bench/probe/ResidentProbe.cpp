// Prints the resident memory of a bare process (JUCE initialised, the product linked) and of
// the same process holding one prepared, processing instance without an editor, in kB:
// "bare current peak". With --with-images the shared GUI images are decoded as well, as the
// first editor would.

#include "../ScratchDataFolder.h"
#include "engine/OstravelProcessor.h"

#include <iostream>

namespace
{
long statusField (const char* name)
{
    const auto lines = juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return -1;
}

void process (OstravelProcessor& processor)
{
    constexpr int blockSize = 512;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (int block = 0; block < 400; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

        processor.processBlock (buffer, midi);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScratchDataFolder dataFolder;
    const bool withImages = argc > 1 && juce::String (argv[1]) == "--with-images";

    const auto bare = statusField ("VmRSS");
    juce::File ("/proc/self/clear_refs").replaceWithText ("5"); // restarts the peak from here

    OstravelProcessor processor;
    process (processor);

    if (withImages)
        processor.getSharedData()->ensureImagesLoaded();

    std::cout << bare << " " << statusField ("VmRSS") << " " << statusField ("VmHWM") << std::endl;
    return 0;
}
