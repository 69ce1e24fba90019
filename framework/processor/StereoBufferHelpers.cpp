/*
 * Implements the stereo helpers as channel-by-channel loops over the first n samples, using JUCE's
 * vector operations where they fit, plus cropWithFades. cropWithFades copies a fractional section
 * of a source into a new buffer and scales its ends either linearly or along FadeCurve. FadeCurve
 * is an exponential whose gain reaches its end value in exactly the fade's length. The stereo
 * forms need buffers with at least two channels and n samples, which callers must supply.
 */
#include "StereoBufferHelpers.h"

#include <cmath>
#include <limits>

namespace torsel
{
void addStereo (FloatBuffer& dest, const FloatBuffer& source, int n) noexcept
{
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::add (dest.getWritePointer (c), source.getReadPointer (c), n);
}

void copyMono (FloatBuffer& dest, const FloatBuffer& source, int n) noexcept
{
    juce::FloatVectorOperations::copy (dest.getWritePointer (0), source.getReadPointer (0), n);
}

void copyStereo (FloatBuffer& dest, const FloatBuffer& source, int n) noexcept
{
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::copy (dest.getWritePointer (c), source.getReadPointer (c), n);
}

void silenceNonFinite (FloatBuffer& buffer, int numChannels, int n) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        // A comparison rather than isfinite, so that the loop vectorises; NaN compares false.
        for (int i = 0; i < n; ++i)
            samples[i] = std::abs (samples[i]) <= largest ? samples[i] : 0.0f;
    }
}

void sumStereo (FloatBuffer& dest, const FloatBuffer& a, const FloatBuffer& b, int n) noexcept
{
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::add (dest.getWritePointer (c), a.getReadPointer (c), b.getReadPointer (c), n);
}

static void mixChannels (FloatBuffer& dest, const FloatBuffer& source, int numChannels, int n,
                         float destGain, float sourceGain) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* d = dest.getWritePointer (c);
        const auto* s = source.getReadPointer (c);

        // For example destGain 0.7 and sourceGain 0.3 give a 70/30 blend of dest and source.
        for (int i = 0; i < n; ++i)
            d[i] = d[i] * destGain + s[i] * sourceGain;
    }
}

void mixStereo (FloatBuffer& dest, const FloatBuffer& source, int n, float destGain, float sourceGain) noexcept
{
    mixChannels (dest, source, 2, n, destGain, sourceGain);
}

void mixMono (FloatBuffer& dest, const FloatBuffer& source, int n, float destGain, float sourceGain) noexcept
{
    mixChannels (dest, source, 1, n, destGain, sourceGain);
}

namespace
{
// The shaped fades approach their end value exponentially; a shape h away from 0.5 bends
// the curve by up to six decades (6 × ln 10 = 13.815511).
struct FadeCurve
{
    float base; // B (fast rise) or V (slow start)
    float coefficient; // C or W

    // Shape 0 or 1 gives exponent -1 and base 1e-6, and shape 0.25 or 0.75 gives base 1e-3. The
    // coefficient is (B / (1 + B)) raised to 1/length.
    static FadeCurve forShape (float shape, int length)
    {
        const auto exponent = shape < 0.5f ? 2.0f * shape - 1.0f : 1.0f - 2.0f * shape;
        const auto base = std::exp (13.815511f * exponent);
        const auto coefficient = std::exp (-std::log ((1.0f + base) / base) / (float) juce::jmax (1, length));
        return { base, coefficient };
    }

    // rise from 0 after k steps gives (1 + B)(1 − C^k), which is exactly 1 at k = length. fall
    // from 1 gives (1 + B)C^k − B, exactly 0 there. The clamps catch rounding.
    float rise (float gain) const { return juce::jmin (1.0f, gain * coefficient + (1.0f - coefficient) * (1.0f + base)); }
    float fall (float gain) const { return juce::jmax (0.0f, gain * coefficient - base * (1.0f - coefficient)); }
};

void scaleSample (FloatBuffer& buffer, int numChannels, int index, float gain)
{
    for (int c = 0; c < numChannels; ++c)
        buffer.getWritePointer (c)[index] *= gain;
}

int shapedChannelCount (const FloatBuffer& buffer)
{
    return buffer.getNumChannels() == 2 ? 2 : 1;
}

void applyFadeIn (FloatBuffer& buffer, int length, float shape)
{
    if (shape == 0.5f)
    {
        // Linear: sample k gets k / length, so the first sample is silent and the last is just
        // under full.
        for (int k = 0; k < length; ++k)
            scaleSample (buffer, buffer.getNumChannels(), k, (float) k / (float) length);
        return;
    }

    const auto curve = FadeCurve::forShape (shape, length);
    const auto channels = shapedChannelCount (buffer);

    if (shape < 0.5f)
    {
        auto gain = 0.0f;

        for (int k = 0; k < length; ++k)
        {
            scaleSample (buffer, channels, k, gain);
            gain = curve.rise (gain);
        }
    }
    else
    {
        auto gain = 1.0f;

        // Walking back from the end with fall keeps the gain low for most of the fade and makes it
        // climb near the end: the slow start.
        for (int k = length - 1; k >= 0; --k)
        {
            gain = curve.fall (gain);
            scaleSample (buffer, channels, k, gain);
        }
    }
}

void applyFadeOut (FloatBuffer& buffer, int n, int length, float shape)
{
    const auto first = n - length;

    if (shape == 0.5f)
    {
        for (int j = 0; j < length; ++j)
            scaleSample (buffer, buffer.getNumChannels(), first + j, 1.0f - (float) j / (float) length);
        return;
    }

    const auto curve = FadeCurve::forShape (shape, length);
    const auto channels = shapedChannelCount (buffer);

    if (shape > 0.5f)
    {
        auto gain = 1.0f;

        for (int j = 0; j < length; ++j)
        {
            scaleSample (buffer, channels, first + j, gain);
            gain = curve.fall (gain);
        }
    }
    else
    {
        auto gain = 0.0f;

        // Walking back from the silent last sample with rise gives a curve that holds near full
        // gain and drops sharply at the end.
        for (int j = length - 1; j >= 0; --j)
        {
            scaleSample (buffer, channels, first + j, gain);
            gain = curve.rise (gain);
        }
    }
}
} // namespace

FloatBuffer cropWithFades (const FloatBuffer& source, float start, float end,
                           float fadeIn, float fadeInShape, float fadeOut, float fadeOutShape)
{
    const auto sourceLength = source.getNumSamples();
    auto first = (int) (start * (float) sourceLength);

    // A start at or past the end backs up two samples: start 1.0 on 1000 samples gives first 998.
    if (first >= sourceLength)
        first = sourceLength - 2;

    first = juce::jmax (0, first);
    const auto last = juce::jmin ((int) (end * (float) sourceLength), sourceLength);
    // Start 0.25 and end 0.75 on 1000 samples give first 250 and n 500. An end before the start
    // still gives one sample.
    const auto n = juce::jmax (1, last - first);

    FloatBuffer result (source.getNumChannels(), n);
    result.clear();
    const auto available = juce::jlimit (0, n, sourceLength - first);

    // A cleared source copies nothing, since the result is already zero.
    if (! source.hasBeenCleared())
        for (int c = 0; c < source.getNumChannels(); ++c)
            result.copyFrom (c, 0, source, c, first, available);

    if (fadeIn > 0.0f)
        applyFadeIn (result, juce::jmin (n, (int) (fadeIn * (float) n)), fadeInShape);

    if (fadeOut > 0.0f)
        applyFadeOut (result, n, juce::jlimit (0, n, n - (int) ((float) n - fadeOut * (float) n)), fadeOutShape);

    return result;
}
} // namespace torsel
