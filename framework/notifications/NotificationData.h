#pragma once

#include <juce_core/juce_core.h>

namespace torsel
{
/** One notice as the notifications window lists it. */
struct NotificationData
{
    juce::String title;   // first line, bold
    juce::String message; // second line
    juce::String link;    // opened by a click on the row; empty or "#" for none
    juce::String type;    // chooses the row's icon; a feed notice's id
};
} // namespace torsel
