/* The smallest CLAP host that shows an editor: plain C and Xlib with Xlib's default error
   handler, which ends the process on the first X error. It opens the plug-in's editor in its
   own top-level window, runs the plug-in's timers for a while, and closes everything again.

   Usage: MinimalX11Host PLUGIN.clap PLUGIN_ID, on an X server that no window manager or other
   client has prepared (a fresh Xvfb).
   Exit status 0 when the editor opened, ran and closed; 1 with a message otherwise; the
   default error handler's own status on an X error. */

#define _POSIX_C_SOURCE 200809L /* nanosleep */

#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/host.h>

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#define MAX_TIMERS 16

static struct
{
    uint32_t periodMs[MAX_TIMERS];
    int live[MAX_TIMERS];
    int count;
} timers;

static bool registerTimer (const clap_host_t* host, uint32_t periodMs, clap_id* timerId)
{
    (void) host;

    if (timers.count == MAX_TIMERS)
        return false;

    timers.periodMs[timers.count] = periodMs;
    timers.live[timers.count] = 1;
    *timerId = (clap_id) timers.count++;
    return true;
}

static bool unregisterTimer (const clap_host_t* host, clap_id timerId)
{
    (void) host;

    if (timerId >= (clap_id) timers.count || ! timers.live[timerId])
        return false;

    timers.live[timerId] = 0;
    return true;
}

static const clap_host_timer_support_t hostTimers = { registerTimer, unregisterTimer };

static const void* getExtension (const clap_host_t* host, const char* id)
{
    (void) host;
    return strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &hostTimers : NULL;
}

static void ignoreRequest (const clap_host_t* host)
{
    (void) host;
}

static const clap_host_t host = {
    CLAP_VERSION_INIT, NULL, "Minimal X11 host", "Ostravel tests", NULL, "1.0",
    getExtension, ignoreRequest, ignoreRequest, ignoreRequest
};

static int fail (const char* what)
{
    fprintf (stderr, "MinimalX11Host: %s\n", what);
    return 1;
}

static void sleepMs (long ms)
{
    const struct timespec pause = { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep (&pause, NULL);
}

/* Runs every live timer of the plug-in for about the given time, in steps of its shortest
   period (at least 10 ms), and lets the X server answer in between. */
static void runTimers (Display* display, const clap_plugin_t* plugin, const clap_plugin_timer_support_t* onTimer, long totalMs)
{
    for (long elapsed = 0; elapsed < totalMs; elapsed += 10)
    {
        for (int i = 0; i < timers.count; ++i)
            if (timers.live[i])
                onTimer->on_timer (plugin, (clap_id) i);

        XSync (display, False);
        sleepMs (10);
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: MinimalX11Host PLUGIN.clap PLUGIN_ID");

    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
        return fail ("no X server");

    /* A window manager (or any earlier client) may have created the atoms that the plug-in's
       window system needs; then this run would prove nothing about a bare server. */
    if (XInternAtom (display, "WM_PROTOCOLS", True) != None)
        return fail ("the X server already knows WM_PROTOCOLS: run this on a server of its own");

    const int screen = DefaultScreen (display);
    const Window parent = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 900, 445, 0,
                                               BlackPixel (display, screen), BlackPixel (display, screen));
    XMapWindow (display, parent);
    XSync (display, False);

    void* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (module == NULL)
        return fail (dlerror());

    const clap_plugin_entry_t* entry = (const clap_plugin_entry_t*) dlsym (module, "clap_entry");

    if (entry == NULL || ! entry->init (argv[1]))
        return fail ("no clap_entry");

    const clap_plugin_factory_t* factory = (const clap_plugin_factory_t*) entry->get_factory (CLAP_PLUGIN_FACTORY_ID);
    const clap_plugin_t* plugin = factory != NULL ? factory->create_plugin (factory, &host, argv[2]) : NULL;

    if (plugin == NULL || ! plugin->init (plugin))
        return fail ("the plug-in was not created");

    const clap_plugin_gui_t* gui = (const clap_plugin_gui_t*) plugin->get_extension (plugin, CLAP_EXT_GUI);
    const clap_plugin_timer_support_t* onTimer = (const clap_plugin_timer_support_t*) plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT);

    if (gui == NULL || onTimer == NULL)
        return fail ("the plug-in has no gui or timer extension");

    if (! gui->create (plugin, CLAP_WINDOW_API_X11, false))
        return fail ("gui.create failed");

    uint32_t width = 0, height = 0;
    clap_window_t window;
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;

    if (! gui->get_size (plugin, &width, &height) || ! gui->set_parent (plugin, &window) || ! gui->show (plugin))
        return fail ("the editor did not open");

    XResizeWindow (display, parent, width, height);
    runTimers (display, plugin, onTimer, 1500);

    gui->hide (plugin);
    runTimers (display, plugin, onTimer, 200);
    gui->destroy (plugin);
    plugin->destroy (plugin);
    entry->deinit();
    XSync (display, False);

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    printf ("MinimalX11Host: the editor opened at %u x %u and closed without an X error\n", width, height);
    return 0;
}
