#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torsel
{
/** The texts controls broadcast to their owner about parameter locks and hovering. */
namespace ControlActionMessage
{
    inline constexpr const char* lockParameterUpdate = "LockParameterUpdate";
    inline constexpr const char* lockParameterAll = "LockParameterAll";
    inline constexpr const char* unlockParameterAll = "unLockParameterAll";
    inline constexpr const char* knobName = "TorselKnobName";
}

/** Item ids of a control's popup menu; buttons and knobs share them. */
enum LockMenuItem
{
    lockItem = 1,
    unlockItem = 2,
    lockAllItem = 3,
    unlockAllItem = 4,
    editValueItem = 8
};

/** Where a widget reads the mouse buttons and modifier keys at the moment of an event.
    Widgets default to the real-time state; tests replace it. */
using ModifierSource = std::function<juce::ModifierKeys()>;
ModifierSource realtimeModifiers();

/** With a left-handed mouse, the right button acts as the left one and every other button
    as the right one. */
juce::ModifierKeys swapButtonsForLeftHand (juce::ModifierKeys modifiers, bool leftHanded);

/** The closed padlock shown over a locked control. */
juce::Image loadLockBadgeImage();

/** Puts the 13 x 13 badge over the control's top-left corner: in the control's parent when it
    has one, else inside the control. The badge never takes mouse clicks. */
void attachLockBadge (juce::ImageComponent& badge, juce::Component& control, const juce::Image& image);

/** Shows the badge exactly while the control is visible and locked. */
void applyBadgeRule (juce::ImageComponent& badge, const juce::Component& control, bool locked);

/** Appends "Lock" or "Unlock" with its padlock icon (black recoloured to iconColour), a
    separator, "Lock All" and "Unlock All". */
void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

/** Options of a control's popup menu: opened at the mouse, items 24 pixels high. */
juce::PopupMenu::Options controlMenuOptions (juce::Component& control, const juce::MouseEvent& e);
} // namespace torsel
