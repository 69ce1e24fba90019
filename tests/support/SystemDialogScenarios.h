#pragma once

#include "PresetSteppingScenarios.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

// What a user types into the editor right after the system's own Save dialog (zenity) had the
// keyboard focus, under a window manager, told once for every plug-in format.
namespace testing_presets
{
/** Whether the top-level window that has the keyboard focus has this title. */
inline bool windowWithFocusIs (const juce::String& title)
{
    return std::system (("xdotool getwindowfocus getwindowname 2>/dev/null | grep -qx '" + title + "'").toRawUTF8()) == 0;
}

/** Whether a shown top-level window has this title. */
inline bool windowIsShown (const juce::String& title)
{
    return std::system (("xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1").toRawUTF8()) == 0;
}

/** The xdotool command for a click at a point of the editor at scale 1, the pointer moved
    there from one pixel beside it (a synchronous move onto the point it rests on never ends). */
inline juce::StringArray clickCommandAt (HostSession& session, juce::Point<int> point)
{
    const auto at = session.editorOrigin() + point;
    return { "mousemove", "--sync", juce::String (at.x + 1), juce::String (at.y),
             "mousemove", "--sync", juce::String (at.x), juce::String (at.y), "click", "1" };
}

/** Whether the Master Mix knob's value box (63 x 28 at (780, 147), light on the dark editor)
    shows. */
inline bool mixValueBoxShows (HostSession& session)
{
    const auto box = session.editorImage().getClippedImage ({ 790, 152, 43, 18 });
    float brightness = 0.0f;

    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            brightness += box.getPixelAt (x, y).getPerceivedBrightness();

    return box.isValid() && brightness / (float) (box.getWidth() * box.getHeight()) > 0.6f;
}

/** The system dialog saves a preset under the name typed; once it has closed, a Shift-click
    on the Master Mix knob opens its value box, and the value typed there and Return reach the
    host. Twice: the second time the box had the keyboard focus when the dialog took it. */
inline void expectTheValueBoxToTakeTheKeysRightAfterTheSystemSaveDialog (const SessionOpener& open)
{
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "zenity is missing";
    ASSERT_EQ (std::system ("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"), 0) << "no window manager";
    const auto userFolder = juce::File (juce::String (emptiedPresetsFolder())).getChildFile ("User");
    const auto session = open (true);
    ASSERT_NE (session, nullptr);

    for (const auto value : { 10, 30 })
    {
        SCOPED_TRACE (value);
        const auto name = "Before" + juce::String (value);

        // The save button: 31 x 25 at (525, 10). A loaded machine starts zenity slowly.
        ASSERT_TRUE (session->xdotool (clickCommandAt (*session, { 540, 22 })));
        ASSERT_TRUE (session->runUntil ([] { return windowWithFocusIs ("Save Preset"); }, 60000));
        ASSERT_TRUE (session->xdotool ({ "key", "ctrl+a", "type", "--delay", "20", name }));
        ASSERT_TRUE (session->xdotool ({ "key", "Return" }));
        ASSERT_TRUE (session->runUntil ([&] { return userFolder.getChildFile (name + ".oqp").existsAsFile() && ! windowIsShown ("Save Preset"); }, 30000));

        // Shift stays down until the box shows, as a user holds it: the knob reads the keys held
        // when the host gets round to the press, which a loaded machine does late.
        ASSERT_TRUE (session->xdotool ({ "keydown", "shift" }));
        ASSERT_TRUE (session->xdotool (clickCommandAt (*session, { 810, 205 })));
        const auto boxShown = session->runUntil ([&] { return mixValueBoxShows (*session); }, loadTimeoutMs);
        ASSERT_TRUE (session->xdotool ({ "keyup", "shift" }));
        ASSERT_TRUE (boxShown);
        ASSERT_TRUE (session->xdotool ({ "type", "--delay", "20", juce::String (value) }));
        ASSERT_TRUE (session->xdotool ({ "key", "Return" }));
        EXPECT_TRUE (session->runUntil (mixIs (*session, value / 100.0), loadTimeoutMs)) << session->values()[masterMixIndex];

        ASSERT_TRUE (session->xdotool ({ "key", "Escape" }));
        ASSERT_TRUE (session->runUntil ([&] { return ! mixValueBoxShows (*session); }, loadTimeoutMs));
    }
}
} // namespace testing_presets
