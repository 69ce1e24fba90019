#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
// Placeholder until the badge is drawn: it only takes its place in the window.
class TorselTopNotificationAmount : public juce::Component
{
public:
    int cornerSize = 1;
    int count = 0;
};
} // namespace torsel
