/*
 * Checks the generated BinaryData table against a hand-written list of every resource: the order
 * of identifiers and file names, lookup by name, sizes, and the zero byte after each entry's data.
 * PNG entries must decode to their listed size with alpha, SVG entries must parse with the listed
 * viewBox and draw in black only, and the two fonts must be the Open Sans faces. A separate hash
 * written here reproduces the lookup hash, and the tests show that names with an equal hash find
 * the same data through getNamedResource but no file name. Null, empty, wrongly cased and unknown
 * names must find nothing and report a size of 0.
 */
#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
enum class Kind { font, png, svg };

// One expected resource: its identifier, data and size as BinaryData gives them, plus its original
// file name, kind and expected dimensions (zero for fonts).
struct Entry
{
    const char* identifier;
    const char* data;
    int size;
    const char* fileName;
    Kind kind;
    int width;  // pixels of a PNG, view-box width of an SVG
    int height;
};

// The identifier, its data and its size.
#define RESOURCE(id) #id, BinaryData::id, BinaryData::id##Size

// The table in its fixed order; naming BinaryData::X here also checks that every identifier exists.
const Entry entries[] = {
    { RESOURCE (OpenSansBold_ttf), "OpenSans-Bold.ttf", Kind::font, 0, 0 },
    { RESOURCE (OpenSansRegular_ttf), "OpenSans-Regular.ttf", Kind::font, 0, 0 },
    { RESOURCE (lock_png), "lock.png", Kind::png, 64, 64 },
    { RESOURCE (unlock_png), "unlock.png", Kind::png, 64, 64 },
    { RESOURCE (ombriquelogo_svg), "ombrique-logo.svg", Kind::svg, 1500, 1500 },
    { RESOURCE (chevronleft_svg), "chevron-left.svg", Kind::svg, 320, 512 },
    { RESOURCE (chevronright_svg), "chevron-right.svg", Kind::svg, 320, 512 },
    { RESOURCE (corner_svg), "corner.svg", Kind::svg, 512, 512 },
    { RESOURCE (discord_svg), "discord.svg", Kind::svg, 640, 512 },
    { RESOURCE (download_svg), "download.svg", Kind::svg, 512, 512 },
    { RESOURCE (facebook_svg), "facebook.svg", Kind::svg, 512, 512 },
    { RESOURCE (instagram_svg), "instagram.svg", Kind::svg, 448, 512 },
    { RESOURCE (locksolid_svg), "lock-solid.svg", Kind::svg, 448, 512 },
    { RESOURCE (mehblank_svg), "meh-blank.svg", Kind::svg, 496, 512 },
    { RESOURCE (newspaper_svg), "newspaper.svg", Kind::svg, 576, 512 },
    { RESOURCE (settings_svg), "settings.svg", Kind::svg, 640, 512 },
    { RESOURCE (twitter_svg), "twitter.svg", Kind::svg, 512, 512 },
    { RESOURCE (unlocksolid_svg), "unlock-solid.svg", Kind::svg, 448, 512 },
    { RESOURCE (youtube_svg), "youtube.svg", Kind::svg, 576, 512 },
    { RESOURCE (bell_off_2x_png), "bell_off_2x.png", Kind::png, 40, 40 },
    { RESOURCE (bell_on_2x_png), "bell_on_2x.png", Kind::png, 40, 40 },
    { RESOURCE (bypass_off_2x_png), "bypass_off_2x.png", Kind::png, 40, 40 },
    { RESOURCE (bypass_on_2x_png), "bypass_on_2x.png", Kind::png, 40, 40 },
    { RESOURCE (delete_off_2x_png), "delete_off_2x.png", Kind::png, 62, 50 },
    { RESOURCE (delete_on_2x_png), "delete_on_2x.png", Kind::png, 62, 50 },
    { RESOURCE (more_off_2x_png), "more_off_2x.png", Kind::png, 40, 40 },
    { RESOURCE (more_on_2x_png), "more_on_2x.png", Kind::png, 40, 40 },
    { RESOURCE (next_off_2x_png), "next_off_2x.png", Kind::png, 42, 24 },
    { RESOURCE (next_on_2x_png), "next_on_2x.png", Kind::png, 42, 24 },
    { RESOURCE (panel_off_2x_png), "panel_off_2x.png", Kind::png, 50, 44 },
    { RESOURCE (panel_on_2x_png), "panel_on_2x.png", Kind::png, 50, 44 },
    { RESOURCE (prev_off_2x_png), "prev_off_2x.png", Kind::png, 42, 24 },
    { RESOURCE (prev_on_2x_png), "prev_on_2x.png", Kind::png, 42, 24 },
    { RESOURCE (random_off_2x_png), "random_off_2x.png", Kind::png, 62, 50 },
    { RESOURCE (random_on_2x_png), "random_on_2x.png", Kind::png, 62, 50 },
    { RESOURCE (save_off_2x_png), "save_off_2x.png", Kind::png, 62, 50 },
    { RESOURCE (save_on_2x_png), "save_on_2x.png", Kind::png, 62, 50 },
    { RESOURCE (background_png), "background.png", Kind::png, 1800, 890 },
    { RESOURCE (knob_3_png), "knob_3.png", Kind::png, 126, 378 },
    { RESOURCE (knob_black_png), "knob_black.png", Kind::png, 126, 16254 },
    { RESOURCE (knob_blue_png), "knob_blue.png", Kind::png, 126, 16254 },
    { RESOURCE (knob_green_png), "knob_green.png", Kind::png, 126, 16254 },
    { RESOURCE (knob_orange_png), "knob_orange.png", Kind::png, 126, 16254 },
    { RESOURCE (knob_purple_png), "knob_purple.png", Kind::png, 126, 16254 },
    { RESOURCE (knob_red_png), "knob_red.png", Kind::png, 126, 16254 },
    { RESOURCE (knob_yellow_png), "knob_yellow.png", Kind::png, 126, 16254 },
    { RESOURCE (plain_strip_png), "plain_strip.png", Kind::png, 240, 796 },
    { RESOURCE (switch_off_png), "switch_off.png", Kind::png, 65, 33 },
    { RESOURCE (switch_on_png), "switch_on.png", Kind::png, 65, 33 },
};

/** The lookup's hash, written out independently: h = h * 31 + c over signed bytes. */
juce::uint32 referenceHash (const char* name)
{
    // Uses unsigned arithmetic so that overflow wraps modulo 2^32 instead of being undefined.
    juce::uint32 h = 0;

    // Each character goes through signed char to int32 before becoming unsigned, so a byte such as
    // 0xd3 adds 2^32 - 45, which is the same as subtracting 45.
    for (auto* c = name; *c != 0; ++c)
        h = h * 31u + (juce::uint32) (juce::int32) (signed char) *c;

    return h;
}

// Renders the drawable into a transparent 64 by 64 image and requires every covered pixel to have
// zero red, green and blue.
void expectSingleBlackColour (juce::Drawable& drawable, const char* identifier)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g (image);
        drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    int covered = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() > 0)
            {
                ++covered;
                // OR-ing the three channels is zero only when all three are zero.
                ASSERT_EQ (pixel.getRed() | pixel.getGreen() | pixel.getBlue(), 0) << identifier << " has colour at " << x << "," << y;
            }
        }

    // Needs more than 204 covered pixels (4096 / 20 in integer division), so a drawable that
    // renders as empty or nearly empty fails.
    EXPECT_GT (covered, 64 * 64 / 20) << identifier << " draws almost nothing";
}
} // namespace

TEST (BinaryData, ListsEveryEntryInTableOrder)
{
    // Both counts are checked first so the index loop below cannot run past the end of either
    // list.
    ASSERT_EQ (BinaryData::namedResourceListSize, 49);
    ASSERT_EQ ((int) std::size (entries), 49);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], entries[i].identifier) << "entry " << i;
        EXPECT_STREQ (BinaryData::originalFilenames[i], entries[i].fileName) << "entry " << i;
    }
}

TEST (BinaryData, EveryEntryIsFoundByNameAndEndsWithAZeroByte)
{
    for (const auto& entry : entries)
    {
        // Starts at -1 so the test can tell whether the lookup wrote the size at all.
        int size = -1;
        // Compares pointers, so the lookup must return the entry's own data and not a copy.
        EXPECT_EQ (BinaryData::getNamedResource (entry.identifier, size), entry.data) << entry.identifier;
        EXPECT_EQ (size, entry.size) << entry.identifier;
        EXPECT_GT (entry.size, 0) << entry.identifier;
        // Reads one byte past the data; the SVG test below relies on this terminator to read the
        // data as a C string.
        EXPECT_EQ (entry.data[entry.size], 0) << entry.identifier;
    }
}

TEST (BinaryData, PngEntriesDecodeToTheirPixelSize)
{
    for (const auto& entry : entries)
    {
        if (entry.kind != Kind::png)
            continue;

        const auto image = juce::ImageFileFormat::loadFrom (entry.data, (size_t) entry.size);
        ASSERT_TRUE (image.isValid()) << entry.identifier;
        EXPECT_EQ (image.getWidth(), entry.width) << entry.identifier;
        EXPECT_EQ (image.getHeight(), entry.height) << entry.identifier;
        // Every PNG in the table, including the knob strips, must carry an alpha channel.
        EXPECT_TRUE (image.hasAlphaChannel()) << entry.identifier;
    }
}

TEST (BinaryData, SvgEntriesParseWithTheirViewBoxAndDrawInBlackOnly)
{
    for (const auto& entry : entries)
    {
        if (entry.kind != Kind::svg)
            continue;

        // Zero-terminated, so the bytes read as text.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (entry.data));
        ASSERT_NE (xml, nullptr) << entry.identifier;
        EXPECT_TRUE (xml->hasTagName ("svg")) << entry.identifier;

        // Splits on spaces or commas, so "0 0 320 512" and "0,0,320,512" both give four tokens,
        // the last two being width and height.
        const auto viewBox = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ,", "");
        ASSERT_EQ (viewBox.size(), 4) << entry.identifier;
        EXPECT_EQ (viewBox[2].getIntValue(), entry.width) << entry.identifier;
        EXPECT_EQ (viewBox[3].getIntValue(), entry.height) << entry.identifier;

        const auto drawable = juce::Drawable::createFromImageData (entry.data, (size_t) entry.size);
        ASSERT_NE (drawable, nullptr) << entry.identifier;
        expectSingleBlackColour (*drawable, entry.identifier);
    }
}

TEST (BinaryData, FontEntriesAreTheOpenSansFaces)
{
    // Loads each face from its embedded bytes, not from the system font list.
    const auto bold = juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize);
    const auto regular = juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansRegular_ttf, (size_t) BinaryData::OpenSansRegular_ttfSize);
    ASSERT_NE (bold, nullptr);
    ASSERT_NE (regular, nullptr);
    EXPECT_EQ (bold->getName(), "Open Sans");
    EXPECT_EQ (bold->getStyle(), "Bold");
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (regular->getStyle(), "Regular");
}

TEST (BinaryData, LookupHashesTheNameWithSignedBytes)
{
    EXPECT_EQ (referenceHash ("lock_png"), 1909659925u);
    EXPECT_EQ (referenceHash ("knob_3_png"), 3220640020u);

    // Raising one byte by 1 and lowering the next by 31 keeps the hash: such a name finds the
    // entry, because only hashes are compared. "p\xd3" needs the byte 0xd3 counted as -45.
    const struct { const char* name; const char* collidesWith; } collisions[] = {
        { "mPck_png", "lock_png" },
        { "p\xd3ob_3_png", "knob_3_png" },
    };

    for (const auto& c : collisions)
    {
        ASSERT_EQ (referenceHash (c.name), referenceHash (c.collidesWith));
        int size = 0, expectedSize = 0;
        const auto* expected = BinaryData::getNamedResource (c.collidesWith, expectedSize);
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), expected) << c.name;
        EXPECT_EQ (size, expectedSize) << c.name;
        // The original-filename lookup returns nothing for these names, so it does not match on
        // the hash alone.
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (c.name), nullptr) << c.name;
    }
}

TEST (BinaryData, NullEmptyAndUnknownNamesFindNothing)
{
    // "Lock_png" differs only in case and "lock.png" is a file name, not an identifier; neither
    // may match.
    for (const char* name : { (const char*) nullptr, "", "Lock_png", "lock.png", "nothing_here" })
    {
        // Starts at a nonzero value so the test sees the lookup reset it to 0 on a miss.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "null");
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }

    // A known identifier still gives its file name, so the nulls above are not the lookup failing
    // for every name.
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("knob_3_png"), "knob_3.png");
}
