#pragma once

#include "ImageTint.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace torsel
{
/** Decodes an embedded image, pixel for pixel as juce::ImageFileFormat::loadFrom does, with
    the tint applied (a tint that changes nothing leaves the pixels as decoded). Data that
    cannot be decoded, a PNG cut short among it, gives a null image.

    Our own art (8-bit RGBA PNG, not interlaced) is read by libpng straight into the image's
    rows, premultiplied and tinted while each row is still in the cache; other formats go
    through JUCE's decoders. The data must be the plug-in's own: its checksums are not
    verified. */
juce::Image decodeEmbeddedImage (const void* data, std::size_t size, const ImageTint& tint = {});
} // namespace torsel
