/*
 * Checks the embedded knob filmstrips and renders the art for a visual check. Each strip is
 * decoded and cut into square frames stacked top to bottom: every frame must be fully transparent
 * near its corners and differ from the frame before it. The second test lays out every embedded
 * PNG, the SVG icons, the knobs and the background on one sheet, applying SharedData::tintImage at
 * a fixed set of brightness and contrast pairs. It writes the sheet to contact-sheet.png in the
 * working directory.
 */
#include "BinaryData.h"
#include "framework/images/SharedData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// Each frame is this many pixels square, so frame n starts at row n * frameSize of its strip.
constexpr int frameSize = 126;

struct Strip
{
    const char* name;
    const char* data;
    int size;
    // Number of frames stacked in the strip; its decoded height must be frameSize times this, e.g.
    // 126 * 129 = 16254.
    int frames;
};

// The seven coloured knobs have 129 frames each; knob_3 has only three.
const Strip strips[] = {
    { "knob_black", BinaryData::knob_black_png, BinaryData::knob_black_pngSize, 129 },
    { "knob_blue", BinaryData::knob_blue_png, BinaryData::knob_blue_pngSize, 129 },
    { "knob_green", BinaryData::knob_green_png, BinaryData::knob_green_pngSize, 129 },
    { "knob_orange", BinaryData::knob_orange_png, BinaryData::knob_orange_pngSize, 129 },
    { "knob_purple", BinaryData::knob_purple_png, BinaryData::knob_purple_pngSize, 129 },
    { "knob_red", BinaryData::knob_red_png, BinaryData::knob_red_pngSize, 129 },
    { "knob_yellow", BinaryData::knob_yellow_png, BinaryData::knob_yellow_pngSize, 129 },
    { "knob_3", BinaryData::knob_3_png, BinaryData::knob_3_pngSize, 3 },
};

// Returns an invalid image if the bytes do not decode, which the height check then catches.
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image frameOf (const juce::Image& strip, int frame)
{
    // Cuts out one frame, e.g. frame 2 is the square from row 252 to row 377.
    return strip.getClippedImage ({ 0, frame * frameSize, frameSize, frameSize });
}

// Stops at the first differing pixel, so identical frames cost a full scan and different ones
// usually stop early.
bool sameFrame (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (Artwork, KnobFramesAreTransparentOutsideTheKnobAndAllDiffer)
{
    const juce::Point<float> centre (frameSize * 0.5f, frameSize * 0.5f);

    for (const auto& s : strips)
    {
        const auto strip = decode (s.data, s.size);
        ASSERT_EQ (strip.getHeight(), frameSize * s.frames) << s.name;

        for (int frame = 0; frame < s.frames; ++frame)
        {
            const auto image = frameOf (strip, frame);

            // Pixels whose centre lies more than 60 from the frame centre (63, 63) must have zero
            // alpha; e.g. pixel (63, 2), centred at (63.5, 2.5), is 60.5 away and is checked,
            // while (63, 3) is 59.5 away and is not.
            for (int y = 0; y < frameSize; ++y)
                for (int x = 0; x < frameSize; ++x)
                    if (centre.getDistanceFrom ({ x + 0.5f, y + 0.5f }) > 60.0f)
                        ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << s.name << " frame " << frame << " at " << x << "," << y;

            // Consecutive frames must not be identical, so each step of the knob shows a visible
            // change.
            if (frame > 0)
                EXPECT_FALSE (sameFrame (image, frameOf (strip, frame - 1))) << s.name << " frames " << frame - 1 << " and " << frame;
        }
    }
}

// Draws every embedded image, the icons, and the knobs at frames 0, 64 and 128 untinted and
// at the tint extremes, into contact-sheet.png in the test folder, for a look at the art.
TEST (Artwork, RendersAContactSheet)
{
    constexpr int width = 2100;
    juce::Image sheet (juce::Image::RGB, width, 2000, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff6e7075));

    int x = 10, y = 10, rowHeight = 0;
    // Lays images left to right and wraps to a new row, below the tallest image so far, when the
    // next one would pass the right margin.
    auto place = [&] (const juce::Image& image, int w, int h, int gap = 10)
    {
        if (x + w > width - 10)
        {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }

        g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
        x += w + gap;
        rowHeight = juce::jmax (rowHeight, h);
    };
    // Setting x to the full width forces the next place call to wrap, since any width then passes
    // the margin.
    auto newRow = [&] { x = width; };

    // Every PNG but the filmstrips, at its own pixel size.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        // Skips non-PNG resources and the knob filmstrips, which are drawn tinted further down.
        if (! name.endsWith ("_png") || name.startsWith ("knob_"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        const auto image = decode (data, size);
        // Images wider than 600 pixels are halved, e.g. the 1800 by 890 background becomes 900 by
        // 445.
        const auto scale = image.getWidth() > 600 ? 0.5f : 1.0f;
        place (image, juce::roundToInt ((float) image.getWidth() * scale), juce::roundToInt ((float) image.getHeight() * scale));
    }

    // The icons, light on dark as the editor shows them.
    newRow();
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (! juce::String (BinaryData::namedResourceList[i]).endsWith ("_svg"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        ASSERT_NE (drawable, nullptr);
        // The icons are black-only (checked in BinaryDataTest), so this one replacement recolours
        // the whole icon.
        drawable->replaceColour (juce::Colours::black, juce::Colour (0xffc1c1c1));

        juce::Image icon (juce::Image::ARGB, 64, 64, true);
        juce::Graphics ig (icon);
        ig.fillAll (juce::Colour (0xff202020));
        drawable->drawWithin (ig, icon.getBounds().reduced (8).toFloat(), juce::RectanglePlacement::centred, 1.0f);
        place (icon, 64, 64);
    }

    // Each knob at frames 0, 64, 128 (the selector at its three) in every tint, as shown (half size).
    const std::pair<float, float> tints[] = { { 0.0f, 0.0f }, { 0.5f, 0.0f }, { -0.5f, 0.0f }, { 0.0f, 0.5f }, { 0.0f, -0.5f },
                                              { 0.5f, 0.5f }, { -0.5f, -0.5f }, { 0.5f, -0.5f }, { -0.5f, 0.5f } };
    // The part of the module panel under its first knob, as the backdrop of each knob tile.
    const auto panel = decode (BinaryData::plain_strip_png, BinaryData::plain_strip_pngSize).getClippedImage ({ 49, 41, 140, 140 });

    for (const auto& s : strips)
    {
        newRow();
        const auto strip = decode (s.data, s.size);

        for (const auto& [brightness, contrast] : tints)
        {
            const auto tinted = SharedData::tintImage (strip, brightness, contrast);

            // For a 129-frame knob this picks frames 0, 64 and 128; for knob_3 it picks 0, 1 and
            // 2.
            for (int frame : { 0, s.frames / 2, s.frames - 1 })
            {
                auto tile = SharedData::tintImage (panel, brightness, contrast);
                // The 126-pixel frame drawn at 7, 7 sits centred in the 140-pixel panel crop, with
                // 7 pixels on each side; the tile is then placed at half size.
                juce::Graphics (tile).drawImageAt (frameOf (tinted, frame), 7, 7);
                place (tile, 70, 70, 2);
            }

            // Leaves a wider gap between tint groups than the 2 pixels between a group's tiles.
            x += 8;
        }
    }

    // The window background in every tint.
    newRow();
    const auto background = decode (BinaryData::background_png, BinaryData::background_pngSize);
    for (const auto& [brightness, contrast] : tints)
        place (SharedData::tintImage (background, brightness, contrast), 225, 111);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("contact-sheet.png");
    // Deleting first means the stream writes a new file rather than writing into an older one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    // Crops the sheet to the last row plus a 10-pixel margin before encoding it.
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet.getClippedImage ({ 0, 0, width, y + rowHeight + 10 }), out));
}
