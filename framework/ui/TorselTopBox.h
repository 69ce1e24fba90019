#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
// Placeholder until the box is drawn: it only takes its place in the window.
class TorselTopBox : public juce::Component
{
public:
    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour lowerEdgeColour = juce::Colour (0xff232526).darker (0.1f);
};
} // namespace torsel
