#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
// Placeholder until the overlay is drawn: it only takes its place in the window.
class LoadingOverlay : public juce::Component, public juce::Timer
{
public:
    LoadingOverlay() { setAlwaysOnTop (true); }
    void timerCallback() override {}
};
} // namespace torsel
