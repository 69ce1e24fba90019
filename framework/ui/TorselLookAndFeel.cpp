/*
 * Builds the plug-in's look-and-feel on LookAndFeel_V4: the constructor sets a colour scheme once,
 * and every font it hands out uses one of two typefaces loaded from embedded font data. Its
 * overrides draw buttons, round tick boxes, popup menus, combo box text, tooltips and the corner
 * resizer, and some overrides are left empty so that nothing is drawn. Font requests pass through
 * getTypefaceForFont, which picks the bold or the regular face. Menus get a parent found by
 * walking up from their target control. The members menuAlpha, menuHighlightDarkening and
 * menuTickOffsetY are read each time a menu is drawn.
 */
#include "TorselLookAndFeel.h"

#include "BinaryData.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace torsel
{
namespace
{
const juce::Colour dark { 0xff202020 };
const juce::Colour light { 0xffd2d2d2 };
const juce::Colour sliderTrack { 0xff35495e };
const juce::Colour cornerGrip { 0xffd3d3d3 };

// The light colour darkened by 0.4 at 45% alpha; the bubble outline and the popup menu border both
// use it.
juce::Colour outlineGrey()  { return light.darker (0.4f).withAlpha (0.45f); }
} // namespace

TorselLookAndFeel::TorselLookAndFeel()
    : menuHighlightDarkening (0.06f),
      menuAlpha (1.0f),
      menuTickOffsetY (0.0f)
{
    // Alert windows use the operating system's own dialogs where JUCE supports them.
    setUsingNativeAlertWindows (true);

    // The ids given a zero-alpha colour draw nothing of their own: the popup menu's background,
    // for one, is painted by drawPopupMenuBackground instead.
    const std::pair<int, juce::Colour> scheme[] = {
        { juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000) },
        { juce::PopupMenu::textColourId, dark },
        { juce::PopupMenu::highlightedBackgroundColourId, light },
        { juce::PopupMenu::highlightedTextColourId, dark.darker (0.5f) },
        { juce::PopupMenu::headerTextColourId, dark },
        { juce::Label::textColourId, dark },
        { juce::Label::textWhenEditingColourId, dark },
        { juce::ComboBox::textColourId, light },
        { juce::ComboBox::arrowColourId, light },
        { juce::BubbleComponent::backgroundColourId, light.withAlpha (0.95f) },
        { juce::BubbleComponent::outlineColourId, outlineGrey() },
        { juce::TooltipWindow::backgroundColourId, light },
        { juce::TooltipWindow::textColourId, dark },
        { juce::TextButton::buttonColourId, light.withAlpha (0.5f) },
        { juce::TextButton::buttonOnColourId, dark.brighter (0.14f) },
        { juce::TextButton::textColourOffId, juce::Colour (0xff000000) },
        { juce::TextButton::textColourOnId, dark },
        { juce::ToggleButton::textColourId, dark },
        { juce::ToggleButton::tickColourId, dark },
        { juce::TextEditor::backgroundColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::textColourId, dark },
        { juce::TextEditor::outlineColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::highlightColourId, light.darker (0.3f) },
        { juce::TextEditor::highlightedTextColourId, dark.darker (0.3f) },
        { juce::CaretComponent::caretColourId, dark.brighter (0.3f) },
        { juce::ScrollBar::thumbColourId, light.darker (0.3f) },
        { juce::ListBox::backgroundColourId, juce::Colour (0x00000000) },
        { juce::ListBox::textColourId, dark },
        { juce::Slider::thumbColourId, sliderTrack.brighter (0.5f) },
        { juce::Slider::trackColourId, sliderTrack },
        { juce::Slider::backgroundColourId, juce::Colour (0xff18191a) },
    };

    for (const auto& [id, colour] : scheme)
        setColour (id, colour);
}

TorselLookAndFeel::~TorselLookAndFeel() = default;

//==============================================================================
juce::Typeface::Ptr TorselLookAndFeel::regularTypeface()
{
    // A function-local static, so the typeface is created on the first call and shared by every
    // look-and-feel and every font taken from it.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::OpenSansRegular_ttf, (size_t) BinaryData::OpenSansRegular_ttfSize);
    return face;
}

juce::Typeface::Ptr TorselLookAndFeel::boldTypeface()
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize);
    return face;
}

juce::Font TorselLookAndFeel::regularFont (float height)
{
    return juce::Font (regularTypeface()).withHeight (height);
}

juce::Font TorselLookAndFeel::boldFont (float height)
{
    return juce::Font (boldTypeface()).withHeight (height);
}

juce::Typeface::Ptr TorselLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only a font whose style is exactly bold gets the bold face; bold italic, for example, fails
    // the equality test and gets the regular face.
    return font.getStyleFlags() == juce::Font::bold ? boldTypeface() : regularTypeface();
}

int TorselLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    // The thumb is never shorter than twice the bar's thickness: a bar 10 pixels wide gets a thumb
    // of at least 20.
    return 2 * juce::jmin (scrollBar.getWidth(), scrollBar.getHeight());
}

//==============================================================================
void TorselLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The fill is at 90% alpha when enabled and 50% when disabled, and 15% darker under the mouse.
    auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    if (shouldDrawButtonAsHighlighted)
        fill = fill.darker (0.15f);

    auto outline = findColour (juce::TextButton::textColourOffId);

    if (shouldDrawButtonAsDown)
        outline = outline.darker (0.2f);

    // One pixel smaller than the button so that the stroke, drawn from 0.5, lies inside it; a
    // button under 2 pixels in either direction draws nothing.
    const auto width = (float) button.getWidth() - 1.0f;
    const auto height = (float) button.getHeight() - 1.0f;

    if (width <= 0.0f || height <= 0.0f)
        return;

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    juce::Path path;
    // A corner is rounded only when neither of its sides joins a neighbour: a button connected on
    // its left gets square top-left and bottom-left corners.
    path.addRoundedRectangle (0.5f, 0.5f, width, height, 6.0f, 6.0f,
                              ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    g.setColour (fill);
    g.fillPath (path);
    g.setColour (outline);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

juce::Font TorselLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return regularFont (16.0f);
}

void TorselLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // For a 100 by 30 button, yIndent is min(4, 15) = 4 and leftIndent is min(16, 30 / 8 + 2) = 5,
    // so the text gets 90 by 22 pixels.
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.5f * (float) button.getHeight()));
    const auto leftIndent = juce::jmin (juce::roundToInt (font.getHeight()),
                                        juce::jmin (button.getWidth(), button.getHeight()) / 8 + 2);

    g.drawText (button.getButtonText(),
                leftIndent, yIndent, button.getWidth() - 2 * leftIndent, button.getHeight() - 2 * yIndent,
                juce::Justification::centred, true);
}

void TorselLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, w, h, 1);
    }

    // The tick area is at most 14 pixels, scaled by 1.1: a 24-pixel button gives min(18, 14) * 1.1
    // = 15.4, centred vertically at x 4.
    const auto tickWidth = juce::jmin (0.75f * (float) h, 14.0f) * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) h - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (regularFont (16.0f));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), (int) tickWidth + 5, 0, w - (int) tickWidth - 7, h,
                      juce::Justification::centredLeft, 10);
}

void TorselLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    // A round tick box: an outline circle 0.7 of the tick width across, and when ticked a filled
    // dot 3 pixels in from its edge, 6 pixels smaller and never negative.
    const auto size = 0.7f * w;
    const juce::Rectangle<float> circle (x - 2.0f, y - 0.5f + (h - size) * 0.5f + 1.0f, size, size);

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (circle, 1.0f);

    if (ticked)
    {
        const auto dot = juce::jmax (size - 6.0f, 0.0f);
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (x - 2.0f + 3.0f, circle.getY() + 3.0f, dot, dot);
    }
}

//==============================================================================
void TorselLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, (float) width, (float) height);

    // The whole menu is filled with the highlight colour at menuAlpha, with a rounded grey border.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (menuAlpha));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (outlineGrey());
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
}

void TorselLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto w2 = juce::jmax (area.getWidth() - 2, 0);
    const auto h2 = juce::jmax (area.getHeight() - 2, 0);
    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        // A separator is one pixel line at mid-height, 5 pixels in from each side, in the text
        // colour at 30% alpha.
        auto r = area.withTrimmedLeft (5).withWidth (juce::jmax (area.getWidth() - 10, 0));
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .darker (menuHighlightDarkening)
                         .withAlpha (menuAlpha));
        g.fillRoundedRectangle (5.0f, 3.0f, (float) (w2 - 8), (float) (h2 - 4), 3.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    if (! isActive)
        colour = colour.withMultipliedAlpha (0.3f);

    g.setColour (colour);

    const auto x1 = (float) area.getX() + 1.0f;
    const auto y1 = (float) area.getY() + 1.0f;
    // A square column of side min(w2, h2) at the left holds the icon or the tick, and the text
    // starts after it. For a 200 by 24 item, w2 is 198 and h2 is 22, so the column is 22 wide and
    // remaining is 176.
    const auto iconSize = juce::jmin (w2, h2);
    const auto left = x1 + (float) iconSize;
    auto remaining = (float) (w2 - iconSize);

    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconArea ((float) area.getX() + 9.0f, (float) area.getY() + 5.0f,
                                               (float) juce::jmax (juce::jmax (iconSize - 2, 0) - 6, 0),
                                               (float) juce::jmax (juce::jmax (h2 - 2, 0) - 6, 0));
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // The tick is a 6-pixel dot near the middle of the icon column, moved down by
        // menuTickOffsetY.
        g.fillEllipse ((float) juce::jmax (iconSize - 2, 0) * 0.5f + 4.0f,
                       (float) juce::jmax (h2 - 2, 0) * 0.5f - 2.0f + menuTickOffsetY, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        // The submenu arrow is a triangle 0.65 of the font's ascent high, drawn 5 pixels in from
        // the right of the text space; remaining then shrinks by that height so the text cannot
        // run into it.
        const auto arrowHeight = 0.65f * font.getAscent();
        const auto cut = juce::jmin (remaining, (float) (int) arrowHeight);
        const auto x = left + remaining - cut - 5.0f;
        const auto centreY = y1 + 0.5f * (float) h2;
        remaining -= cut;

        juce::Path arrow;
        arrow.addTriangle (x, centreY - arrowHeight * 0.5f, x, centreY + arrowHeight * 0.5f,
                           x + 0.6f * arrowHeight, centreY);
        g.fillPath (arrow);
    }

    // The text begins 7 pixels past the icon column and stops up to 9 pixels short of the space
    // left: for the 200 by 24 item above it is 167 wide.
    const auto textRegion = juce::Rectangle<float> (left + 7.0f, (float) area.getY(),
                                                    remaining - juce::jmin (remaining, 9.0f), (float) h2)
                                .toNearestIntEdges();

    g.drawFittedText (text, textRegion, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuAlpha));
        g.drawText (shortcutKeyText, textRegion.toFloat(), juce::Justification::centredRight, true);
    }
}

void TorselLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    // Headers are bold 16 and sit bottom-left in the upper 80% of their area, 12 pixels in.
    g.setFont (boldFont (16.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font TorselLookAndFeel::getPopupMenuFont()
{
    return regularFont (16.0f).withExtraKerningFactor (0.01f);
}

// Drawing nothing here leaves menus that scroll with no visible arrows.
void TorselLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int TorselLookAndFeel::getDefaultMenuBarHeight()
{
    return 24;
}

juce::Component* TorselLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    auto* target = options.getTargetComponent();
    auto* area = target != nullptr ? target->getParentComponent() : nullptr;

    // With no target, or a target that has no parent, the parent named in the options is used.
    if (area == nullptr)
        return options.getParentComponent();

    // A control's own parent can be far too narrow for a readable menu (a 120-pixel module
    // panel), so the menu takes the largest area around it that is drawn at the control's
    // scale, without leaving the plug-in's editor.
    while (! area->isTransformed()
           && dynamic_cast<juce::AudioProcessorEditor*> (area) == nullptr
           && area->getParentComponent() != nullptr)
        area = area->getParentComponent();

    return area;
}

int TorselLookAndFeel::getPopupMenuBorderSize()
{
    return 2;
}

//==============================================================================
void TorselLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font TorselLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return regularFont (14.0f).withExtraKerningFactor (0.01f);
}

void TorselLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label fills the box except one pixel at the top and the bottom, and takes the combo box
    // font.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options TorselLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The list is at least as wide as the box, in one column, with items as tall as the box's
    // label.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

juce::Font TorselLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label named pluginName gets the bold face at 27; any other label keeps its point height
    // but is put in the matching embedded face.
    if (label.getName() == "pluginName")
        return boldFont (27.0f).withExtraKerningFactor (0.01f);

    const auto labelFont = label.getFont();
    return juce::Font (getTypefaceForFont (labelFont)).withPointHeight (labelFont.getHeightInPoints());
}

// JUCE resolves a font without a typeface through the default look-and-feel, which in a host
// is not this one: alert windows get the embedded faces explicitly, at JUCE's sizes.
juce::Font TorselLookAndFeel::getAlertWindowTitleFont()   { return inEmbeddedFace (LookAndFeel_V4::getAlertWindowTitleFont()); }
juce::Font TorselLookAndFeel::getAlertWindowMessageFont() { return inEmbeddedFace (LookAndFeel_V4::getAlertWindowMessageFont()); }
juce::Font TorselLookAndFeel::getAlertWindowFont()        { return inEmbeddedFace (LookAndFeel_V4::getAlertWindowFont()); }

juce::Font TorselLookAndFeel::inEmbeddedFace (const juce::Font& font)
{
    // Keeps the font's height and bold choice but swaps in the embedded typeface.
    return juce::Font (getTypefaceForFont (font)).withHeight (font.getHeight());
}

juce::Font TorselLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (14.0f, juce::Font::plain).withExtraKerningFactor (0.01f);
}

//==============================================================================
juce::TextLayout TorselLookAndFeel::layoutTooltip (const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, getPopupMenuFont(), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // Both getTooltipBounds and drawTooltip lay the text out here, so the box is sized for exactly
    // the lines it draws, centred and at most 400 pixels wide.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> TorselLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    const auto w = (int) (layout.getWidth() + 18.0f);
    const auto h = (int) (layout.getHeight() + 9.0f);

    // The tooltip goes to the side of the cursor that has more room. In an 800 by 600 area with
    // the cursor at (600, 100) and a tooltip 118 wide, x is 600 - 130 = 470 and y is 106. The
    // result is then kept inside the area.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void TorselLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // The outline colour is not in the constructor's scheme, so it keeps the base look-and-feel's
    // colour.
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0),
                            3.0f, 1.0f);

    layoutTooltip (text).draw (g, { (float) width, (float) height });
}

void TorselLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    // The embedded SVG is parsed again on every paint; if it cannot be parsed, nothing is drawn.
    auto corner = juce::Drawable::createFromImageData (BinaryData::corner_svg, (size_t) BinaryData::corner_svgSize);

    if (corner == nullptr)
        return;

    corner->setTransformToFit ({ 2.0f, 2.0f, (float) (w - 4), (float) (h - 4) },
                               juce::RectanglePlacement::stretchToFit);
    // Black parts of the drawing take the grip colour, at 30% alpha unless the mouse is over the
    // resizer.
    corner->replaceColour (juce::Colours::black, isMouseOver ? cornerGrip : cornerGrip.withAlpha (0.3f));
    corner->draw (g, 1.0f);
}

// Empty, so resizable frames show no border.
void TorselLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}
} // namespace torsel
