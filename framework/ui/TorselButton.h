#pragma once

#include "ParameterLock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** A two-image button: a plain click button (init) or a toggle switch bound to a parameter
    (initWithParameter). A bound switch can be locked through its right-click menu; it then
    shows a padlock badge and reports the change to its owner as an action message. */
class TorselButton : public juce::ImageButton,
                     public juce::ActionBroadcaster,
                     public juce::Timer
{
public:
    TorselButton();
    ~TorselButton() override;

    /** A click button at (x, y) that fires on mouse down and flashes its down image. */
    void init (const juce::Image& normal, const juce::Image& down, int x, int y, juce::Button::Listener* listener);

    /** A toggle switch at (x, y); with a parameter it follows it and can be locked. */
    void initWithParameter (juce::AudioProcessorParameter* parameterToUse,
                            const juce::Image& normal, const juce::Image& down, int x, int y);

    void setImages (const juce::Image& normal, const juce::Image& down, bool resize, float opacity);
    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

    /** Takes the toggle state from the bound parameter, without notification. */
    void updateFromParameter();

    /** Sets how many image pixels make one layout pixel (1, 2 or 3) and resizes the button. */
    void setImageScale (int scale);

    /** Shows the padlock badge (while the button is visible and locked). */
    void showLockIcon();

    /** Locks the button against preset loading and the randomizer, with its badge when
        locking is enabled. */
    void lock();

    /** Unlocks the button and hides its badge; a button whose locking is disabled stays
        locked for good. */
    void unlock();

    /** Takes the button's lock from a processor's lock lists: a button named in either list is
        locked. One the lists do not name keeps its lock, or with unlockUnnamed is unlocked. */
    void takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks, bool unlockUnnamed);

    /** Receives the lock menu's result; a null button (deleted meanwhile) is ignored. */
    static void menuItemChosen (int result, TorselButton* button);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override;

    int imageScale = 1;
    int imageWidth = 1;
    int imageHeight = 1;
    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    juce::PopupMenu menu;
    bool lockEnabled = false;
    bool locked = false;
    bool leftHanded = false;
    juce::AudioProcessorParameter* parameter = nullptr;

    /** Mouse buttons and modifier keys as they are now. */
    ModifierSource currentModifiers = realtimeModifiers();

private:
    void layout();
    void buildMenu();

    float imageOpacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorselButton)
};
} // namespace torsel
