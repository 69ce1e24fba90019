#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** The count badge on the notifications button. Draws nothing while `count` is 0 or less;
    the owner writes `count` and repaints. Lets clicks through to the button beneath. */
class TorselTopNotificationAmount : public juce::Component
{
public:
    TorselTopNotificationAmount();

    void paint (juce::Graphics&) override;

    int cornerSize = 1;
    int count = 0;
    juce::Colour fillColour { 0xffe74f47 };
    juce::Colour textColour = juce::Colours::white.darker (0.05f);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselTopNotificationAmount)
};
} // namespace torsel
