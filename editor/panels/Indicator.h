#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the drop outline is drawn: it only takes its place in the window.
class Indicator : public juce::Component
{
};
