#pragma once

#include "ParameterLock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torsel
{
/** A rotary control over 0..1 drawn as one frame of a vertical filmstrip and bound to one
    parameter. It shows the parameter's value text while used (popupMode 0: its own label,
    1: a bubble with an arrow, 2: a fading box under the knob, 3: nothing), lets the user
    type a value (Shift-click or "Edit Value"), returns to the default on Alt-click or double
    click, and carries the parameter lock and the random lock with their menu. */
class TorselKnob : public juce::Slider,
                   public juce::ActionBroadcaster,
                   public juce::Label::Listener,
                   public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class TorselBubbleKnob;
    class TorselBubbleEditValueKnob;

    explicit TorselKnob (const juce::String& name);
    ~TorselKnob() override;

    /** Binds the knob to a parameter (or none), takes its filmstrip and places it at (x, y). */
    void init (juce::AudioProcessorParameter* parameterToUse, const juce::Image& image, int frames,
               int x, int y, juce::Slider::SliderStyle style);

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

    int imageScale = 1;
    bool showPopupInParent = true;
    bool mouseHeld = false;
    bool valueEntryEnabled = false;
    int valueBoxWidth = -1;
    bool lockEnabled = false;
    bool locked = false;
    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    bool randomLockEnabled = false;
    bool randomLocked = false;
    bool leftHanded = false;
    int frameWidth = 0;
    int frameHeight = 0;
    float imageX = 0.0f;
    float labelX = 0.0f;
    float labelGap = 10.0f;
    juce::Image filmstrip;
    int numFrames = 0;
    int lastFrame = 0;
    double valueSpan = 1.0;
    int labelEditWidth = 70;
    juce::PopupMenu menu;
    juce::String parameterName;
    juce::Label valueLabel;
    juce::Font labelFont { "TorselKnob", 14.0f, juce::Font::plain };
    juce::AudioProcessorParameter* parameter = nullptr;
    int popupMode = 1;
    float popupOpacity = 0.95f;
    int popupDistance = 10;
    int popupArrowLength = 15;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<TorselBubbleKnob> valueBubble;
    std::unique_ptr<TorselBubbleEditValueKnob> valueEntryBox;
    float popupOffsetX = 0.0f;
    float popupOffsetY = 0.0f;
    juce::Component::SafePointer<juce::Component> popupParent;
    int popupPlacement = 15;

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

    // Set when the slider itself saw the press, so that a drag after a click the knob kept
    // for itself (Alt, Shift) cannot move the value from a stale start point.
    bool sliderTookPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselKnob)
};
} // namespace torsel
