#pragma once

namespace torsel
{
/** Makes sure the X server knows the window-manager atoms that JUCE's window system looks up
    only if they already exist (WM_PROTOCOLS, WM_STATE and the protocols it lists) but then
    uses all the same. On a server without a window manager they are missing, and JUCE's first
    window raises BadAtom errors, which end a host that keeps Xlib's default error handler.

    Make one just before something starts JUCE's window system (an editor's first window). It
    creates the atoms on a connection of its own (made again when a resetting server drops it)
    and keeps that open while it lives, so the server cannot reset and forget them before JUCE
    has connected. Without libX11 or an X server it does nothing. */
class ScopedWindowManagerAtoms
{
public:
    ScopedWindowManagerAtoms();
    ~ScopedWindowManagerAtoms();

    ScopedWindowManagerAtoms (const ScopedWindowManagerAtoms&) = delete;
    ScopedWindowManagerAtoms& operator= (const ScopedWindowManagerAtoms&) = delete;

private:
    void* library = nullptr;
    void* display = nullptr;
};
} // namespace torsel
