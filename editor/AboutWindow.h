#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder until the about box is built: it only takes its place in the window.
class AboutWindow : public juce::Component
{
public:
    AboutWindow() { setAlwaysOnTop (true); }
    void show (int) {}
};
