#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The outline that follows a module panel while it is dragged to a new place in the chain. */
class Indicator : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xffcbced4).withAlpha (0.85f));
        g.drawRect (getLocalBounds(), 2);
    }
};
