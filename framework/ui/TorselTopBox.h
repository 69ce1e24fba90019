#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** A filled rounded box with a two-tone outline, drawn behind a group of top-bar controls:
    the lower-edge colour shows as a one-pixel line under the outline. Lets clicks through. */
class TorselTopBox : public juce::Component
{
public:
    TorselTopBox();

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour lowerEdgeColour = juce::Colour (0xff232526).darker (0.1f);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselTopBox)
};
} // namespace torsel
