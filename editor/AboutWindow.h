#pragma once

#include "framework/ui/TorselBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The about box: a light rounded panel in the middle of its owner with the maker's logo,
    the product name, the version line and the credits. The owner keeps it as a hidden child
    of its own full size; `show` fades it in, and it fades itself out after the given number
    of clicks. Clicks on the logo band never count: from the fourth on they bring up a bubble
    with a growing line of jokes. */
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    /** Lays the content out, fades the box in and restarts both click counters; a bubble
        left visible fades out. */
    void show (int clicksToClose);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the panel lies inside the box. */
    juce::Rectangle<int> getPanelBounds() const noexcept { return { panelX, panelY, panelWidth, panelHeight }; }

    const torsel::TorselBubble& getBubble() const noexcept { return bubble; }

private:
    static constexpr int credits = 4;

    void layOutContent();
    void placeLogo();
    void placeLabel (juce::Label&, int top, int height, const juce::String& text, const juce::Font&);
    bool isInLogoBand (juce::Point<int> position) const noexcept;
    void countLogoClick();
    void countClickTowardClosing();

    std::unique_ptr<juce::Drawable> logo;
    juce::Label productLabel, versionLabel;
    std::array<juce::Label, credits> roleLabels, nameLabels;
    torsel::TorselBubble bubble;
    juce::ComponentAnimator animator;
    int panelWidth = 240;
    int panelHeight = 354;
    int panelX = 0;
    int panelY = 0;
    int clickCount = 0;
    int clicksToClose = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
