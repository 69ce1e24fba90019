/*
 * Draws the top-bar button images and the padlock badges as vector paths and returns them as named
 * images. Each Glyph is line data on a 24-unit grid that outlineOf strokes into one fillable
 * outline, adds its dots to, and fits into a centred square. drawButtonImage fills that outline
 * into an image sized in pixels but drawn in layout units through layoutToPixels. drawIconArt runs
 * every ButtonArt entry through drawButtonImage twice, dim without glow and then in its lit colour
 * with a glow, and appends the two padlock images, which are drawn directly in pixels.
 */
#include "IconArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace artwork
{
namespace
{
    /** A line icon on a 24-unit grid: SVG path data drawn as 2-unit round lines, plus dots. */
    struct Glyph
    {
        // SVG path data in grid units, which outlineOf strokes rather than fills.
        const char* lines;
        // Dot centres in grid units; each becomes a filled circle of dotRadius grid units, so
        // glyphs without dots leave both members at their defaults.
        std::vector<juce::Point<float>> dots {};
        float dotRadius = 0.0f;
    };

    // Every glyph coordinate lies on this grid; outlineOf maps gridSize units onto the requested
    // icon size, so a 17-unit icon scales each grid unit by 17 / 24.
    constexpr float gridSize = 24.0f;
    constexpr float gridLineWidth = 2.0f;

    const Glyph bell { "M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15zM12 3v2M10 20.5a2 2 0 0 0 4 0" };
    // Three circles of radius 2 stacked on the vertical centre line x = 12.
    const Glyph more { "", { { 12.0f, 5.0f }, { 12.0f, 12.0f }, { 12.0f, 19.0f } }, 2.0f };
    const Glyph power { "M12 3v8M6.3 7.3a8 8 0 1 0 11.4 0" };
    const Glyph chevronUp { "M7 14.5l5-5 5 5" };
    const Glyph chevronDown { "M7 9.5l5 5 5-5" };
    const Glyph floppy { "M5 4h11l4 4v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1zM8 20v-6h8v6M8 4v4h6V4" };
    const Glyph trash { "M4 7h16M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2"
                        "M6 7l1 12a1.5 1.5 0 0 0 1.5 1.5h7a1.5 1.5 0 0 0 1.5-1.5l1-12M10 11v6M14 11v6" };
    // The five dots sit inside the outline at 8.7, 12 and 15.3 grid units, each with radius 1.4.
    const Glyph die { "M6 4h12a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z",
                      { { 8.7f, 8.7f }, { 15.3f, 8.7f }, { 12.0f, 12.0f }, { 8.7f, 15.3f }, { 15.3f, 15.3f } }, 1.4f };
    const Glyph sidePanel { "M4 5h16a1 1 0 0 1 1 1v12a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1zM9 5v14M5.5 8.5h1M5.5 11.5h1" };

    /** The glyph as one fillable outline, its grid fitted to a square of `size` centred in `box`. */
    juce::Path outlineOf (const Glyph& glyph, juce::Rectangle<float> box, float size)
    {
        juce::Path outline;
        // Stroking turns the open line data into a closed outline, so the caller fills one path
        // and one drop shadow follows both the lines and the dots.
        juce::PathStrokeType (gridLineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (outline, juce::Drawable::parseSVGPath (glyph.lines));

        for (auto dot : glyph.dots)
            outline.addEllipse (juce::Rectangle<float> (glyph.dotRadius * 2.0f, glyph.dotRadius * 2.0f).withCentre (dot));

        // The grid is fitted to a square, not to the box, so the icon keeps its proportions in a
        // wide box: size 19 in a 31 x 25 box gives the square (6, 3, 19, 19).
        const auto square = juce::Rectangle<float> (size, size).withCentre (box.getCentre());
        // Scaling comes before the translation, so the offset is applied in layout units instead
        // of being multiplied by size / gridSize.
        outline.applyTransform (juce::AffineTransform::scale (size / gridSize)
                                    .translated (square.getX(), square.getY()));
        return outline;
    }

    /** One top-bar image: the glyph in `colour`, with a soft glow when lit. */
    juce::Image drawButtonImage (const Glyph& glyph, int pixelWidth, int pixelHeight, float iconSize,
                                 juce::Colour colour, bool lit)
    {
        auto image = makeImage (pixelWidth, pixelHeight);
        juce::Graphics g (image);
        g.addTransform (layoutToPixels);
        // The box is the image in layout units, half its pixel size: 40 x 40 pixels give a 20 x 20
        // box.
        const auto box = juce::Rectangle<float> ((float) pixelWidth, (float) pixelHeight) / imageScale;
        const auto outline = outlineOf (glyph, box, iconSize);

        // The glow is drawn before the fill so the glyph covers its own shadow and only the halo
        // shows; its zero offset spreads it evenly on all sides.
        if (lit)
            juce::DropShadow (colour.withAlpha (0.45f), 4, {}).drawForPath (g, outline);

        g.setColour (colour);
        g.fillPath (outline);
        return image;
    }

    struct ButtonArt
    {
        const char* name;
        // Refers to one of the namespace-level Glyph constants, which outlive every ButtonArt.
        const Glyph& glyph;
        int pixelWidth, pixelHeight;
        float iconSize;
        juce::Colour litColour;
    };

    // Works in raw pixels with no layoutToPixels transform: a 64-pixel badge with the lock centred
    // in it.
    juce::Image drawPadlock (bool closed)
    {
        auto image = makeImage (64, 64);
        juce::Graphics g (image);
        const juce::Rectangle<float> badge (2.0f, 2.0f, 60.0f, 60.0f);

        g.setColour (juce::Colour (0xff16171a).withAlpha (0.92f));
        g.fillEllipse (badge);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (badge.reduced (1.0f), 2.0f);

        // Drawn on the 24-unit grid, scaled to 40 pixels in the middle of the badge.
        const auto transform = juce::AffineTransform::scale (40.0f / gridSize).translated (12.0f, 12.0f);
        // The shackle is stroked into an outline so it can be filled with the same colour and
        // transform as the body.
        juce::Path shackle;
        juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (shackle, juce::Drawable::parseSVGPath (closed ? "M8 11V8a4 4 0 0 1 8 0v3"
                                                                              : "M8 11V8a4 4 0 0 1 7.8-1.3"));
        juce::Path body;
        // Body and keyhole are in grid units too and reach pixels only through transform when
        // filled.
        body.addRoundedRectangle (5.0f, 11.0f, 14.0f, 10.0f, 1.5f);

        g.setColour (closed ? palette::lockAmber : palette::lockOpen);
        g.fillPath (shackle, transform);
        g.fillPath (body, transform);

        g.setColour (juce::Colour (0xff16171a));
        // The keyhole is made by painting it in the badge's own fill colour; its grid centre (12,
        // 15.5) lands at about (32, 37.8) pixels after the 40 / 24 scale and the 12-pixel shift.
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre ({ 12.0f, 15.5f }).transformedBy (transform));
        return image;
    }
} // namespace

ImageList drawIconArt()
{
    // Light on the dark top bar: a dim normal image and a bright one for the pressed state.
    // The bypass button shows its lit image while the effect runs.
    const ButtonArt buttons[] = {
        { "bell", bell, 40, 40, 17.0f, palette::iconLit },
        { "bypass", power, 40, 40, 17.0f, palette::switchOn },
        { "delete", trash, 62, 50, 19.0f, palette::iconLit },
        { "more", more, 40, 40, 17.0f, palette::iconLit },
        { "next", chevronDown, 42, 24, 18.0f, palette::iconLit },
        { "panel", sidePanel, 50, 44, 19.0f, palette::iconLit },
        { "prev", chevronUp, 42, 24, 18.0f, palette::iconLit },
        { "random", die, 62, 50, 19.0f, palette::iconLit },
        { "save", floppy, 62, 50, 19.0f, palette::iconLit },
    };

    ImageList images;

    // Nine buttons give eighteen images, an _off_2x and an _on_2x file for each; the two padlocks
    // make twenty in all.
    for (const auto& button : buttons)
    {
        const juce::String name (button.name);
        // The off image always uses the shared dim colour and no glow, whatever the button's lit
        // colour.
        images.push_back ({ name + "_off_2x.png", drawButtonImage (button.glyph, button.pixelWidth, button.pixelHeight,
                                                                   button.iconSize, palette::iconDim, false) });
        images.push_back ({ name + "_on_2x.png", drawButtonImage (button.glyph, button.pixelWidth, button.pixelHeight,
                                                                  button.iconSize, button.litColour, true) });
    }

    images.push_back ({ "lock.png", drawPadlock (true) });
    images.push_back ({ "unlock.png", drawPadlock (false) });
    return images;
}
} // namespace artwork
