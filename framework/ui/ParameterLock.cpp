/*
 * Gives knobs and buttons shared lock handling: reading modifiers, remapping mouse buttons for
 * left-handed use, placing the padlock badge, and building the lock popup menu and its options.
 * attachLockBadge places the badge and hides it. applyBadgeRule only toggles its visibility
 * afterwards, so attach first.
 */
#include "ParameterLock.h"

#include "BinaryData.h"

namespace torsel
{
ModifierSource realtimeModifiers()
{
    // The lambda reads the modifiers each time it is called, not when it is made.
    return [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
}

juce::ModifierKeys swapButtonsForLeftHand (juce::ModifierKeys modifiers, bool leftHanded)
{
    if (! leftHanded)
        return modifiers;

    const auto keys = modifiers.withoutMouseButtons();

    // Right button down gives the left-button flag. Left, middle or no button gives the
    // right-button flag. The keyboard modifiers are kept either way.
    return modifiers.isRightButtonDown() ? keys.withFlags (juce::ModifierKeys::leftButtonModifier)
                                         : keys.withFlags (juce::ModifierKeys::rightButtonModifier);
}

juce::Image loadLockBadgeImage()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::lock_png, (size_t) BinaryData::lock_pngSize);
}

void attachLockBadge (juce::ImageComponent& badge, juce::Component& control, const juce::Image& image)
{
    badge.setVisible (false);

    if (auto* parent = control.getParentComponent())
    {
        parent->addChildComponent (badge);
        // Brought to the front so that it is painted over the control and any sibling added before
        // it.
        badge.toFront (false);
        // The bounds are set once here in the parent's coordinates, so a control moved later
        // leaves the badge at its old corner.
        badge.setBounds (control.getX() + 2, control.getY() + 2, 13, 13);
    }
    else
    {
        control.addChildComponent (badge);
        badge.setBounds (2, 2, 13, 13);
    }

    badge.setImage (image);
    badge.setInterceptsMouseClicks (false, false);
}

void applyBadgeRule (juce::ImageComponent& badge, const juce::Component& control, bool locked)
{
    badge.setVisible (control.isVisible() && locked);
}

static std::unique_ptr<juce::Drawable> makeIcon (const char* svg, int size, juce::Colour colour)
{
    auto icon = juce::Drawable::createFromImageData (svg, (size_t) size);

    // When the SVG cannot be parsed the icon is null and the menu item shows no icon.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);

    return icon;
}

void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
{
    if (locked)
        menu.addItem (unlockItem, "Unlock", true, false,
                      makeIcon (BinaryData::locksolid_svg, BinaryData::locksolid_svgSize, iconColour));
    else
        menu.addItem (lockItem, "Lock", true, false,
                      makeIcon (BinaryData::unlocksolid_svg, BinaryData::unlocksolid_svgSize, iconColour));

    menu.addSeparator();
    menu.addItem (lockAllItem, "Lock All");
    menu.addItem (unlockAllItem, "Unlock All");
}

juce::PopupMenu::Options controlMenuOptions (juce::Component& control, const juce::MouseEvent& e)
{
    // A zero-size area at the mouse's screen position makes the menu open at the pointer.
    return juce::PopupMenu::Options()
        .withTargetComponent (&control)
        .withTargetScreenArea (juce::Rectangle<int>().withPosition (e.getScreenPosition()))
        .withStandardItemHeight (24);
}
} // namespace torsel
