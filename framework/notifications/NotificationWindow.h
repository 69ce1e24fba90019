#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
// Placeholder until the notification window is built: it only takes its place in the window.
class NotificationWindow : public juce::Component
{
public:
    explicit NotificationWindow (int) {}
    void setAnchor (int, int) {}
    void clearEntries() {}
    void addEntry (const juce::String&, const juce::String&, const juce::String&, const juce::String&) {}
    void show (int) {}
};
} // namespace torsel
