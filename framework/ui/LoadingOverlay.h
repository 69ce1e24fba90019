#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** The veil over the whole window while the GUI images are rebuilt: a caption with dots
    that advance on every timer tick, and a dashed frame. Always on top of its siblings;
    while visible it takes the clicks meant for the window beneath. */
class LoadingOverlay : public juce::Component, public juce::Timer
{
public:
    LoadingOverlay();

    void paint (juce::Graphics&) override;

    /** Advances the dots: empty, ".", "..", "...", then empty again. */
    void timerCallback() override;

    /** The dots shown after the caption; kept between showings. */
    const juce::String& getDots() const noexcept { return dots; }

private:
    void drawDashedFrame (juce::Graphics&) const;

    juce::String dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};
} // namespace torsel
