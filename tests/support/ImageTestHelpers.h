#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testsupport
{
/** True when both images have the same size and every pixel is equal. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** The grey the test hosts fill their windows with, so what the editor has not painted shows. */
inline const juce::Colour hostWindowGrey { 0xff404040 };

/** The share of the area's pixels that differ from the host window's own grey. */
inline double paintedShare (const juce::Image& image, juce::Rectangle<int> area)
{
    int painted = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            painted += image.getPixelAt (x, y) != hostWindowGrey ? 1 : 0;

    return area.isEmpty() ? 0.0 : painted / (double) (area.getWidth() * area.getHeight());
}

/** The editor's controls: all but the top bar, whose text field may blink. */
inline juce::Image controlsOf (const juce::Image& screen)
{
    return screen.getClippedImage (screen.getBounds().withTrimmedTop (screen.getHeight() / 5));
}

/** Whether the latest of two captures taken a moment apart shows the editor's area wholly
    painted and its controls as they were: the editor as a user sees it before a click. */
inline bool showsTheEditorSettled (const juce::Image& previous, const juce::Image& current, juce::Rectangle<int> editorArea)
{
    return paintedShare (current, editorArea) > 0.999 && previous.isValid() && samePixels (controlsOf (previous), controlsOf (current));
}
} // namespace testsupport
