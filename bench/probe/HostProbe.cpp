// A small plug-in host in a fresh process, for the times a user waits for:
//
//   ostravel_host_probe first-frame <plugin> <window scale> [<brightness> <contrast>]
//     shows the host's window, loads the plug-in and at once opens its editor in that window,
//     as the first editor of the process, and prints the milliseconds from createEditor
//     to the settled first frame; then closes the editor and does the same again. Then the
//     processor milliseconds the probe used for each (all threads, the quiet second after the
//     frame included): "first reopen firstProcessor reopenProcessor". The settled frame is
//     the last change of the screen's pixels that the X server reports (Damage extension)
//     once the editor shows in the middle of the host's black window and a second passes
//     without another. Needs an X server with nothing else drawing on it.
//
//   ostravel_host_probe instance <plugin>
//     loads the plug-in's file, scans it, creates and prepares one instance and deletes it,
//     as a host's scan or project load does. Time the whole process from outside.
//
// <plugin> is a .vst3 bundle or the URI of an LV2 plug-in. The probe runs in an empty
// temporary data folder whose news check goes to a loopback port that refuses connections.

#include "../PluginLoading.h"
#include "../ScratchDataFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/resource.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace juce
{
// JUCE's own dispatch step, what MessageManager::runDispatchLoopUntil runs.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** The processor time this process has used, all its threads together. */
double processorMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

void pumpMessagesUntil (const std::function<bool()>& done)
{
    while (! done())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Watches the whole screen on a connection of its own: the time of the latest change of any
    window's pixels that the X server reports, and whether a probe pixel has shown something
    other than the host's black since it was set. */
class ScreenChanges
{
public:
    ScreenChanges()
    {
        int eventBase = 0, errorBase = 0;

        if (display == nullptr || ! XDamageQueryExtension (display, &eventBase, &errorBase))
            return;

        damageEvent = eventBase + XDamageNotify;
        XDamageCreate (display, DefaultRootWindow (display), XDamageReportRawRectangles);
        XSync (display, False);
        watcher = std::thread ([this] { watch(); });
    }

    ~ScreenChanges()
    {
        stop = true;

        if (watcher.joinable())
            watcher.join();

        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isWatching() const { return watcher.joinable(); }

    /** Milliseconds from `start` to the last change after it, once the editor has shown at the
        probe pixel and a second has passed without a change; -1 when the editor has not shown
        within 20 s. A second is longer than any pause between an editor's paints. */
    double waitForEditorFrame (double start, juce::Point<int> probe)
    {
        probePixel = { probe.x, probe.y };
        editorShown = false;
        pumpMessagesUntil ([&] { return editorShown ? nowMs() - lastChange.load() > 1000.0 : nowMs() - start > 20000.0; });
        probePixel = { -1, -1 };
        return editorShown ? lastChange.load() - start : -1.0;
    }

    /** Returns once a second has passed without a change. */
    void waitUntilQuiet() const
    {
        pumpMessagesUntil ([&] { return nowMs() - lastChange.load() > 1000.0; });
    }

private:
    void watch()
    {
        pollfd connection { ConnectionNumber (display), POLLIN, 0 };

        while (! stop)
        {
            poll (&connection, 1, 20);

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type != damageEvent)
                    continue;

                lastChange = nowMs();
                const auto probe = probePixel.load();

                if (probe.x >= 0 && ! editorShown)
                    editorShown = (pixelAt (probe.x, probe.y) & 0xffffff) != 0;
            }
        }
    }

    unsigned long pixelAt (int x, int y) const
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
            return 0;

        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return pixel;
    }

    struct Pixel
    {
        int x, y;
    };

    Display* display = XOpenDisplay (nullptr);
    int damageEvent = -1;
    std::atomic<double> lastChange { 0.0 };
    std::atomic<Pixel> probePixel { Pixel { -1, -1 } };
    std::atomic<bool> editorShown { false };
    std::atomic<bool> stop { false };
    std::thread watcher;
};

/** A host's window at the top-left corner of the screen, shown before any editor (as a
    host's own window is), which holds the plug-in's editor while it is open. */
class HostWindow : public juce::Component
{
public:
    HostWindow()
    {
        setBounds (0, 0, 400, 200);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override { closeEditor(); }

    bool openEditor (juce::AudioPluginInstance& instance)
    {
        editor.reset (instance.createEditorIfNeeded());

        if (editor == nullptr)
            return false;

        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        return true;
    }

    void closeEditor() { editor.reset(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

int firstFrame (const juce::String& plugin)
{
    ScreenChanges screen;

    if (! screen.isWatching())
    {
        std::cerr << "no X server with the Damage extension\n";
        return 1;
    }

    // The host's own window is up before the plug-in is inserted, and its editor is opened
    // at once, as when a user inserts an effect.
    HostWindow window;
    screen.waitUntilQuiet();
    auto instance = loadPlugin (plugin, 48000.0, 256);

    if (instance == nullptr)
    {
        std::cerr << "cannot load " << plugin << "\n";
        return 1;
    }

    juce::StringArray figures, processorFigures;

    for (int opening = 0; opening < 2; ++opening)
    {
        const auto start = nowMs();
        const auto processorAtStart = processorMs();

        if (! window.openEditor (*instance))
        {
            std::cerr << plugin << " has no editor\n";
            return 1;
        }

        figures.add (juce::String (screen.waitForEditorFrame (start, window.getLocalBounds().getCentre()), 1));
        processorFigures.add (juce::String (processorMs() - processorAtStart, 1));
        window.closeEditor();
        screen.waitUntilQuiet();
    }

    figures.addArray (processorFigures);

    std::cout << figures.joinIntoString (" ") << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto& plugin = arguments[1];

    const auto isFirstFrame = arguments[0] == "first-frame" && (arguments.size() == 3 || arguments.size() == 5);

    if (! (isFirstFrame || (arguments[0] == "instance" && arguments.size() == 2)))
    {
        std::cerr << "usage: ostravel_host_probe first-frame <plugin> <window scale> [<brightness> <contrast>] | instance <plugin>\n";
        return 2;
    }

    const ScratchDataFolder dataFolder;
    dataFolder.writeSettings ("Ombrique.oqs", "OMBRIQUE_GLOBAL_SETTINGS", "OQ-pnEndpoint=\"http://127.0.0.1:1/\"");

    if (isFirstFrame)
    {
        // A tint, when given, is stored as a user would have chosen it.
        const auto tint = arguments.size() == 5 ? " Brightness=\"" + arguments[3] + "\" Contrast=\"" + arguments[4] + "\"" : juce::String();
        dataFolder.writeSettings ("Ostravel.oqs", "Ostravel_GLOBAL_SETTINGS", "WindowSize=\"" + arguments[2] + "\"" + tint);
    }

    // Without an application object JUCE installs no X error handler, and a window on a bare
    // X server ends the process; a null application makes it install one.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juce;

    if (isFirstFrame)
        return firstFrame (plugin);

    return loadPlugin (plugin, 48000.0, 256) != nullptr ? 0 : 1;
}
