#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace torsel
{
/** The GUI's brightness (-0.5..0.5 moves colours by up to 64) and contrast (-0.5..0.5 scales
    them around 128), applied to the red, green and blue of a pixel; alpha is kept.

    Each component's new value depends on that component alone, so the whole formula is a
    table of 256 entries, worked out once. */
class ImageTint
{
public:
    /** The tint that changes nothing. */
    ImageTint() = default;

    ImageTint (float brightness, float contrast);

    /** True when brightness and contrast are both 0 (a NaN counts as not 0). */
    bool isIdentity() const noexcept { return identity; }

    /** Tints a premultiplied pixel as reading its colour, changing it and writing it back
        through juce::Image::BitmapData does. */
    void apply (juce::PixelARGB& pixel) const noexcept
    {
        auto colour = pixel.getUnpremultiplied();
        colour.setARGB (colour.getAlpha(), table[colour.getRed()], table[colour.getGreen()], table[colour.getBlue()]);
        colour.premultiply();
        pixel = colour;
    }

    /** Tints a row of premultiplied pixels in place. */
    void apply (juce::PixelARGB* pixels, int count) const noexcept
    {
        if (! identity)
            for (int i = 0; i < count; ++i)
                apply (pixels[i]);
    }

    /** Tints every pixel of an image in place; an image without alpha keeps none. */
    void applyTo (juce::Image& image) const;

private:
    bool identity = true;
    std::array<juce::uint8, 256> table {};
};
} // namespace torsel
