/*
 * Pixel and hit-testing tests for TorselTopBox, the notification badge and the loading overlay.
 * Each component is painted alone into a transparent snapshot, and boundsOf reduces the snapshot
 * to the bounding rectangle of the pixels passing a predicate, so shapes are checked by their
 * extents and by sampled pixels. One test stacks the widgets in a TestWindow over a button to see
 * which of them take clicks. The last test only writes PNG snapshots and checks that the writes
 * succeed.
 */
#include "support/WidgetTestSupport.h"

#include "framework/ui/LoadingOverlay.h"
#include "framework/ui/TorselTopBox.h"
#include "framework/ui/TorselTopNotificationAmount.h"

using namespace widgettest;

namespace
{
/** The component painted on its own into a transparent image of its size. */
juce::Image render (juce::Component& component)
{
    // Paints at scale 1, the default for createComponentSnapshot, so one image pixel is one
    // component pixel.
    return component.createComponentSnapshot (component.getLocalBounds());
}

/** The smallest rectangle holding every pixel that passes the test; empty when none does. */
template <typename PixelTest>
juce::Rectangle<int> boundsOf (const juce::Image& image, PixelTest test)
{
    // Each matching pixel is unioned in as a 1x1 cell; for example, matches at (3,1) and (5,4)
    // give x 3, y 1, 3 wide and 4 high.
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

// Any non-zero alpha counts, so faint antialiased edges widen the bounds too.
bool isPainted (juce::Colour c) { return c.getAlpha() > 0; }

//==============================================================================
class TopBoxTest : public testing::Test
{
protected:
    // The expected rows below fit this 29-pixel height: the outline ends at row 27 and the lower
    // edge shows one row further, at 28.
    TopBoxTest()
    {
        // Pure primaries, so that each shape shows in its own channel.
        box.fillColour = juce::Colour (0xffff0000);
        box.outlineColour = juce::Colour (0xff0000ff);
        box.lowerEdgeColour = juce::Colour (0xff00ff00);
        box.setSize (60, 29);
    }

    torsel::TorselTopBox box;
};
} // namespace

// Scans the middle column and, for each shape, records the first and last rows where that shape's
// own channel is non-zero.
TEST_F (TopBoxTest, FillsTwentySixRowsAndDrawsTheLowerEdgeOneRowBelowTheOutline)
{
    const auto image = render (box);
    const int column = box.getWidth() / 2;

    struct Case
    {
        const char* shape;
        // A pointer to a Colour getter, called as (pixel.*channel)(), so one loop serves all three
        // shapes.
        juce::uint8 (juce::Colour::*channel)() const noexcept;
        int firstRow, lastRow;
    };

    const Case cases[] = {
        { "fill", &juce::Colour::getRed, 1, 26 },
        { "outline", &juce::Colour::getBlue, 0, 27 },
        { "lower edge", &juce::Colour::getGreen, 0, 28 },
    };

    for (const auto& c : cases)
    {
        int first = -1, last = -1;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto pixel = image.getPixelAt (column, y);

            // A pixel counts for a shape only if it is painted and its shape's channel is
            // non-zero.
            if (pixel.getAlpha() > 0 && (pixel.*c.channel)() > 0)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        }

        EXPECT_EQ (first, c.firstRow) << c.shape;
        EXPECT_EQ (last, c.lastRow) << c.shape;
    }

    // Between rows 2 and 25 the column must be exactly the fill colour, with nothing mixed into
    // it.
    for (int y = 2; y <= 25; ++y)
        ASSERT_EQ (image.getPixelAt (column, y), box.fillColour) << "row " << y;
}

// A count of zero or below must leave every pixel transparent.
TEST (TopBarBadge, DrawsNothingForAZeroOrNegativeCount)
{
    torsel::TorselTopNotificationAmount badge;
    badge.setSize (11, 16);

    for (const int count : { 0, -1, -7 })
    {
        badge.count = count;
        EXPECT_TRUE (boundsOf (render (badge), isPainted).isEmpty()) << count;
    }
}

// At 11x16 the one-pixel margin leaves a painted area of exactly 9x14 at (1,1). The digit must lie
// within the inner 7x12, with its centre within 1 pixel of x 5.5 and 1.5 pixels of y 8.
TEST (TopBarBadge, FillsInsideAOnePixelMarginWithTheDigitCentred)
{
    torsel::TorselTopNotificationAmount badge;
    badge.setSize (11, 16);
    badge.count = 1;
    const auto image = render (badge);

    EXPECT_EQ (boundsOf (image, isPainted), juce::Rectangle<int> (1, 1, 9, 14));
    // A pixel on the left edge of the painted area must be the exact fill colour, not a blend.
    EXPECT_EQ (image.getPixelAt (1, 8), badge.fillColour);

    // The light digit against the red fill: its strokes have a strong green part.
    const auto digit = boundsOf (image, [] (juce::Colour c) { return c.getGreen() > 0xa0; });
    ASSERT_FALSE (digit.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (2, 2, 7, 12).contains (digit)) << digit.toString();
    EXPECT_NEAR (digit.toFloat().getCentreX(), 5.5f, 1.0f) << digit.toString();
    EXPECT_NEAR (digit.toFloat().getCentreY(), 8.0f, 1.5f) << digit.toString();
}

// At 1x1, 2x2 and 1x16 the margins leave nothing to paint; at 3x3 only the centre pixel (1,1)
// remains.
TEST (TopBarBadge, TinySizesDrawNoNegativeShapes)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> painted;
    };

    const Case cases[] = {
        { 1, 1, {} },
        { 2, 2, {} },
        { 3, 3, { 1, 1, 1, 1 } },
        { 1, 16, {} },
    };

    for (const auto& c : cases)
    {
        torsel::TorselTopNotificationAmount badge;
        badge.setSize (c.width, c.height);
        badge.count = 3;
        EXPECT_EQ (boundsOf (render (badge), isPainted), c.painted) << c.width << " x " << c.height;
    }
}

// The box and the badge overlap the button, yet both probe points must reach the button. The
// overlay, hidden at first, must take the click once it is shown.
TEST (TopBarDecorations, BoxAndBadgeLetClicksThroughWhileTheOverlayTakesThem)
{
    torsel::TorselLookAndFeel lookAndFeel;
    TestWindow window (lookAndFeel, 200, 100);
    torsel::LoadingOverlay overlay;
    juce::TextButton button;
    torsel::TorselTopBox box;
    torsel::TorselTopNotificationAmount badge;

    window.addAndMakeVisible (overlay);
    overlay.setVisible (false);
    overlay.setBounds (window.getLocalBounds());
    button.setBounds (10, 10, 80, 40);
    window.addAndMakeVisible (button);
    box.setBounds (5, 5, 90, 50);
    window.addAndMakeVisible (box);
    badge.setBounds (20, 12, 11, 16);
    badge.count = 2;
    window.addAndMakeVisible (badge);

    for (const auto point : { juce::Point<int> (25, 20), juce::Point<int> (60, 30) })
        EXPECT_EQ (window.getComponentAt (point), &button) << point.toString();

    // Added first, the overlay still lies above everything added later.
    overlay.setVisible (true);
    EXPECT_EQ (window.getComponentAt (juce::Point<int> (25, 20)), &overlay);
}

//==============================================================================
namespace
{
class LoadingOverlayTest : public testing::Test
{
protected:
    LoadingOverlayTest() { overlay.setSize (900, 445); }

    /** Anything drawn over the veil: text and frame. */
    static bool isInk (juce::Colour c)
    {
        // The veil is a light grey at 55% alpha. A pixel counts as ink when its alpha or red
        // differs from the veil's by more than 8, so small rounding differences still read as
        // veil.
        const auto veil = juce::Colour (0xffc9c9c9).withAlpha (0.55f);
        return std::abs (c.getAlpha() - veil.getAlpha()) > 8 || std::abs (c.getRed() - veil.getRed()) > 8;
    }

    /** The columns of the dots box that hold ink. */
    int inkColumnsOfDots()
    {
        // Covers x 500 to 889, y 197 to 246. The break makes each column count once, however many
        // ink pixels it holds.
        const auto image = render (overlay).getClippedImage ({ 500, 197, 390, 50 });
        int columns = 0;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (isInk (image.getPixelAt (x, y)))
                {
                    ++columns;
                    break;
                }

        return columns;
    }

    torsel::LoadingOverlay overlay;
};
} // namespace

// Three ticks set the dots to "...", so the dots box holds ink. Clipping 12 pixels in from each
// side leaves the frame out. All ink must come from the caption box (x 12 to 499) or the dots box
// (from x 500), which split fifty pixels right of the centre at 450. The caption must end at or
// after x 485 and the dots start at or before 510.
TEST_F (LoadingOverlayTest, CaptionEndsAndDotsBeginFiftyPixelsRightOfTheCentre)
{
    for (int i = 0; i < 3; ++i)
        overlay.timerCallback();

    const auto image = render (overlay);
    const auto textBand = image.getClippedImage ({ 12, 12, 876, 421 }); // inside the frame
    const auto ink = boundsOf (textBand, isInk).translated (12, 12);
    // The two text boxes, without the frame's sides.
    const auto caption = boundsOf (image.getClippedImage ({ 12, 197, 488, 50 }), isInk).translated (12, 197);
    const auto dots = boundsOf (image.getClippedImage ({ 500, 197, 388, 50 }), isInk).translated (500, 197);

    ASSERT_FALSE (caption.isEmpty());
    ASSERT_FALSE (dots.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (0, 197, 950, 50).contains (ink)) << ink.toString();
    EXPECT_EQ (ink, caption.getUnion (dots)) << "no text outside the two boxes";
    EXPECT_GE (caption.getRight(), 485) << caption.toString();
    EXPECT_LE (dots.getX(), 510) << dots.toString();
    EXPECT_LT (caption.getRight(), dots.getX());
}

// Single-pixel probes of dashes and gaps along each side of a frame 7 pixels in from the edges.
// The dash at (10,7) also covers (10,5) but not (10,3). Ink must be exactly 0xff3d3d3d, and every
// other pixel must carry the veil's alpha.
TEST_F (LoadingOverlayTest, VeilAndDashedFrameFromSevenToSevenFromTheEdges)
{
    const auto image = render (overlay);
    const auto veil = juce::Colour (0xffc9c9c9).withAlpha (0.55f);

    struct Case
    {
        int x, y;
        bool ink;
        const char* where;
    };

    const Case cases[] = {
        { 10, 7, true, "top line, first dash" },
        { 25, 7, false, "top line, first gap" },
        { 35, 7, true, "top line, second dash" },
        { 893, 10, true, "right line, first dash" },
        { 893, 25, false, "right line, first gap" },
        { 890, 438, true, "bottom line, first dash" },
        { 875, 438, false, "bottom line, first gap" },
        { 7, 435, true, "left line, first dash" },
        { 7, 420, false, "left line, first gap" },
        { 10, 5, true, "line five pixels thick" },
        { 10, 3, false, "above the frame" },
        { 897, 10, false, "right of the frame" },
        { 890, 442, false, "below the frame" },
        { 3, 435, false, "left of the frame" },
        { 450, 100, false, "the middle" },
    };

    for (const auto& c : cases)
    {
        const auto pixel = image.getPixelAt (c.x, c.y);
        EXPECT_EQ (isInk (pixel), c.ink) << c.where;

        if (c.ink)
            EXPECT_EQ (pixel, juce::Colour (0xff3d3d3d)) << c.where;
        else
            EXPECT_EQ (pixel.getAlpha(), veil.getAlpha()) << c.where;
    }
}

// Each timerCallback advances the string ".", "..", "...", "" and back to ".". Each longer string
// must cover more ink columns than the one before, and the empty string covers none.
TEST_F (LoadingOverlayTest, DotsCycleThroughThreeAndBackToNone)
{
    EXPECT_EQ (overlay.getDots(), "");
    EXPECT_EQ (inkColumnsOfDots(), 0);

    const juce::String expected[] = { ".", "..", "...", "", "." };
    int previousWidth = 0;

    for (const auto& dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), dots);

        const auto width = inkColumnsOfDots();

        if (dots.isEmpty())
            EXPECT_EQ (width, 0);
        else if (dots.length() > 1)
            EXPECT_GT (width, previousWidth) << dots;
        else
            EXPECT_GT (width, 0);

        previousWidth = width;
    }
}

// The boxes and the badge as the window colours them, then the overlay over them, written
// as PNGs in the test folder for a look.
TEST_F (LoadingOverlayTest, RendersToPngsForALook)
{
    torsel::TorselLookAndFeel lookAndFeel;
    TestWindow window (lookAndFeel, 900, 445);
    juce::ImageComponent background;
    background.setImage (loadImage (BinaryData::background_png, BinaryData::background_pngSize));
    background.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (background);

    torsel::TorselTopBox presetBox, rightBox;
    torsel::TorselTopNotificationAmount badge;

    // Both boxes get the same colours, with the lower edge at 70% alpha over the background image.
    for (auto* box : { &presetBox, &rightBox })
    {
        box->fillColour = juce::Colour (0xff232323);
        box->outlineColour = juce::Colour (0xff0a0a0b);
        box->lowerEdgeColour = juce::Colour (0xff333535).withAlpha (0.7f);
        window.addAndMakeVisible (*box);
    }

    presetBox.setBounds (299, 9, 322, 29);
    rightBox.setBounds (800, 9, 92, 29);
    badge.setBounds (817, 10, 11, 16);
    badge.count = 3;
    window.addAndMakeVisible (badge);

    // The 2.0 argument writes a double-resolution snapshot; only the success of the write is
    // checked, not its pixels.
    EXPECT_TRUE (writeSnapshotPng (window, "top-bar-decorations-x2.png", 2.0f));
    window.addAndMakeVisible (overlay);
    // Two ticks, so the overlay snapshots show "..".
    overlay.timerCallback();
    overlay.timerCallback();
    EXPECT_TRUE (writeSnapshotPng (window, "loading-overlay-x1.png"));
    EXPECT_TRUE (writeSnapshotPng (window, "loading-overlay-x2.png", 2.0f));
}
