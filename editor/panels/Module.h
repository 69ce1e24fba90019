#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OstravelProcessor;
class OstravelPluginWindow;

// Placeholder until the panels are built: it only takes its place in the window.
class Module : public juce::Component
{
public:
    Module (OstravelProcessor& processorToUse, OstravelPluginWindow& windowToUse)
        : processor (processorToUse), window (windowToUse) {}

    OstravelProcessor& processor;
    OstravelPluginWindow& window;
    int slot = 0;
    int lastSlot = 0;
    bool moveLocked = false;
    bool dragging = false;
};
