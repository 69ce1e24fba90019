#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct _XDisplay;

namespace clap_test
{
/** A host's top-level X11 window, on its own connection to the X server, that a plug-in's
    editor is embedded in. Xvfb has no window manager: the window sits at the screen's
    top-left corner, so its coordinates are the screen's. It keeps whatever X error handler
    the process has: Xlib's default one ends the process at the first error. */
class X11ParentWindow
{
public:
    X11ParentWindow (uint32_t width, uint32_t height);
    ~X11ParentWindow();

    X11ParentWindow (const X11ParentWindow&) = delete;
    X11ParentWindow& operator= (const X11ParentWindow&) = delete;

    bool isOpen() const noexcept { return window != 0; }
    unsigned long getId() const noexcept { return window; }

    void setSize (uint32_t width, uint32_t height);

    /** Waits until the server has handled this connection's requests and reported their errors. */
    void sync() const;

    /** The window's pixels with its children's, as the screen shows them. */
    juce::Image capture() const;

    /** Where the window's top-left corner lies on the screen (a window manager moves it). */
    juce::Point<int> screenPosition() const;

    /** The number of windows embedded in this one. */
    int countChildren() const;

private:
    ::_XDisplay* display = nullptr;
    unsigned long window = 0;
    uint32_t width = 0, height = 0;
};
} // namespace clap_test
