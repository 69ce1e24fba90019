#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** The font in the typeface that the component's look-and-feel picks for it, as a label's
    text gets it, so that plain painted text matches the labels around it. */
inline juce::Font lookAndFeelFont (juce::Component& component, const juce::Font& font)
{
    if (auto typeface = component.getLookAndFeel().getTypefaceForFont (font))
        return juce::Font (typeface).withHeight (font.getHeight());

    return font;
}
} // namespace torsel
