#pragma once

#include "ParameterLock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torsel
{
/** A rotary control over 0..1 drawn as one frame of a vertical filmstrip and bound to one
    parameter. It shows the parameter's value text while used (in one of its popup modes),
    lets the user type a value (Shift-click or "Edit Value"), returns to the default on
    Alt-click or double click, and carries the parameter lock and the random lock with their
    menu. */
class TorselKnob : public juce::Slider,
                   public juce::ActionBroadcaster,
                   public juce::Label::Listener,
                   public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class TorselBubbleKnob;
    class TorselBubbleEditValueKnob;

    /** How the knob shows its value text while it is used. */
    enum class PopupMode
    {
        label,        // its own label under the filmstrip
        arrowBubble,  // a bubble whose arrow points at the knob
        fadingBubble, // a rounded box under the knob that fades in and out
        none          // nothing; the knob then offers no lock and no value entry either
    };

    /** The sides of the knob the arrow bubble may take. */
    enum class PopupPlacement
    {
        above = juce::BubbleComponent::above,
        below = juce::BubbleComponent::below,
        left = juce::BubbleComponent::left,
        right = juce::BubbleComponent::right,
        anySide = above | below | left | right
    };

    /** What the owner chooses for a knob: how and where it shows its value, and at what scale
        it draws its filmstrip. */
    struct Style
    {
        PopupMode popupMode = PopupMode::arrowBubble;
        PopupPlacement popupPlacement = PopupPlacement::anySide;

        /** The displays' parent; with showPopupInParent the bubbles live there too, so that
            they may reach past the knob's bounds. */
        juce::Component::SafePointer<juce::Component> popupParent;
        bool showPopupInParent = true;

        // The arrow bubble's distance from the knob and its arrow's length.
        int popupDistance = 10;
        int popupArrowLength = 15;

        float popupOpacity = 0.95f;

        // Where the fading bubble and the value-entry box sit, from their place under the knob.
        float popupOffsetX = 0.0f;
        float popupOffsetY = 0.0f;

        /** Width of the value-entry box; 0 or less gives the knob's width, at least 50. */
        int valueBoxWidth = -1;

        /** Image pixels per layout pixel. */
        int imageScale = 1;
    };

    explicit TorselKnob (const juce::String& name);
    ~TorselKnob() override;

    /** Binds the knob to a parameter (or none), takes its style and its filmstrip and places
        it at (x, y). */
    void init (juce::AudioProcessorParameter* parameterToUse, const juce::Image& image, int frames,
               int x, int y, juce::Slider::SliderStyle sliderStyle, const Style& knobStyle);

    void setParameter (juce::AudioProcessorParameter* parameterToUse);
    void setFilmstrip (const juce::Image& image, int frames);
    void setKnobBounds (int x, int y, int extraWidth, int newLabelX, int newLabelGap);

    /** The slider's range; the filmstrip spans it from first to last frame. */
    void setRange (double minimum, double maximum, double interval);

    /** Locks the knob against preset loading and the randomizer. */
    void lock();

    /** Clears what lock sets. */
    void unlock();

    /** Unless the mouse holds the knob, takes its parameter's value and shows its text in the
        value label; a value already shown is left alone, so nothing repaints at rest. */
    void updateFromParameter();

    /** Moves the knob to newValue (on its interval) and hands that value to its parameter at
        once, as one gesture of its own, without calling the slider's listeners. A value set
        with a slider notification would reach the parameter only later, after a timer that
        follows the parameter may already have moved the knob back. */
    void setValueAsGesture (double newValue);

    /** Takes the knob's lock flags from a processor's lock lists: named in parameterLocks it is
        locked, named in randomLocks it is random-locked. A knob the lists do not name keeps its
        flags, or with unlockUnnamed is unlocked. */
    void takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks, bool unlockUnnamed);

    /** Puts the padlock badge over the knob's top-left corner in its parent, always on top. */
    void placeLockIcon();

    /** The frame of the filmstrip that shows the current value. */
    int getCurrentFrame() const;

    static void menuItemChosen (int result, TorselKnob* knob);
    void handleMenuResult (int result);

    juce::String getTextFromValue (double value) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void timerCallback (int timerID) override;

    bool mouseHeld = false;
    bool valueEntryEnabled = false;
    bool lockEnabled = false;
    bool locked = false;
    juce::ImageComponent lockIcon;
    bool randomLockEnabled = false;
    bool randomLocked = false;
    bool leftHanded = false;
    int frameWidth = 0;
    int frameHeight = 0;
    int numFrames = 0;
    int lastFrame = 0;
    juce::PopupMenu menu;
    juce::String parameterName;
    juce::Label valueLabel;
    juce::AudioProcessorParameter* parameter = nullptr;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<TorselBubbleKnob> valueBubble;
    std::unique_ptr<TorselBubbleEditValueKnob> valueEntryBox;

    /** Mouse buttons and modifier keys as they are now. */
    ModifierSource currentModifiers = realtimeModifiers();

private:
    void buildMenu();
    void applyLock (bool shouldBeLocked);
    void showPopupDisplay();
    void showValueBubble();
    void addToPopupParentIfShownThere (juce::Component& popup);
    void openValueEntryBox();
    void startValueEntryCloseTimer (int milliseconds);
    void showValueInLabel();
    int scale() const noexcept;

    Style style;
    juce::Image lockImage;
    float imageX = 0.0f;
    float labelX = 0.0f;
    float labelGap = 10.0f;
    juce::Image filmstrip;
    double valueSpan = 1.0;
    int labelEditWidth = 70;
    juce::Font labelFont { "TorselKnob", 14.0f, juce::Font::plain };

    // Set when the slider itself saw the press, so that a drag after a click the knob kept
    // for itself (Alt, Shift) cannot move the value from a stale start point.
    bool sliderTookPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselKnob)
};
} // namespace torsel
