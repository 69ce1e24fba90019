/*
 * Turns an editor's constrainer into size limits and a fixed width-to-height ratio, converts them
 * to another unit, snaps requested sizes to them and writes the ratio as a small fraction. of
 * reads the rules, scaledBy moves them into the host's units, and adjust and aspectRatioFraction
 * answer from that copy; heightFor is the one place a width becomes a height.
 */
#include "EditorSizeRules.h"

#include <cmath>

namespace ostravel::clap
{
EditorSizeRules EditorSizeRules::of (juce::AudioProcessorEditor& editor)
{
    EditorSizeRules rules;

    if (auto* constrainer = editor.getConstrainer())
    {
        // Every limit stays at least 1 and each maximum at least its minimum, so jlimit in adjust
        // always gets an ordered range; a negative ratio becomes 0, meaning none.
        rules.minWidth = juce::jmax (1, constrainer->getMinimumWidth());
        rules.minHeight = juce::jmax (1, constrainer->getMinimumHeight());
        rules.maxWidth = juce::jmax (rules.minWidth, constrainer->getMaximumWidth());
        rules.maxHeight = juce::jmax (rules.minHeight, constrainer->getMaximumHeight());
        rules.aspectRatio = juce::jmax (0.0, constrainer->getFixedAspectRatio());
    }

    return rules;
}

EditorSizeRules EditorSizeRules::scaledBy (double scale) const
{
    const auto scaled = [scale] (int value, bool up)
    {
        const auto exact = (double) value * scale;
        // Minimums round down and maximums up, widening the range: scale 1.5 turns 301..601 into
        // 451..902. The bias keeps a product like 300.0000000001 from gaining a pixel.
        return (int) juce::jlimit (1.0, (double) std::numeric_limits<int>::max(), up ? std::ceil (exact - 1.0e-9) : std::floor (exact + 1.0e-9));
    };

    auto result = *this;
    result.minWidth = scaled (minWidth, false);
    result.minHeight = scaled (minHeight, false);
    result.maxWidth = scaled (maxWidth, true);
    result.maxHeight = scaled (maxHeight, true);
    return result;
}

int EditorSizeRules::heightFor (int width) const
{
    // The small bias keeps widths whose exact height is a whole number (900 -> 445) from
    // rounding down a pixel.
    return (int) std::floor ((double) width / aspectRatio + 1.0e-9);
}

juce::Point<int> EditorSizeRules::adjust (int width, int height) const
{
    auto w = juce::jlimit (minWidth, maxWidth, width);

    if (aspectRatio <= 0.0)
        return { w, juce::jlimit (minHeight, maxHeight, height) };

    const auto tallest = juce::jlimit (minHeight, maxHeight, height);

    // Ratio 2 with open limits: 900 x 300 gives height 450, too tall, so w starts at floor(301 *
    // 2) = 602, whose height 301 still exceeds 300, and the loop stops at 601, height floor(300.5)
    // = 300.
    if (heightFor (w) > tallest)
    {
        // Too tall for the request: the widest width whose height still fits.
        w = juce::jlimit (minWidth, maxWidth, (int) std::floor ((double) (tallest + 1) * aspectRatio));

        while (w > minWidth && heightFor (w) > tallest)
            --w;
    }

    return { w, juce::jlimit (minHeight, maxHeight, heightFor (w)) };
}

juce::Point<uint32_t> EditorSizeRules::aspectRatioFraction() const
{
    if (aspectRatio <= 0.0)
        return {};

    // Continued fractions: the first convergent within a millionth of the ratio.
    uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    auto rest = aspectRatio;

    for (int step = 0; step < 32; ++step)
    {
        // For 900 / 445 the whole parts run 2, 44, 2, giving 2/1, 89/44 and then 180/89, which
        // matches.
        const auto whole = (uint64_t) std::floor (rest);
        const auto p2 = whole * p1 + p0, q2 = whole * q1 + q0;

        if (p2 > UINT32_MAX || q2 > UINT32_MAX)
            break;

        p0 = p1; q0 = q1; p1 = p2; q1 = q2;

        // The remainder test ends the loop before 1 / (rest - whole) would divide by almost
        // nothing.
        if (std::abs ((double) p1 / (double) q1 - aspectRatio) <= 1.0e-6 * aspectRatio || rest - (double) whole < 1.0e-12)
            break;

        rest = 1.0 / (rest - (double) whole);
    }

    return { (uint32_t) p1, (uint32_t) q1 };
}
} // namespace ostravel::clap
