#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
// Placeholder until the preset menu is built: it only takes its place in the window.
class ComboboxSubmenu : public juce::Component, public juce::ChangeBroadcaster, public juce::Timer
{
public:
    void setChildLookAndFeel (juce::LookAndFeel*) {}
    void setPreset (const juce::String&, bool, bool) {}
    juce::String getCurrentPresetPath() { return {}; }
    void rebuildMenu (bool) {}
    void selectNext() {}
    void selectPrevious() {}
    void timerCallback() override {}
};
} // namespace torsel
