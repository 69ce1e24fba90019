/*
 * Lays a NotificationWindow over a desktop window the size of the plug-in window, then checks it
 * through real peer mouse events and pixel snapshots. Each test fills the overlay with entries and
 * shows it, waiting until the fade-in reaches full opacity. It then measures panel bounds,
 * dimming, separators, icons and hover colour, or clicks through the peer and counts closing
 * clicks and recorded link openings. The fixture declares its look-and-feel before the window, so
 * the look-and-feel is destroyed only after the window has dropped it. SetUp moves the pointer to
 * a corner first, so no row starts hovered.
 */
#include "BinaryData.h"
#include "framework/notifications/NotificationWindow.h"
#include "framework/ui/TorselLookAndFeel.h"
#include "support/MessagePump.h"
#include "support/RecordingOpener.h"

#include <gtest/gtest.h>

using torsel::NotificationList;
using Entry = torsel::NotificationList::NotificationEntry;

namespace
{
/** The plug-in window's size and background, with the notification window over it as the
    plug-in window places it. */
class PluginWindowStandIn : public juce::Component
{
public:
    // Builds a real desktop window so the tests can send mouse events through its peer and
    // snapshot what it paints. The overlay is added hidden and sized to the whole window, and
    // covers the background only once show is called.
    explicit PluginWindowStandIn (juce::LookAndFeel& lookAndFeel)
    {
        setLookAndFeel (&lookAndFeel);
        setOpaque (true);
        setBounds (40, 40, 900, 445);
        addChildComponent (overlay);
        overlay.setBounds (getLocalBounds());
        overlay.setAnchor (824, 16);
        // Style flags of 0 give a bare desktop window with no title bar, whose peer the click
        // helpers below then rely on.
        addToDesktop (0);
        setVisible (true);
    }

    ~PluginWindowStandIn() override
    {
        removeFromDesktop();
        setLookAndFeel (nullptr);
    }

    // drawImage into a float rectangle stretches the embedded image over the whole 900 × 445
    // window, whatever the image's own size.
    void paint (juce::Graphics& g) override { g.drawImage (background, getLocalBounds().toFloat()); }

    torsel::NotificationWindow overlay { 300 };

private:
    juce::Image background = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
};

class NotificationWindowTest : public testing::Test
{
protected:
    void addRows (int count, const juce::String& link = "#")
    {
        for (int i = 0; i < count; ++i)
            window.overlay.addEntry ("Title " + juce::String (i), "Message", link, NotificationList::blankType);
    }

    /** Shows the overlay and waits for its fade-in to end. */
    void show (int clicksToClose = 1)
    {
        window.overlay.show (clicksToClose);
        // Polls the message loop for up to 2000 ms and waits for full opacity, because snapshots
        // taken mid-fade would hold a partly drawn panel.
        ASSERT_TRUE (testsupport::pumpUntil ([this] { return window.overlay.isVisible() && window.overlay.getAlpha() == 1.0f; }, 2000));
    }

    /** A press and release of the left button at a point of the plug-in window, delivered
        through its peer, so that it reaches whatever component lies there. */
    void click (juce::Point<float> position)
    {
        auto* peer = window.getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 1);
        moveMouseAway();
    }

    /** The mouse leaves for a corner, so that no row stays hovered by an earlier click. */
    void moveMouseAway()
    {
        // (2, 440) lies near the bottom-left corner of the 900 × 445 window, well left of the
        // panel, which starts at x 524.
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 2.0f, 440.0f }, juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis() + 2);
        testsupport::pumpMessages (5);
    }

    void SetUp() override { moveMouseAway(); }

    bool closesWithin (int milliseconds)
    {
        return testsupport::pumpUntil ([this] { return ! window.overlay.isVisible(); }, milliseconds);
    }

    juce::Image snapshot (float scale = 1.0f)
    {
        return window.createComponentSnapshot (window.getLocalBounds(), true, scale);
    }

    /** The mean of the red, green and blue levels (0 to 255) over an area. */
    static double meanLevel (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                sum += pixel.getRed() + pixel.getGreen() + pixel.getBlue();
            }

        // Dividing by three times the pixel count gives 255 for a white area and 0 for a black
        // one; a 500 × 300 area sums 150000 pixels.
        return sum / (3.0 * area.getWidth() * area.getHeight());
    }

    // The panel/background split the edge scans below rely on: a pixel counts as panel only when
    // both red and green exceed 170.
    static bool isPanel (juce::Colour colour) { return colour.getRed() > 170 && colour.getGreen() > 170; }

    // Dereferences without a check, so index must be below the number of entries added.
    Entry& entry (int index) { return *window.overlay.getList().getEntry (index); }

    // Declared before window, so it is built first and destroyed last, and the window's
    // look-and-feel pointer never outlives it.
    torsel::TorselLookAndFeel lookAndFeel;
    PluginWindowStandIn window { lookAndFeel };
};
} // namespace

TEST_F (NotificationWindowTest, SizesItsPanelForItsRows)
{
    struct Case
    {
        int rows, panelHeight, drawnWidth;
        bool scrollBar;
    };

    // Rows 0 and 1 both give a 66-pixel panel, so an empty list keeps room for one row. Rows 2 and
    // 3 both give 130, and only the third row brings the vertical scroll bar, widening the drawn
    // panel from 289 to 299.
    for (const auto& c : { Case { 0, 66, 289, false }, Case { 1, 66, 289, false }, Case { 2, 130, 289, false }, Case { 3, 130, 299, true } })
    {
        SCOPED_TRACE (c.rows);
        window.overlay.clearEntries();
        addRows (c.rows);
        show();

        auto& viewport = window.overlay.getViewport();
        // The viewport sits 4 px inside the panel's top-left (524, 40) and is 8 px shorter than
        // the panel: for two rows, 130 − 8 = 122.
        EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (528, 44, 294, c.panelHeight - 8));
        EXPECT_EQ (viewport.getVerticalScrollBar().isVisible(), c.scrollBar);
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
        // Rows stack at 64 px each, so the list is 64 × rows tall, for example 192 for three rows.
        EXPECT_EQ (window.overlay.getList().getBounds(), juce::Rectangle<int> (0, 0, 282, 64 * c.rows));

        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ (entry (i).getBounds(), juce::Rectangle<int> (0, 64 * i, 282, 64));

        // The panel hangs from the anchor: top-left (524, 40). Measured where no row text is.
        const auto image = snapshot();
        int top = -1, bottom = -1, left = -1, right = -1;

        // Scans column 760 down the whole image. The first panel pixel sets both top and bottom,
        // and each later one moves bottom.
        for (int y = 0; y < image.getHeight(); ++y)
            if (isPanel (image.getPixelAt (760, y)))
                bottom = (top < 0 ? (top = y) : y);

        // Scans row 97, which is 57 px below the panel top, across the full width.
        for (int x = 0; x < image.getWidth(); ++x)
            if (isPanel (image.getPixelAt (x, 40 + 57)))
                right = (left < 0 ? (left = x) : x);

        EXPECT_NEAR (top, 40, 1);
        EXPECT_NEAR (bottom - top + 1, c.panelHeight - 1, 1);
        EXPECT_NEAR (left, 524, 1);
        EXPECT_NEAR (right - left + 1, c.drawnWidth, 1);

        // The rest of the window shows through, dimmed to 55 %.
        window.overlay.setVisible (false);
        const auto plain = snapshot();
        // The area from (0, 100) to (500, 400) lies left of the panel, so only the dimming
        // separates the two means. For example, a plain mean of 200 must come out within 1 of 110.
        EXPECT_NEAR (meanLevel (image, { 0, 100, 500, 300 }), 0.55 * meanLevel (plain, { 0, 100, 500, 300 }), 1.0);

        window.overlay.setVisible (false);
    }
}

// In window coordinates, (100, 300) is in the dimmed area, and (526, 70) lies between the panel
// edge at 524 and the viewport edge at 528. (650, 70) falls inside row 0, which spans y 44 to 108.
TEST_F (NotificationWindowTest, ClosesAfterTheGivenClicksOutsideTheRows)
{
    addRows (1);

    // One click on the dimmed area, or on the panel's margin, closes it.
    for (const auto position : { juce::Point<float> (100.0f, 300.0f), juce::Point<float> (526.0f, 70.0f) })
    {
        show (1);
        click (position);
        EXPECT_TRUE (closesWithin (2000)) << position.toString();
    }

    // Clicks on a row do not count.
    show (1);
    click ({ 650.0f, 70.0f });
    // Lets a hundred messages run, so any close the row click might start would have happened
    // before visibility is checked.
    testsupport::pumpMessages (100);
    EXPECT_TRUE (window.overlay.isVisible());
    click ({ 100.0f, 300.0f });
    EXPECT_TRUE (closesWithin (2000));

    // With two clicks to close, the first outside click must leave the overlay open and the second
    // must close it.
    show (2);
    click ({ 100.0f, 300.0f });
    testsupport::pumpMessages (100);
    EXPECT_TRUE (window.overlay.isVisible());
    click ({ 100.0f, 300.0f });
    EXPECT_TRUE (closesWithin (2000));
}

TEST_F (NotificationWindowTest, OnlyRealLinksShowTheHandAndOpen)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://ombrique.example.com/account", true }, { "", false }, { "#", false },
    };

    for (const auto& [link, opens] : cases)
    {
        SCOPED_TRACE (link);
        testing_data::RecordingOpener opener;
        window.overlay.clearEntries();
        window.overlay.addEntry ("Title", "Message", link, "news");
        show();

        const auto expectedCursor = opens ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_TRUE (entry (0).getMouseCursor() == juce::MouseCursor (expectedCursor));

        click ({ 650.0f, 70.0f });

        if (opens)
            EXPECT_EQ (opener.arguments(), juce::StringArray { link });
        else
            EXPECT_FALSE (opener.ran());

        window.overlay.setVisible (false);
    }
}

TEST_F (NotificationWindowTest, DrawsASeparatorUnderEveryRowButTheLast)
{
    addRows (3);
    show();

    for (int i = 0; i < 3; ++i)
    {
        const auto row = entry (i).createComponentSnapshot ({ 0, 0, 282, 64 }, false);
        // A one-pixel line centred 3 px above the bottom edge covers two pixel rows by half.
        const auto coverage = row.getPixelAt (200, 60).getAlpha() + row.getPixelAt (200, 61).getAlpha();
        // The line must be dark and mostly opaque on rows 0 and 1 only; i < 2 is false for the
        // last row.
        EXPECT_EQ (coverage > 200 && row.getPixelAt (200, 61).getBrightness() < 0.2f, i < 2) << i;
        // Pixel y 55, above the line, must stay fully transparent, so an unhovered row paints no
        // background there.
        EXPECT_EQ (row.getPixelAt (200, 55).getAlpha(), 0) << i;
    }
}

TEST_F (NotificationWindowTest, ChoosesTheIconByTheTypeText)
{
    const auto reference = [] (const char* data, int size)
    {
        // Renders each reference the way a row is expected to draw its icon: fitted centred into a
        // 15 × 15 box at (5, 5), with black recoloured, on a transparent 22 × 22 ARGB image.
        auto icon = juce::Drawable::createFromImageData (data, (size_t) size);
        icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
        icon->replaceColour (juce::Colours::black, juce::Colour (0xff202020));
        juce::Image image (juce::Image::ARGB, 22, 22, true);
        juce::Graphics g (image);
        icon->draw (g, 1.0f);
        return image;
    };

    const auto download = reference (BinaryData::download_svg, BinaryData::download_svgSize);
    const auto blank = reference (BinaryData::mehblank_svg, BinaryData::mehblank_svgSize);
    const auto newspaper = reference (BinaryData::newspaper_svg, BinaryData::newspaper_svgSize);

    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;

        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                count += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;

        return count;
    };

    // The three references must differ by more than 20 pixels each, so an exact match below can
    // point to only one icon.
    ASSERT_GT (differingPixels (download, blank), 20);
    ASSERT_GT (differingPixels (download, newspaper), 20);
    ASSERT_GT (differingPixels (blank, newspaper), 20);

    // Type text is matched regardless of case and anywhere within it. "download" wins when "blank"
    // also occurs, and anything else, the empty type included, gets the newspaper icon.
    const std::pair<const char*, const juce::Image*> cases[] = {
        { "download-1.4.0!", &download }, { "DOWNLOAD", &download }, { "blank", &blank }, { "Blank placeholder", &blank },
        { "blank or download", &download }, { "news-7", &newspaper }, { "", &newspaper },
    };

    for (const auto& [type, expected] : cases)
    {
        window.overlay.clearEntries();
        window.overlay.addEntry ({}, {}, "#", type);
        const auto row = entry (0).createComponentSnapshot ({ 0, 0, 22, 22 }, true);
        EXPECT_EQ (differingPixels (row, *expected), 0) << type;
    }
}

TEST_F (NotificationWindowTest, HighlightsTheRowUnderTheMouse)
{
    addRows (2);
    show();
    const auto highlight = lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.08f);
    auto& row = entry (0);
    const auto pixel = [&row] { return row.createComponentSnapshot ({ 250, 30, 1, 1 }, false).getPixelAt (0, 0); };

    EXPECT_EQ (pixel().getAlpha(), 0);

    // mouseEnter is called directly with a built MouseEvent, so the hover state changes without
    // any peer event.
    row.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &row, &row, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false));
    const auto hovered = pixel();
    EXPECT_NEAR (hovered.getAlpha(), 242, 2);
    EXPECT_NEAR (hovered.getRed(), highlight.getRed(), 3);
    EXPECT_NEAR (hovered.getGreen(), highlight.getGreen(), 3);
    EXPECT_NEAR (hovered.getBlue(), highlight.getBlue(), 3);

    row.mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &row, &row, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false));
    EXPECT_EQ (pixel().getAlpha(), 0);
}

TEST_F (NotificationWindowTest, Screenshot)
{
    window.overlay.addEntry ("New Version Available: v.1.4.0", "Log in to your account to download the new version.",
                             "https://ombrique.example.com/account", "download-1.4.0!");
    window.overlay.addEntry ("Ostravel Tips", "Drag the module panels to change the order of the effects.", "#", "news");
    window.overlay.addEntry ("No notifications", "You are up to date.", "#", NotificationList::blankType);
    show();

    for (const auto scale : { 1, 2 })
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("notification-window-" + juce::String (scale) + "x.png");
        // Deleted first, because a JUCE FileOutputStream opened on an existing file writes after
        // its current content.
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot ((float) scale), out));
    }
}
