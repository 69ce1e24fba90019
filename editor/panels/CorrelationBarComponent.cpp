/*
 * Paints the correlation meter from the value field alone. The layers are drawn in order: a dark
 * track, an inset groove, a bar from the groove's centre to the value, quarter ticks, a two-layer
 * marker and a faint outline, so each layer covers the one before.
 */
#include "CorrelationBarComponent.h"

#include <cmath>

void CorrelationBarComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();

    // The track is inset 6 px at each side and fills the middle 30 % of the height; jmax keeps the
    // width from going negative on tiny bounds.
    const juce::Rectangle<float> track (bounds.getX() + 6.0f, bounds.getY() + 0.35f * height,
                                        juce::jmax (width - 12.0f, 0.0f), 0.3f * height);
    const auto trackCorner = track.getHeight() * 0.5f;
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRoundedRectangle (track, trackCorner);

    const juce::Rectangle<float> groove (track.getX() + 2.0f, track.getY() + 2.0f,
                                         juce::jmax (track.getWidth() - 4.0f, 0.0f),
                                         juce::jmax (track.getHeight() - 4.0f, 0.0f));
    const auto grooveCorner = juce::jmax (trackCorner - 2.0f, 1.0f);
    g.setColour (juce::Colour (0xff3e3e3e));
    g.fillRoundedRectangle (groove, grooveCorner);

    const auto centre = groove.getX() + groove.getWidth() / 2.0f;
    // Maps -1..+1 onto the groove's left..right edge; e.g. a 100 px groove at x 8 with value 0.5
    // gives 8 + 100 * 1.5 / 2 = 83.
    const auto position = groove.getX() + groove.getWidth() * (1.0f + value) / 2.0f;
    const auto middleY = groove.getCentreY();

    // Below a pixel's width the bar would only smear the marker.
    if (std::abs (position - centre) > 0.8f)
    {
        // Hue runs from 0 at -1 to 0.33 at +1, and brightness grows with the magnitude; e.g. value
        // 0 gives hue 0.165 at brightness 0.35, and value -1 gives hue 0 at full brightness.
        const auto endColour = juce::Colour::fromHSV (0.33f * (1.0f + value) / 2.0f, 0.95f,
                                                      0.35f + 0.65f * std::abs (value), 1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7a7a7a), centre, middleY,
                                                 endColour, position, middleY, false));
        juce::Path bar;
        // jmin picks the left end, so the bar grows left for negative values and right for
        // positive ones.
        bar.addRoundedRectangle (juce::jmin (position, centre), groove.getY(), std::abs (position - centre),
                                 groove.getHeight(), grooveCorner, grooveCorner);
        g.fillPath (bar);
    }

    g.setColour (juce::Colours::white.withAlpha (0.28f));

    for (const auto q : { 0.25f, 0.5f, 0.75f })
        g.fillRect (groove.getX() + groove.getWidth() * q - 0.5f, groove.getY() + 0.2f * groove.getHeight(),
                    1.0f, 0.6f * groove.getHeight());

    // The marker is a 3 px translucent halo under a 1.4 px solid line, both centred on the value's
    // position.
    g.setColour (juce::Colour (0x55a7c5ff));
    g.fillRect (position - 1.5f, groove.getY() + 1.0f, 3.0f, groove.getHeight() - 2.0f);
    g.setColour (juce::Colour (0xffa7c5ff));
    g.fillRect (position - 0.7f, groove.getY() + 2.0f, 1.4f, groove.getHeight() - 4.0f);

    g.setColour (juce::Colour (0x30ffffff));
    g.drawRoundedRectangle (groove, grooveCorner, 1.0f);
}
