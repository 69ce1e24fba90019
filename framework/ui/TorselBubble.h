#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** A small bubble that shows one text: a rounded box, or a speech bubble whose arrow points
    up or down. It starts hidden and transparent, fades in and out, and fades out when
    clicked. Each fade sends a change message. */
class TorselBubble : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    /** Where the speech bubble's arrow points; none draws the plain rounded box. */
    enum class Arrow
    {
        none,
        above,
        below
    };

    TorselBubble();
    ~TorselBubble() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void setFont (const juce::Font& newFont);
    const juce::Font& getFont() const noexcept { return font; }

    void setArrow (Arrow newArrow);

    /** Shows the bubble, fading it in from transparent to opaque. */
    void fadeIn (int milliseconds);

    /** Fades the bubble out unless it is fully transparent already. */
    void fadeOut (int milliseconds);

private:
    void paintRoundedBox (juce::Graphics&);
    void paintSpeechBubble (juce::Graphics&);
    void paintText (juce::Graphics&, juce::Rectangle<int> area);
    void placeArrow();

    juce::Font font;
    juce::String text;
    bool showArrow = false;
    bool arrowBelow = false;
    juce::Rectangle<float> bodyArea;
    juce::Point<float> arrowTip;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselBubble)
};
} // namespace torsel
