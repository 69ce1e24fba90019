#include "KnobArt.h"

#include "resources/KnobFilmstrip.h"

namespace artwork
{
namespace
{
    constexpr int frameSize = 126;

    const juce::Point<float> centre (frameSize * 0.5f, frameSize * 0.5f);

    // Angles run clockwise from twelve o'clock; the knob's arc leaves a quarter open at the bottom.
    constexpr float arcStart = -0.75f * juce::MathConstants<float>::pi;
    constexpr float arcEnd = 0.75f * juce::MathConstants<float>::pi;

    constexpr float wellRadius = 55.0f;   // the dark recess the knob sits in
    constexpr float ringRadius = 49.5f;   // centre line of the value arc
    constexpr float ringWidth = 7.0f;
    constexpr float bodyRadius = 41.0f;
    constexpr float pointerInner = 16.0f;
    constexpr float pointerOuter = 35.0f;
    constexpr float pointerWidth = 5.0f;

    struct KnobColours
    {
        const char* fileName;
        juce::Colour accent;
    };

    juce::Rectangle<float> circle (float radius)
    {
        return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    }

    juce::Path arc (float radius, float from, float to)
    {
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return path;
    }

    void strokeRounded (juce::Graphics& g, const juce::Path& path, float width)
    {
        g.strokePath (path, { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }

    // Few, clean edges: every circle edge costs about a kilobyte per frame in the PNG.
    void drawWell (juce::Graphics& g)
    {
        g.setColour (palette::groove);
        g.fillEllipse (circle (wellRadius));
    }

    void drawBody (juce::Graphics& g)
    {
        const auto body = circle (bodyRadius);
        g.setGradientFill ({ juce::Colour (0xff5b5e65), centre.x, body.getY(),
                             juce::Colour (0xff26282c), centre.x, body.getBottom(), false });
        g.fillEllipse (body);

        // A light rim along the upper edge, fading out towards the sides.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.16f), centre.x, body.getY(),
                             juce::Colours::white.withAlpha (0.0f), centre.x, centre.y, false });
        g.drawEllipse (body.reduced (0.75f), 1.5f);
    }

    void drawPointer (juce::Graphics& g, float angle, juce::Colour colour)
    {
        juce::Path pointer;
        pointer.startNewSubPath (centre.getPointOnCircumference (pointerInner, angle));
        pointer.lineTo (centre.getPointOnCircumference (pointerOuter, angle));
        g.setColour (colour);
        strokeRounded (g, pointer, pointerWidth);
    }

    void drawKnobFrame (juce::Graphics& g, juce::Colour accent, float value)
    {
        drawWell (g);
        const auto angle = arcStart + value * (arcEnd - arcStart);

        if (value > 0.0f)
        {
            g.setColour (accent);
            strokeRounded (g, arc (ringRadius, arcStart, angle), ringWidth);
        }

        drawBody (g);
        drawPointer (g, angle, accent);
    }

    /** The selector's three positions point at its labels: lower left, bottom, lower right. */
    float selectorAngle (int position)
    {
        return (1.25f - 0.25f * (float) position) * juce::MathConstants<float>::pi;
    }

    void drawSelectorFrame (juce::Graphics& g, juce::Colour accent, int position)
    {
        drawWell (g);

        for (int i = 0; i < KnobFilmstrip::selectorFrames; ++i)
        {
            const auto dot = juce::Rectangle<float> (ringWidth, ringWidth)
                                 .withCentre (centre.getPointOnCircumference (ringRadius, selectorAngle (i)));
            g.setColour (i == position ? accent : juce::Colour (0xff4b4e55));
            g.fillEllipse (dot);
        }

        drawBody (g);
        drawPointer (g, selectorAngle (position), accent);
    }

    /** Frames of one knob stacked top to bottom, each drawn by `drawFrame (g, index)`. */
    template <typename DrawFrame>
    juce::Image drawStrip (int frames, DrawFrame&& drawFrame)
    {
        auto strip = makeImage (frameSize, frameSize * frames);
        juce::Graphics g (strip);

        for (int i = 0; i < frames; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ 0, i * frameSize });
            g.reduceClipRegion (0, 0, frameSize, frameSize);
            drawFrame (g, i);
        }

        return strip;
    }
} // namespace

ImageList drawKnobArt()
{
    const KnobColours knobs[] = {
        { "knob_black.png", juce::Colour (0xffe4e6ea) },
        { "knob_blue.png", juce::Colour (0xff3f8dff) },
        { "knob_green.png", juce::Colour (0xff34cc78) },
        { "knob_orange.png", juce::Colour (0xffff8a33) },
        { "knob_purple.png", juce::Colour (0xffa36dff) },
        { "knob_red.png", juce::Colour (0xffff4f4f) },
        { "knob_yellow.png", juce::Colour (0xffffc93a) },
    };

    ImageList images;

    for (const auto& knob : knobs)
        images.push_back ({ knob.fileName, drawStrip (KnobFilmstrip::frames, [&] (juce::Graphics& g, int frame)
        {
            drawKnobFrame (g, knob.accent, (float) frame / (float) (KnobFilmstrip::frames - 1));
        }) });

    // The selector belongs to the Slapback panel, whose knobs are orange.
    images.push_back ({ "knob_3.png", drawStrip (KnobFilmstrip::selectorFrames, [&] (juce::Graphics& g, int frame)
    {
        drawSelectorFrame (g, knobs[3].accent, frame);
    }) });

    return images;
}
} // namespace artwork
