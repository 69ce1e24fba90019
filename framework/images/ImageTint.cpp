/*
 * Builds a 256-entry lookup table from brightness and contrast, then applies it to whole images.
 * The constructor runs the contrast formula once per component value. applyTo walks the rows:
 * premultiplied ARGB pixels go through apply, which unpremultiplies, looks up each colour and
 * premultiplies again, while RGB pixels are looked up directly.
 */
#include "ImageTint.h"

namespace torsel
{
namespace
{
/** One colour component after the tint: truncated, and 0 for a NaN. */
juce::uint8 tintComponent (int component, float factor, float offset) noexcept
{
    const auto v = ((float) component - 128.0f) * factor + 128.0f + offset;

    // Written as a negated comparison so that a NaN, like any value at or below 0, gives 0.
    if (! (v > 0.0f))
        return 0;

    return v > 255.0f ? (juce::uint8) 255 : (juce::uint8) (int) v;
}

template <typename Pixel, typename Change>
void forEachPixel (const juce::Image::BitmapData& pixels, Change&& change)
{
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* line = reinterpret_cast<Pixel*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x)
            change (line[x]);
    }
}
} // namespace

ImageTint::ImageTint (float brightness, float contrast)
    : identity (! (brightness != 0.0f || contrast != 0.0f))
{
    const auto offset = brightness * 128.0f;
    const auto k = contrast * 100.0f;
    // Example: contrast 0.5 gives k = 50 and factor (305 * 259) / (209 * 255) ≈ 1.482, so
    // component 200 at brightness 0 becomes (72 * 1.482) + 128 ≈ 234.7, which is truncated to 234.
    const auto factor = ((k + 255.0f) * 259.0f) / ((259.0f - k) * 255.0f);

    for (int component = 0; component < 256; ++component)
        table[(size_t) component] = tintComponent (component, factor, offset);
}

void ImageTint::applyTo (juce::Image& image) const
{
    if (identity || ! image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // A single-channel image holds alpha only, which the tint keeps.
    if (pixels.pixelFormat == juce::Image::ARGB)
        forEachPixel<juce::PixelARGB> (pixels, [this] (juce::PixelARGB& pixel) { apply (pixel); });
    else if (pixels.pixelFormat == juce::Image::RGB)
        forEachPixel<juce::PixelRGB> (pixels, [this] (auto& pixel)
        {
            // RGB pixels carry no alpha, so they are looked up without unpremultiplying.
            pixel.setARGB (0xff, table[pixel.getRed()], table[pixel.getGreen()], table[pixel.getBlue()]);
        });
}
} // namespace torsel
