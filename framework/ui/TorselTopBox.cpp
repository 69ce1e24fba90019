#include "TorselTopBox.h"

namespace torsel
{
TorselTopBox::TorselTopBox()
{
    setInterceptsMouseClicks (false, false);
}

void TorselTopBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto corner = (float) cornerSize;
    const juce::Rectangle<float> box (1.0f, 1.0f, w - 2.0f, h - 3.0f);

    g.setColour (fillColour);
    g.fillRoundedRectangle (box, corner);

    // The lower edge is the outline of a box one pixel taller, drawn first so that only its
    // bottom stays visible under the real outline.
    g.setColour (lowerEdgeColour);
    g.drawRoundedRectangle (box.withHeight (h - 2.0f), corner, 1.0f);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (box, corner, 1.0f);
}
} // namespace torsel
