#include "BinaryData.h"
#include "framework/images/ImageDecoder.h"
#include "framework/images/SharedData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** Same format, size and stored bytes: premultiplied pixels compared as they are kept. */
testing::AssertionResult sameStoredPixels (const juce::Image& actual, const juce::Image& expected)
{
    if (actual.isValid() != expected.isValid())
        return testing::AssertionFailure() << "one image is null";

    if (! actual.isValid())
        return testing::AssertionSuccess();

    if (actual.getFormat() != expected.getFormat() || actual.getBounds() != expected.getBounds())
        return testing::AssertionFailure() << "format or size differs";

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.height; ++y)
        if (std::memcmp (a.getLinePointer (y), e.getLinePointer (y), (size_t) (a.width * a.pixelStride)) != 0)
            return testing::AssertionFailure() << "row " << y << " differs";

    return testing::AssertionSuccess();
}

juce::Image decodeWithJuce (const juce::MemoryBlock& data)
{
    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

juce::Image decodeEmbedded (const juce::MemoryBlock& data, const torsel::ImageTint& tint = {})
{
    return torsel::decodeEmbeddedImage (data.getData(), data.getSize(), tint);
}

juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** 7 x 256 pixels: every alpha value, each with colours that premultiply to different
    roundings; the odd width leaves pixels over after the groups of four. */
juce::Image everyAlpha()
{
    juce::Image image (juce::Image::ARGB, 7, 256, true);

    for (int alpha = 0; alpha < 256; ++alpha)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, alpha, juce::Colour ((juce::uint8) (37 * x + alpha), (juce::uint8) (255 - 29 * x), (juce::uint8) (x * alpha), (juce::uint8) alpha));

    return image;
}

juce::MemoryBlock resource (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return { data, (size_t) size };
}
} // namespace

TEST (EmbeddedImageDecoder, GivesExactlyWhatJucesDecoderGivesForEveryEmbeddedPng)
{
    int images = 0;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        if (! name.endsWith ("_png"))
            continue;

        const auto data = resource (name.toRawUTF8());
        const auto decoded = decodeEmbedded (data);
        ASSERT_TRUE (decoded.isValid()) << name;
        EXPECT_TRUE (sameStoredPixels (decoded, decodeWithJuce (data))) << name;
        ++images;
    }

    EXPECT_EQ (images, 32);
}

TEST (EmbeddedImageDecoder, OtherImagesGiveWhatJucesDecodersGive)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const auto opaque = everyAlpha().convertedToFormat (juce::Image::RGB);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "every alpha value, filtered rows", encode (png, everyAlpha()) },
        { "RGB without alpha", encode (png, opaque) },
        { "JPEG", encode (jpeg, opaque) },
    };

    for (const auto& [name, data] : cases)
    {
        const auto decoded = decodeEmbedded (data);
        EXPECT_TRUE (decoded.isValid()) << name;
        EXPECT_TRUE (sameStoredPixels (decoded, decodeWithJuce (data))) << name;
    }
}

TEST (EmbeddedImageDecoder, DataThatIsNoWholeImageGivesANullImage)
{
    const auto png = resource ("knob_3_png");

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "cut in the pixel data", juce::MemoryBlock (png.getData(), png.getSize() / 2) },
        { "cut in the header", juce::MemoryBlock (png.getData(), 20) },
        { "PNG signature only", juce::MemoryBlock (png.getData(), 8) },
        { "not an image", juce::MemoryBlock ("not an image at all", 19) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [name, data] : cases)
        EXPECT_FALSE (decodeEmbedded (data).isValid()) << name;
}

TEST (EmbeddedImageDecoder, TintsAsTintingTheDecodedImageDoes)
{
    juce::PNGImageFormat png;
    const auto knob = resource ("knob_3_png");
    const auto filtered = encode (png, everyAlpha());
    const auto opaque = encode (png, everyAlpha().convertedToFormat (juce::Image::RGB));

    for (const auto [brightness, contrast] : { std::pair { 0.5f, 0.0f }, std::pair { -0.5f, 0.5f }, std::pair { 0.13f, -0.37f } })
        for (const auto* data : { &knob, &filtered, &opaque })
            EXPECT_TRUE (sameStoredPixels (decodeEmbedded (*data, { brightness, contrast }),
                                           SharedData::tintImage (decodeWithJuce (*data), brightness, contrast)))
                << brightness << ", " << contrast;
}
