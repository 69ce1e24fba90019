#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the bar is drawn: it only takes its place in the window.
class CorrelationBarComponent : public juce::Component
{
public:
    float value = 0.0f;
    float smoothingGate = 60.0f;
    float smoothingFactor = 1.0f;
};
