#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <array>
#include <cstdlib>

namespace torsel
{
namespace
{
// The atoms JUCE 7's window system takes as they are found, 0 when missing.
constexpr std::array<const char*, 6> atomNames { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                                 "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" };

constexpr int connectionAttempts = 3;

// JUCE loads libX11 when it needs it, and so do we: the plug-in also runs where there is none.
void* openXlib()
{
    for (const auto* name : { "libX11.so.6", "libX11.so" })
        if (auto* handle = dlopen (name, RTLD_LAZY | RTLD_LOCAL))
            return handle;

    return nullptr;
}

template <typename Function>
Function* symbol (void* library, const char* name)
{
    return reinterpret_cast<Function*> (dlsym (library, name));
}

/** The display JUCE connects to. */
const char* juceDisplayName()
{
    const auto* name = std::getenv ("DISPLAY");
    return name != nullptr && *name != '\0' ? name : ":0.0";
}
} // namespace

ScopedWindowManagerAtoms::ScopedWindowManagerAtoms()
    : library (openXlib())
{
    if (library == nullptr)
        return;

    auto* openDisplay = symbol<decltype (XOpenDisplay)> (library, "XOpenDisplay");
    auto* internAtom = symbol<decltype (XInternAtom)> (library, "XInternAtom");

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // An X server resets when its last client leaves, and drops a connection still in its
    // handshake then; the next one waits for the reset to end. The plug-in's own window system
    // can be that last client, closing as a host deletes the instance it scanned with just
    // before it creates the next.
    Display* connection = nullptr;

    for (int attempt = 0; attempt < connectionAttempts && connection == nullptr; ++attempt)
        connection = openDisplay (juceDisplayName());

    display = connection;

    if (connection != nullptr)
        for (const auto* name : atomNames)
            internAtom (connection, name, False);
}

ScopedWindowManagerAtoms::~ScopedWindowManagerAtoms()
{
    if (display != nullptr)
        if (auto* closeDisplay = symbol<decltype (XCloseDisplay)> (library, "XCloseDisplay"))
            closeDisplay (static_cast<Display*> (display));

    if (library != nullptr)
        dlclose (library);
}
} // namespace torsel
