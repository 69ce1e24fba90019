#include "ArtCanvas.h"

#include "resources/WindowArt.h"

namespace artwork
{
namespace
{
    // The window rows that the body gradient spans: below the top bar to the bottom edge.
    constexpr float bodyTopInWindow = 45.0f;
    constexpr float bodyBottomInWindow = (float) WindowArt::height;

    constexpr float cardInset = 3.0f;
    constexpr float cardCorner = 6.0f;
    constexpr float footerTop = 328.0f; // above the switch row and the title
} // namespace

juce::Image makeImage (int pixelWidth, int pixelHeight)
{
    return { juce::Image::ARGB, pixelWidth, pixelHeight, true };
}

void fillBody (juce::Graphics& g, juce::Rectangle<float> area, float topInWindow)
{
    const auto shift = area.getY() - topInWindow;
    g.setGradientFill ({ palette::bodyTop, 0.0f, bodyTopInWindow + shift,
                         palette::bodyBottom, 0.0f, bodyBottomInWindow + shift, false });
    g.fillRect (area);
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> panelArea)
{
    const auto card = panelArea.reduced (cardInset);
    juce::Path plate;
    plate.addRoundedRectangle (card, cardCorner);

    juce::DropShadow (juce::Colours::black.withAlpha (0.45f), 5, { 0, 1 }).drawForPath (g, plate);

    g.setGradientFill ({ palette::cardTop, 0.0f, card.getY(), palette::cardBottom, 0.0f, card.getBottom(), false });
    g.fillPath (plate);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plate);

        const auto footer = card.withTop (panelArea.getY() + footerTop);
        g.setColour (palette::cardFooter);
        g.fillRect (footer);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (footer.withHeight (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRect (footer.withHeight (1.0f).translated (0.0f, 1.0f));

        // A faint light edge along the top, as on a plate lit from above.
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (card.withHeight (1.0f).reduced (cardCorner, 0.0f));
    }

    g.setColour (palette::cardOutline);
    g.strokePath (plate, juce::PathStrokeType (1.0f));
}
} // namespace artwork
