/*
 * Unit tests that pin TorselLookAndFeel's colours, fonts, tooltip placement, drawing and choice of
 * menu parent. Drawing tests render into a Canvas, an ARGB image with a Graphics bound to it. They
 * then probe single pixels or the highest alpha in a region, so they check where paint lands
 * rather than comparing whole images. Each fixture builds a fresh look-and-feel, but the typeface
 * pointers are shared by every instance. The last test checks that each processor owns a distinct
 * look-and-feel.
 */
#include "support/WidgetTestSupport.h"

using namespace widgettest;
using torsel::TorselLookAndFeel;

namespace
{
/** A transparent ARGB canvas for drawing calls. */
struct Canvas
{
    // The true argument clears the image to transparent, so any alpha found later was painted by
    // the call under test. The Graphics must be bound to an image that is already constructed;
    // this works because image is declared before g.
    Canvas (int w, int h) : image (juce::Image::ARGB, w, h, true), g (image) {}

    juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

    // Scans every pixel of the area and keeps the largest alpha (0 to 255). An empty area skips
    // both loops and yields 0, which is the same answer as "nothing painted".
    int maxAlphaIn (juce::Rectangle<int> area) const
    {
        int result = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                result = juce::jmax (result, (int) at (x, y).getAlpha());

        return result;
    }

    // True only when no pixel anywhere in the image has any alpha, meaning the drawing call
    // painted nothing at all.
    bool isEmpty() const { return maxAlphaIn (image.getBounds()) == 0; }

    // Declared before g on purpose, because members are initialised in declaration order and g
    // needs this image to exist.
    juce::Image image;
    juce::Graphics g;
};

class LookAndFeelTest : public testing::Test
{
protected:
    TorselLookAndFeel lookAndFeel;
};
} // namespace

// Each pair is a colour id and the exact ARGB value the look-and-feel must return for it; the list
// has 32 entries. A failure prints the id in hex so the bad entry can be found.
TEST_F (LookAndFeelTest, SetsTheThirtyTwoSchemeColours)
{
    const std::pair<int, juce::uint32> expected[] = {
        { juce::PopupMenu::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::textColourId, 0xff202020 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2 },
        { juce::PopupMenu::highlightedTextColourId, 0xff151515 },
        { juce::PopupMenu::headerTextColourId, 0xff202020 },
        { juce::Label::textColourId, 0xff202020 },
        { juce::Label::textWhenEditingColourId, 0xff202020 },
        { juce::ComboBox::textColourId, 0xffd2d2d2 },
        { juce::ComboBox::arrowColourId, 0xffd2d2d2 },
        { juce::BubbleComponent::backgroundColourId, 0xf2d2d2d2 },
        { juce::BubbleComponent::outlineColourId, 0x73969696 },
        { juce::TooltipWindow::backgroundColourId, 0xffd2d2d2 },
        { juce::TooltipWindow::textColourId, 0xff202020 },
        { juce::TextButton::buttonColourId, 0x80d2d2d2 },
        { juce::TextButton::buttonOnColourId, 0xff3b3b3b },
        { juce::TextButton::textColourOffId, 0xff000000 },
        { juce::TextButton::textColourOnId, 0xff202020 },
        { juce::ToggleButton::textColourId, 0xff202020 },
        { juce::ToggleButton::tickColourId, 0xff202020 },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::textColourId, 0xff202020 },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0xffa1a1a1 },
        { juce::TextEditor::highlightedTextColourId, 0xff181818 },
        { juce::CaretComponent::caretColourId, 0xff535353 },
        { juce::ScrollBar::thumbColourId, 0xffa1a1a1 },
        { juce::ListBox::backgroundColourId, 0x00000000 },
        { juce::ListBox::textColourId, 0xff202020 },
        { juce::Slider::thumbColourId, 0xff788593 },
        { juce::Slider::trackColourId, 0xff35495e },
        { juce::Slider::backgroundColourId, 0xff18191a },
    };

    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);

    // Ids the look-and-feel does not set must fall through to LookAndFeel_V4's own values, so
    // these are compared against a fresh V4 rather than fixed numbers.
    juce::LookAndFeel_V4 base;
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::outlineColourId),
               base.findColour (juce::TooltipWindow::outlineColourId));
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId),
               base.findColour (juce::ResizableWindow::backgroundColourId));
    // These public members tune popup-menu drawing and are expected at exactly these values.
    EXPECT_FLOAT_EQ (lookAndFeel.menuHighlightDarkening, 0.06f);
    EXPECT_FLOAT_EQ (lookAndFeel.menuAlpha, 1.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.menuTickOffsetY, 0.0f);
}

// Both faces must be non-null, distinct pointers with the same family name. getTypefaceForFont
// must then ignore the font's name and choose by style flags.
TEST_F (LookAndFeelTest, MapsEveryFontOntoTheEmbeddedOpenSansFaces)
{
    const auto regular = TorselLookAndFeel::regularTypeface();
    const auto bold = TorselLookAndFeel::boldTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (bold->getName(), "Open Sans");
    EXPECT_NE (regular, bold);

    const std::pair<int, bool> styles[] = {
        { juce::Font::plain, false },
        { juce::Font::bold, true },
        { juce::Font::italic, false },
        { juce::Font::bold | juce::Font::italic, false },
        { juce::Font::bold | juce::Font::underlined, false },
        { juce::Font::underlined, false },
    };

    // Only flags exactly equal to bold select the bold face. For example bold|italic (1|2 = 3) or
    // bold|underlined (1|4 = 5) still get the regular face.
    for (const auto& [style, isBold] : styles)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("TorselKnob", 14.0f, style)), isBold ? bold : regular)
            << "style flags " << style;

    // Shared by every instance.
    TorselLookAndFeel other;
    // A second instance, given a font with no name, returns the same bold pointer, which shows the
    // faces are shared rather than per instance.
    EXPECT_EQ (other.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), bold);
}

TEST_F (LookAndFeelTest, FontsOfMenusButtonsComboBoxesAndSliderPopups)
{
    const auto regular = TorselLookAndFeel::regularTypeface();
    juce::TextButton button;
    juce::ComboBox box;
    juce::Slider slider;

    const auto menuFont = lookAndFeel.getPopupMenuFont();
    EXPECT_EQ (menuFont.getTypefacePtr(), regular);
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (menuFont.getExtraKerningFactor(), 0.01f);

    // The button font stays at height 16 whatever button height is passed (10, 24 or 80).
    for (const auto height : { 10, 24, 80 })
    {
        const auto buttonFont = lookAndFeel.getTextButtonFont (button, height);
        EXPECT_EQ (buttonFont.getTypefacePtr(), regular);
        EXPECT_FLOAT_EQ (buttonFont.getHeight(), 16.0f);
    }

    const auto boxFont = lookAndFeel.getComboBoxFont (box);
    EXPECT_EQ (boxFont.getTypefacePtr(), regular);
    EXPECT_FLOAT_EQ (boxFont.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (boxFont.getExtraKerningFactor(), 0.01f);

    // The slider popup is the exception: it names the platform's default sans-serif face in plain
    // style, not the embedded regular face.
    const auto popupFont = lookAndFeel.getSliderPopupFont (slider);
    EXPECT_EQ (popupFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (popupFont.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (popupFont.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (popupFont.getExtraKerningFactor(), 0.01f);
}

// A font without a typeface would be resolved through the host's default look-and-feel.
TEST_F (LookAndFeelTest, AlertWindowFontsAreTheEmbeddedFacesAtJucesSizes)
{
    // Each case pairs an alert-window font with the face and height it must have. SCOPED_TRACE
    // labels each failure with the case name.
    struct Case { const char* name; juce::Font font; juce::Typeface::Ptr face; float height; };
    const Case cases[] = {
        { "title", lookAndFeel.getAlertWindowTitleFont(), TorselLookAndFeel::boldTypeface(), 18.0f },
        { "message", lookAndFeel.getAlertWindowMessageFont(), TorselLookAndFeel::regularTypeface(), 16.0f },
        { "labels", lookAndFeel.getAlertWindowFont(), TorselLookAndFeel::regularTypeface(), 14.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.font.getTypefacePtr(), c.face);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
    }
}

// A label whose component name is "pluginName" gets the bold face at 27 with extra kerning,
// whatever font the label itself carries (here italic 11).
TEST_F (LookAndFeelTest, LabelFonts)
{
    juce::Label productName ("pluginName", "OSTRAVEL");
    productName.setFont (juce::Font (11.0f, juce::Font::italic));
    const auto nameFont = lookAndFeel.getLabelFont (productName);
    EXPECT_EQ (nameFont.getTypefacePtr(), TorselLookAndFeel::boldTypeface());
    EXPECT_FLOAT_EQ (nameFont.getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (nameFont.getExtraKerningFactor(), 0.01f);

    // A bold label keeps its own size in points but switches to the embedded bold face, with no
    // extra kerning.
    juce::Label boldLabel;
    boldLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    const auto boldFont = lookAndFeel.getLabelFont (boldLabel);
    EXPECT_EQ (boldFont.getTypefacePtr(), TorselLookAndFeel::boldTypeface());
    EXPECT_NEAR (boldFont.getHeightInPoints(), boldLabel.getFont().getHeightInPoints(), 1.0e-3f);
    EXPECT_FLOAT_EQ (boldFont.getExtraKerningFactor(), 0.0f);

    juce::Label plainLabel;
    plainLabel.setFont (juce::Font (14.0f));
    EXPECT_EQ (lookAndFeel.getLabelFont (plainLabel).getTypefacePtr(), TorselLookAndFeel::regularTypeface());
}

// In a 900 x 445 parent, a tip is placed below and right of the mouse unless that corner is nearer
// the parent's edge. Its size is the text layout plus 18 x 9 padding, wrapped and clamped to the
// parent.
TEST_F (LookAndFeelTest, TooltipOpensAwayFromTheNearestParentCornerAndStaysInside)
{
    const juce::Rectangle<int> parent (0, 0, 900, 445);
    const juce::String tip ("Lock All");

    const auto upperLeft = lookAndFeel.getTooltipBounds (tip, { 50, 50 }, parent);
    // Mouse at (50, 50) gives a top-left of (74, 56), that is 24 pixels right and 6 down.
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (74, 56));

    const auto lowerRight = lookAndFeel.getTooltipBounds (tip, { 800, 400 }, parent);
    EXPECT_EQ (lowerRight.getWidth(), upperLeft.getWidth());
    EXPECT_EQ (lowerRight.getHeight(), upperLeft.getHeight());
    // Mouse at (800, 400) flips the box up and left, so its right edge is at 788 and its bottom at
    // 394.
    EXPECT_EQ (lowerRight.getRight(), 800 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 400 - 6);

    // The layout's size plus 18 x 9, truncated: one line of 16-pixel text.
    EXPECT_GT (upperLeft.getWidth(), 18 + 40);
    EXPECT_GE (upperLeft.getHeight(), 9 + 16);
    EXPECT_LE (upperLeft.getHeight(), 9 + 25);

    // With the mouse 10 pixels from the right and 5 from the bottom of a 450 x 445 parent, the box
    // must be pushed back fully inside.
    const auto clamped = lookAndFeel.getTooltipBounds (tip, { 440, 440 }, { 0, 0, 450, 445 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 450, 445).contains (clamped));

    // Sixty repetitions of "word " (300 characters) wrap at a width of at most 400 plus padding.
    // Subtracting 9 removes one padding, so the expected height is more than two lines.
    const auto longTip = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("word ", 60), { 10, 10 }, parent);
    EXPECT_LE (longTip.getWidth(), 400 + 18);
    EXPECT_GT (longTip.getHeight(), 2 * upperLeft.getHeight() - 9);

    // When even the clamped box cannot fit, the result is exactly the parent's bounds.
    const auto inSmallParent = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("word ", 60), { 10, 10 },
                                                             { 0, 0, 100, 30 });
    EXPECT_EQ (inSmallParent, juce::Rectangle<int> (0, 0, 100, 30));
}

TEST_F (LookAndFeelTest, TooltipIsALightRoundedBoxWithDarkText)
{
    Canvas canvas (120, 30);
    lookAndFeel.drawTooltip (canvas.g, "Tip", 120, 30);

    // The exact fill colour at (60, 2) shows an opaque background reaching near the top edge,
    // while the corner pixel stays partly transparent.
    EXPECT_EQ (canvas.at (60, 2).getARGB(), 0xffd2d2d2u);
    EXPECT_LT (canvas.at (0, 0).getAlpha(), 0xff); // rounded corner
    EXPECT_TRUE (canvas.maxAlphaIn ({ 50, 8, 20, 14 }) == 255);

    // Counts pixels in the middle 40 x 20 region darker than half brightness; more than 10 shows
    // the text is drawn darker than the background.
    int darkPixels = 0;
    for (int x = 40; x < 80; ++x)
        for (int y = 5; y < 25; ++y)
            darkPixels += canvas.at (x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (darkPixels, 10);
}

TEST_F (LookAndFeelTest, ButtonBackgroundCornersFollowConnectedEdges)
{
    juce::TextButton button;
    button.setSize (40, 24);
    const auto fill = juce::Colours::white;

    // Sets the connected-edge flags on the shared button, redraws into a new canvas and returns
    // the alpha at the corners in the order top-left, top-right, bottom-left, bottom-right.
    const auto alphaAtCorners = [&] (int connectedEdgeFlags)
    {
        button.setConnectedEdges (connectedEdgeFlags);
        Canvas canvas (40, 24);
        lookAndFeel.drawButtonBackground (canvas.g, button, fill, false, false);
        return std::array<int, 4> { canvas.at (1, 1).getAlpha(), canvas.at (38, 1).getAlpha(),
                                    canvas.at (1, 22).getAlpha(), canvas.at (38, 22).getAlpha() };
    };

    // With no connected edges, every corner is rounded away, so each corner pixel stays below half
    // alpha.
    const auto rounded = alphaAtCorners (0);
    for (auto alpha : rounded)
        EXPECT_LT (alpha, 128);

    // Connecting on the left squares off only the left corners (indices 0 and 2), while the right
    // corners stay rounded.
    const auto left = alphaAtCorners (juce::Button::ConnectedOnLeft);
    EXPECT_GT (left[0], 200);
    EXPECT_LT (left[1], 128);
    EXPECT_GT (left[2], 200);
    EXPECT_LT (left[3], 128);

    const auto all = alphaAtCorners (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                     | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    for (auto alpha : all)
        EXPECT_GT (alpha, 200);

    // A button 1 pixel wide or 1 pixel high draws nothing, even when highlighted and pressed.
    for (const auto& size : { juce::Point<int> (1, 24), juce::Point<int> (40, 1) })
    {
        button.setSize (size.x, size.y);
        Canvas canvas (40, 24);
        lookAndFeel.drawButtonBackground (canvas.g, button, fill, true, true);
        EXPECT_TRUE (canvas.isEmpty());
    }
}

TEST_F (LookAndFeelTest, MenuItemHighlightSeparatorTickAndDisabledText)
{
    const juce::Rectangle<int> area (0, 0, 200, 24);

    {
        Canvas canvas (200, 24);
        // Arguments are separator, active, highlighted, ticked and has-submenu. Here the item is
        // active and highlighted, so an opaque bar is expected inset 5 pixels at the sides and 3
        // at the top and bottom.
        lookAndFeel.drawPopupMenuItem (canvas.g, area, false, true, true, false, false, "", "", nullptr, nullptr);
        EXPECT_EQ (canvas.at (10, 12).getARGB(), 0xffc6c6c6u);
        EXPECT_EQ (canvas.at (100, 4).getARGB(), 0xffc6c6c6u);
        EXPECT_EQ (canvas.at (2, 12).getAlpha(), 0);   // bar starts at x 5
        EXPECT_EQ (canvas.at (100, 1).getAlpha(), 0);  // ... and y 3
        EXPECT_EQ (canvas.at (196, 12).getAlpha(), 0); // ends at width - 5
        EXPECT_EQ (canvas.at (100, 22).getAlpha(), 0); // ... and height - 3
    }
    {
        Canvas canvas (200, 24);
        // As a separator the item draws a dark line at 30% alpha (within rounding) on one row at
        // the middle of the item, one pixel high and inset from the left edge.
        lookAndFeel.drawPopupMenuItem (canvas.g, area, true, true, false, false, false, "", "", nullptr, nullptr);
        const auto row = juce::roundToInt (24 * 0.5f - 0.5f);
        EXPECT_NEAR (canvas.at (100, row).getAlpha(), 0.3f * 255, 1.0f);
        EXPECT_LT (canvas.at (100, row).getBrightness(), 0.2f);
        EXPECT_EQ (canvas.at (100, row + 1).getAlpha(), 0);
        EXPECT_EQ (canvas.at (3, row).getAlpha(), 0);
    }
    {
        // A ticked item shows a 6 x 6 dot, centred at (17, 11) for a 24-high item.
        Canvas canvas (200, 24);
        lookAndFeel.drawPopupMenuItem (canvas.g, area, false, true, false, true, false, "", "", nullptr, nullptr);
        EXPECT_GT (canvas.at (17, 11).getAlpha(), 200);
        EXPECT_EQ (canvas.at (17, 4).getAlpha(), 0);
    }
    {
        // With an icon the dot is not drawn, even when ticked.
        Canvas canvas (200, 24);
        // A transparent 4 x 4 rectangle serves as the icon, so any paint at the dot's centre could
        // only come from the tick dot.
        juce::DrawableRectangle icon;
        icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 4, 4)));
        icon.setFill (juce::Colours::transparentBlack);
        lookAndFeel.drawPopupMenuItem (canvas.g, area, false, true, false, true, false, "", "", &icon, nullptr);
        EXPECT_EQ (canvas.at (17, 11).getAlpha(), 0);
    }

    // Returns the strongest alpha of the text "WWWW" drawn as an active or inactive item, with no
    // highlight.
    const auto textAlpha = [&] (bool active)
    {
        Canvas canvas (200, 24);
        lookAndFeel.drawPopupMenuItem (canvas.g, area, false, active, false, false, false, "WWWW", "", nullptr, nullptr);
        return canvas.maxAlphaIn (area);
    };

    EXPECT_GT (textAlpha (true), 240);
    EXPECT_GT (textAlpha (false), 0);
    // Inactive text is drawn at most at 30% alpha; the +1 allows for rounding.
    EXPECT_LE (textAlpha (false), juce::roundToInt (0.3f * 255) + 1);
}

TEST_F (LookAndFeelTest, TickBoxIsACircleFilledWhenTicked)
{
    juce::ToggleButton toggle ("Soft Clip");
    toggle.setSize (120, 24);

    // The same toggle is drawn twice, once ticked and once unticked, so the only difference
    // between the canvases is the tick state.
    Canvas ticked (120, 24), unticked (120, 24);
    toggle.setToggleState (true, juce::dontSendNotification);
    lookAndFeel.drawToggleButton (ticked.g, toggle, false, false);
    toggle.setToggleState (false, juce::dontSendNotification);
    lookAndFeel.drawToggleButton (unticked.g, toggle, false, false);

    // tickWidth 15.4 at height 24: circle of 10.78 at (2, 7.11), dot of 4.78 at (5, 10.11).
    EXPECT_GT (ticked.at (7, 12).getAlpha(), 200);
    EXPECT_EQ (unticked.at (7, 12).getAlpha(), 0);
    EXPECT_GT (unticked.maxAlphaIn ({ 1, 7, 2, 10 }), 0); // the outline's left edge
    // x 14 to 19 across the full height stays clear, the gap between the circle and the text.
    EXPECT_EQ (unticked.maxAlphaIn ({ 14, 0, 6, 24 }), 0);  // gap before the text at x 20
    EXPECT_GT (unticked.maxAlphaIn ({ 20, 0, 100, 24 }), 0);
}

// The grip is drawn fully opaque only when hovered and at a fixed lower alpha otherwise. In both
// cases the top two rows and left two columns stay untouched.
TEST_F (LookAndFeelTest, CornerResizerIsTheGripIconOpaqueOnlyWhenHovered)
{
    for (const auto hovered : { true, false })
    {
        Canvas canvas (24, 24);
        lookAndFeel.drawCornerResizer (canvas.g, 24, 24, hovered, false);
        EXPECT_EQ (canvas.maxAlphaIn ({ 0, 0, 24, 24 }), hovered ? 0xff : 0x4c);
        EXPECT_EQ (canvas.maxAlphaIn ({ 0, 0, 24, 2 }), 0);
        EXPECT_EQ (canvas.maxAlphaIn ({ 0, 0, 2, 24 }), 0);
    }
}

// Options with no parent give null. A given parent is kept when the target has no ancestors, and
// the chain built below covers the other cases.
TEST_F (LookAndFeelTest, MenusOpenInsideThePluginWindowAtTheControlsScale)
{
    juce::Component target, fallback;
    const auto options = juce::PopupMenu::Options().withParentComponent (&fallback);

    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options), &fallback);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options.withTargetComponent (&target)), &fallback);

    // control -> panel -> scaled window -> editor -> host wrapper
    OstravelProcessor processor;
    juce::Component wrapper, window, panel;
    // A minimal editor subclass, so that the component chain contains a real AudioProcessorEditor
    // for the lookup to stop at.
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    } editor (processor);

    // addChildComponent links the components without making them visible, so only parentage and
    // transforms matter here.
    wrapper.addChildComponent (editor);
    editor.addChildComponent (window);
    window.addChildComponent (panel);
    panel.addChildComponent (target);
    const auto withTarget = options.withTargetComponent (&target);

    // A narrow panel is passed over for the window it sits in, drawn at the same scale...
    window.setTransform (juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (withTarget), &window);

    // ... and at scale 1 for the editor, never beyond it.
    window.setTransform ({});
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (withTarget), &editor);

    // A control straight in the window, and one outside any editor.
    window.setTransform (juce::AffineTransform::scale (0.5f));
    // Adding target to window removes it from panel, so the control now sits directly in the
    // half-scale window.
    window.addChildComponent (target);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (withTarget), &window);

    // Moving target into a chain with no editor makes the lookup climb to the topmost ancestor.
    juce::Component top, middle;
    top.addChildComponent (middle);
    middle.addChildComponent (target);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (withTarget), &top);
}

// The combo box draws no body of its own. It relies on its label (placed at (1, 1), 150 x 22,
// height-14 font) and on a popup of one column with 22-pixel items, at least as wide as the box
// and with nothing selected.
TEST_F (LookAndFeelTest, ComboBoxShowsOnlyItsLabel)
{
    juce::ComboBox box;
    box.setSize (150, 24);
    juce::Label label;
    label.setSize (150, 22);

    Canvas canvas (150, 24);
    lookAndFeel.drawComboBox (canvas.g, 150, 24, true, 0, 0, 150, 24, box);
    EXPECT_TRUE (canvas.isEmpty());

    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 150, 22));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);

    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 150);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 22);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
}

// Fixed sizes for the scrollbar thumb, menu bar and menu border. The popup up/down arrow and the
// resizable frame both draw nothing.
TEST_F (LookAndFeelTest, FixedMetrics)
{
    juce::ScrollBar scrollBar (true);
    scrollBar.setSize (8, 200);
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (scrollBar), 16);
    EXPECT_EQ (lookAndFeel.getDefaultMenuBarHeight(), 24);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 2);

    Canvas canvas (40, 40);
    lookAndFeel.drawPopupMenuUpDownArrow (canvas.g, 40, 40, true);
    lookAndFeel.drawResizableFrame (canvas.g, 40, 40, juce::BorderSize<int> (4));
    EXPECT_TRUE (canvas.isEmpty());
}

// Each processor must create its own non-null look-and-feel rather than share one.
TEST (LookAndFeelOwnership, EveryProcessorOwnsOne)
{
    OstravelProcessor first, second;
    ASSERT_NE (first.getLookAndFeel(), nullptr);
    ASSERT_NE (second.getLookAndFeel(), nullptr);
    EXPECT_NE (first.getLookAndFeel(), second.getLookAndFeel());
}
