#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A label that can act as a small link: with onClick set it shows the pointing hand and runs
    onClick on a mouse press. */
class TorselLabel : public juce::Label
{
public:
    explicit TorselLabel (const juce::String& text);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselLabel)
};
