/*
 * Paints the notification count as centred text on a rounded fill inset one pixel, drawing nothing
 * while the count is zero or less.
 */
#include "TorselTopNotificationAmount.h"

#include "LookAndFeelFont.h"

namespace torsel
{
TorselTopNotificationAmount::TorselTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void TorselTopNotificationAmount::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (fillColour);
    g.fillRoundedRectangle (juce::Rectangle<int> (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2)).toFloat(),
                            (float) cornerSize);

    g.setFont (lookAndFeelFont (*this, juce::Font (12.0f)));
    g.setColour (textColour);
    // The text sits two pixels in, and each jmax keeps a badge narrower than four pixels from
    // producing a negative size.
    g.drawText (juce::String (count), juce::Rectangle<int> (2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4)),
                juce::Justification::centred, true);
}
} // namespace torsel
