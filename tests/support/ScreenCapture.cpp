/*
 * Reads pixels back from an X server as a JUCE RGB image. captureScreen opens its own connection
 * to the default display, clips the requested area to the screen and hands the root window to
 * captureWindowArea. That function fetches the area with XGetImage and converts it pixel by pixel.
 * Any failure yields an invalid image.
 */
#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace testsupport
{
juce::Image captureWindowArea (::_XDisplay* display, unsigned long window, juce::Rectangle<int> area)
{
    if (display == nullptr || area.isEmpty())
        return {};

    const auto destroyImage = [] (XImage* image) { XDestroyImage (image); };
    // The unique_ptr frees the XImage on every return path.
    const std::unique_ptr<XImage, decltype (destroyImage)> pixels (
        XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                   AllPlanes, ZPixmap),
        destroyImage);

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            // Takes red from bits 16-23, green from bits 8-15 and blue from bits 0-7, because each
            // cast keeps only the low eight bits; 0x336699 gives (0x33, 0x66, 0x99).
            bitmap.setPixelColour (x, y, juce::Colour ((juce::uint8) (pixel >> 16), (juce::uint8) (pixel >> 8), (juce::uint8) pixel));
        }

    return image;
}

juce::Image captureScreen (std::optional<juce::Rectangle<int>> area)
{
    const auto closeDisplay = [] (Display* display) { XCloseDisplay (display); };
    const std::unique_ptr<Display, decltype (closeDisplay)> display (XOpenDisplay (nullptr), closeDisplay);

    if (display == nullptr)
        return {};

    // Only what lies on the screen: the server refuses an area that reaches past it.
    const auto screen = juce::Rectangle<int> (DisplayWidth (display.get(), DefaultScreen (display.get())),
                                              DisplayHeight (display.get(), DefaultScreen (display.get())));
    return captureWindowArea (display.get(), DefaultRootWindow (display.get()), area.value_or (screen).getIntersection (screen));
}
} // namespace testsupport
