#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
/** Writes an ARGB image as an 8-bit RGBA PNG. Unlike juce::PNGImageFormat it stores the
    rows unfiltered at the strongest compression, which suits flat art: the knob
    filmstrips come out about a third smaller. */
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace artwork
