#pragma once

#include "ImageTint.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <memory>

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

/** The same decode in two steps, so that the image can be handed out before its pixels are
    there. The constructor gives our art an image of its final size (cleared), and decodes
    anything else at once; decodePixels() fills our art's pixels, on any thread. Nothing may
    draw the image or read its pixels before decodePixels() has returned. */
class EmbeddedImage
{
public:
    EmbeddedImage (const void* data, std::size_t size, const ImageTint& tint = {});
    ~EmbeddedImage();

    /** The image; null when the data is no image (or, after decodePixels(), a bad one). */
    const juce::Image& getImage() const noexcept { return image; }

    /** Decodes the pixels once; false when the data turned out not to be a whole image. */
    bool decodePixels();

private:
    struct PixelSource;
    std::unique_ptr<PixelSource> pixelSource;
    juce::Image image;
    const ImageTint tint;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedImage)
};
} // namespace torsel
