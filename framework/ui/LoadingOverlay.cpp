/*
 * Runs the loading veil's animation and painting. Each timer tick adds a dot, clears the dots once
 * they pass three, and repaints. paint lays a translucent fill, then the caption and dots on
 * either side of a fixed split, then a dashed frame. Nothing here starts the timer, so the dots
 * stay as they are until the owner starts it.
 */
#include "LoadingOverlay.h"

#include "LookAndFeelFont.h"

namespace torsel
{
namespace
{
constexpr const char* caption = "Loading";
constexpr int maximumDots = 3;
constexpr int frameInset = 7;
constexpr int textHeight = 50;
} // namespace

LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

void LoadingOverlay::timerCallback()
{
    dots << ".";

    // The fourth dot makes the length 4, which passes 3, so that tick shows no dots.
    if (dots.length() > maximumDots)
        dots.clear();

    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f));

    g.setFont (lookAndFeelFont (*this, juce::Font ((float) textHeight)));
    g.setColour (juce::Colour (0xff202020).brighter (0.15f));

    // The caption ends, and the dots begin, 50 px right of the centre, so the caption does
    // not move while the dots change.
    const auto textTop = h / 2 - textHeight / 2;
    // For a 400 px wide overlay the split falls at 250: the caption is right-aligned in 0 to 250
    // and the dots are left-aligned in 250 to 450.
    const auto split = w / 2 + 50;
    g.drawText (caption, juce::Rectangle<int> (0, textTop, split, textHeight), juce::Justification::right, true);
    g.drawText (dots, juce::Rectangle<int> (split, textTop, w / 2, textHeight), juce::Justification::left, true);

    drawDashedFrame (g);
}

void LoadingOverlay::drawDashedFrame (juce::Graphics& g) const
{
    const auto left = (float) frameInset;
    const auto top = (float) frameInset;
    const auto right = (float) (getWidth() - frameInset);
    const auto bottom = (float) (getHeight() - frameInset);
    const float dashes[] = { 12.0f, 12.0f };
    const juce::Line<float> sides[] = { { left, top, right, top },
                                        { right, top, right, bottom },
                                        { right, bottom, left, bottom },
                                        { left, bottom, left, top } };

    // Each side starts its own 12-on, 12-off pattern at its first corner. The frame sits 7 px
    // inside each edge, drawn 5 px thick.
    for (const auto& side : sides)
        g.drawDashedLine (side, dashes, juce::numElementsInArray (dashes), 5.0f);
}
} // namespace torsel
