/*
 * Opens its own Xlib connection and maps a plain window of the given size on the default screen,
 * then syncs so the window exists before anything embeds into it. All later calls go through that
 * connection. If the display cannot be opened, the display stays null and the window id stays 0,
 * so isOpen is false and the destructor does nothing. capture syncs first so that pending drawing
 * reaches the server before pixels are read.
 */
#include "X11ParentWindow.h"

#include "tests/support/ImageTestHelpers.h"
#include "tests/support/ScreenCapture.h"

#include <X11/Xlib.h>

namespace clap_test
{
X11ParentWindow::X11ParentWindow (uint32_t w, uint32_t h)
    : width (w), height (h)
{
    // XInitThreads must come before any other Xlib call in the process for Xlib to be used from
    // several threads.
    XInitThreads();
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, width, height, 0,
                                  BlackPixel (display, screen),
                                  testsupport::hostWindowGrey.getARGB() & 0xffffffu);
    XMapWindow (display, window);
    XSync (display, False);
}

X11ParentWindow::~X11ParentWindow()
{
    if (display == nullptr)
        return;

    if (window != 0)
        XDestroyWindow (display, window);

    XCloseDisplay (display);
}

void X11ParentWindow::setSize (uint32_t w, uint32_t h)
{
    width = w;
    height = h;
    XResizeWindow (display, window, width, height);
    XSync (display, False);
}

void X11ParentWindow::sync() const
{
    XSync (display, False);
}

juce::Image X11ParentWindow::capture() const
{
    sync();
    return testsupport::captureWindowArea (display, window, { (int) width, (int) height });
}

juce::Point<int> X11ParentWindow::screenPosition() const
{
    int x = 0, y = 0;
    Window child = 0;
    // Translates the window's origin into root coordinates; the child window that is found is not
    // used.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y };
}

int X11ParentWindow::countChildren() const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // A zero return means the query failed, and no list is allocated then.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    if (children != nullptr)
        XFree (children);

    return (int) count;
}
} // namespace clap_test
