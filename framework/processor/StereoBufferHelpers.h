#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Small stereo buffer operations on the first n samples of two-channel buffers
    (channel 0 only for the mono forms). None of them allocates except cropWithFades. */
namespace torsel
{
using FloatBuffer = juce::AudioBuffer<float>;

/** dest channel c += source channel c, c = 0, 1. */
void addStereo (FloatBuffer& dest, const FloatBuffer& source, int n) noexcept;
/** dest channel 0 := source channel 0. */
void copyMono (FloatBuffer& dest, const FloatBuffer& source, int n) noexcept;
/** dest channels 0 and 1 := source channels 0 and 1. */
void copyStereo (FloatBuffer& dest, const FloatBuffer& source, int n) noexcept;
/** Every sample of the first numChannels channels that is not finite becomes 0. */
void silenceNonFinite (FloatBuffer& buffer, int numChannels, int n) noexcept;
/** dest channel c := a channel c + b channel c, c = 0, 1. */
void sumStereo (FloatBuffer& dest, const FloatBuffer& a, const FloatBuffer& b, int n) noexcept;
/** dest channel c := dest × destGain + source × sourceGain, c = 0, 1. */
void mixStereo (FloatBuffer& dest, const FloatBuffer& source, int n, float destGain, float sourceGain) noexcept;
/** As mixStereo, on channel 0 only. */
void mixMono (FloatBuffer& dest, const FloatBuffer& source, int n, float destGain, float sourceGain) noexcept;

/** A new buffer holding the section [start, end) (fractions of the source's length) with
    shaped fades at both ends; a shape of 0.5 is linear, below it rises fast, above it slowly. */
FloatBuffer cropWithFades (const FloatBuffer& source, float start, float end,
                           float fadeIn, float fadeInShape, float fadeOut, float fadeOutShape);
} // namespace torsel
