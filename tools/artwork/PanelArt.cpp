/*
 * Draws the window background, the module panel and the two switch images. drawBackground and
 * drawPanel paint in layout units through layoutToPixels into images twice their layout size. Both
 * rely on fillBody and drawCard, so the panel's margin and card match the master column painted
 * into the background. drawSwitch alone works in raw pixels, and drawPanelArt returns the four
 * images under fixed file names.
 */
#include "PanelArt.h"

#include "resources/WindowArt.h"

namespace artwork
{
namespace
{
    // Layout sizes of one module panel, and where the editor puts the panels.
    constexpr float topBarHeight = 45.0f;
    constexpr int panelWidth = 120;
    constexpr int panelHeight = 398;
    // Left edge of the master column in layout units; the card drawn there in the background uses
    // the same panel size as plain_strip.png.
    constexpr float masterColumnX = 751.0f;

    juce::Image drawBackground()
    {
        // The window size doubled, so each layout unit drawn through layoutToPixels covers two
        // pixels.
        auto image = makeImage ((int) (WindowArt::width * imageScale), (int) (WindowArt::height * imageScale));
        juce::Graphics g (image);
        g.addTransform (layoutToPixels);
        const juce::Rectangle<float> window (0.0f, 0.0f, (float) WindowArt::width, (float) WindowArt::height);

        const auto topBar = window.withHeight (topBarHeight);
        g.setGradientFill ({ palette::topBarTop, 0.0f, 0.0f, palette::topBarBottom, 0.0f, topBarHeight, false });
        g.fillRect (topBar);
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        // A one-unit light line across the top row of the bar.
        g.fillRect (topBar.withHeight (1.0f));

        const auto body = window.withTrimmedTop (topBarHeight);
        // With topInWindow equal to the body's own top, fillBody's shift is zero and the gradient
        // spans the body exactly.
        fillBody (g, body, topBarHeight);

        // The top bar casts a short shadow onto the body.
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.35f), 0.0f, topBarHeight,
                             juce::Colours::transparentBlack, 0.0f, topBarHeight + 6.0f, false });
        // Painted after the body so it lies on top of the gradient, fading to transparent six
        // units below the bar.
        g.fillRect (body.withHeight (6.0f));
        g.setColour (palette::topBarEdge);
        // The dark edge fills the bar's last row, from 44 to 45, and comes after the shadow so
        // nothing covers it.
        g.fillRect (topBar.withTrimmedTop (topBarHeight - 1.0f));

        // The master column is a card like the module panels beside it.
        drawCard (g, { masterColumnX, topBarHeight, (float) panelWidth, (float) panelHeight });
        return image;
    }

    juce::Image drawPanel()
    {
        // 240 x 796 pixels is the 120 x 398 layout panel at imageScale.
        auto image = makeImage (240, 796);
        juce::Graphics g (image);
        g.addTransform (layoutToPixels);
        // The panel is drawn at the origin; passing topBarHeight as its window top below makes
        // fillBody shift the gradient by 0 - 45 = -45, so the margin matches the window body under
        // a panel placed just below the top bar.
        const juce::Rectangle<float> panel (0.0f, 0.0f, (float) panelWidth, (float) panelHeight);

        // Opaque everywhere: the margin repeats the window body the panel covers.
        fillBody (g, panel, topBarHeight);
        drawCard (g, panel);
        return image;
    }

    juce::Image drawSwitch (bool on)
    {
        auto image = makeImage (65, 33);
        juce::Graphics g (image);

        // Drawn in pixels: the 65 x 33 image does not halve evenly.
        const juce::Rectangle<float> track (1.5f, 1.5f, 62.0f, 30.0f);
        // Half the track height, so both ends are full semicircles: a corner of 15 for a 30-pixel
        // track.
        const auto corner = track.getHeight() * 0.5f;

        juce::Path trackPath;
        trackPath.addRoundedRectangle (track, corner);

        if (on)
            g.setGradientFill ({ palette::switchOn.brighter (0.15f), 0.0f, track.getY(),
                                 palette::switchOn.darker (0.25f), 0.0f, track.getBottom(), false });
        else
            g.setGradientFill ({ palette::groove, 0.0f, track.getY(),
                                 palette::groove.brighter (0.35f), 0.0f, track.getBottom(), false });
        g.fillPath (trackPath);

        // Inner shadow along the top edge of the groove.
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (trackPath);
            juce::Path outside;
            // A rectangle 8 pixels larger than the track, with the track cut out by even-odd
            // winding, leaves a frame around it; its shadow, clipped to the track and pushed 2
            // pixels down, darkens only the inside along the top edge.
            outside.addRectangle (track.expanded (8.0f));
            outside.addRoundedRectangle (track, corner);
            outside.setUsingNonZeroWinding (false);
            juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 5, { 0, 2 }).drawForPath (g, outside);
        }

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.strokePath (trackPath, juce::PathStrokeType (1.5f));

        const auto thumbRadius = 11.5f;
        // The thumb sits at the centre of one rounded end: x 48.5 when on, 16.5 when off, y 16.5
        // in both cases.
        const juce::Point<float> thumbCentre (on ? track.getRight() - corner : track.getX() + corner, track.getCentreY());
        const auto thumbArea = juce::Rectangle<float> (thumbRadius * 2.0f, thumbRadius * 2.0f).withCentre (thumbCentre);

        juce::Path thumb;
        thumb.addEllipse (thumbArea);
        // Shadow first, so the thumb's fill covers all but its soft edge.
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 4, { 0, 1 }).drawForPath (g, thumb);

        const auto thumbColour = on ? juce::Colour (0xfff4f5f7) : juce::Colour (0xff9a9da3);
        g.setGradientFill ({ thumbColour, 0.0f, thumbArea.getY(), thumbColour.darker (0.35f), 0.0f, thumbArea.getBottom(), false });
        g.fillPath (thumb);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (thumb, juce::PathStrokeType (1.0f));
        return image;
    }
} // namespace

ImageList drawPanelArt()
{
    // Four images with fixed file names, built as a brace-initialised ImageList.
    return { { "background.png", drawBackground() },
             { "plain_strip.png", drawPanel() },
             { "switch_off.png", drawSwitch (false) },
             { "switch_on.png", drawSwitch (true) } };
}
} // namespace artwork
