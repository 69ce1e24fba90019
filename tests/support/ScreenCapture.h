#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

namespace testsupport
{
/** What an X window shows in an area of its own, its children included, read from the server
    on the connection given. */
juce::Image captureWindowArea (::_XDisplay* display, unsigned long window, juce::Rectangle<int> area);

/** What the screen of the process's X display shows, read from the server: the whole of it,
    or the part of it within the area. */
juce::Image captureScreen (std::optional<juce::Rectangle<int>> area = std::nullopt);
} // namespace testsupport
