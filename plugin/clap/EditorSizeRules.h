#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace ostravel::clap
{
/** The sizes an editor takes, in one unit (the host's pixels): its limits and its fixed aspect
    ratio (width / height, 0 for none). A size with a ratio has the height that the width gives,
    rounded down, as the editor sizes itself. */
struct EditorSizeRules
{
    int minWidth = 1, minHeight = 1;
    int maxWidth = std::numeric_limits<int>::max(), maxHeight = std::numeric_limits<int>::max();
    double aspectRatio = 0.0;

    /** The rules of an editor's constrainer, or none when it has none. */
    static EditorSizeRules of (juce::AudioProcessorEditor& editor);

    /** The same rules in units scale times as small (limits rounded outwards). */
    EditorSizeRules scaledBy (double scale) const;

    /** The largest allowed size that fits in the given one, or the smallest allowed size when
        none fits. Adjusting a size this returns returns it unchanged. */
    juce::Point<int> adjust (int width, int height) const;

    /** The ratio as a fraction of two small integers (900 / 445 becomes 180 / 89); {0, 0}
        without a ratio. */
    juce::Point<uint32_t> aspectRatioFraction() const;

private:
    int heightFor (int width) const;
};
} // namespace ostravel::clap
