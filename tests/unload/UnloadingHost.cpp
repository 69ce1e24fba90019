// A host that unloads the built plug-in module at a chosen moment of the news check's libcurl
// load, run by the unload tests with that load made slow (SlowLibcurlLoad.c preloaded).
//
//   ostravel_unloading_host vst3|clap before|during|after deleted|alive STARTED LOADED
//
// It creates an instance, which schedules the news download, and processes a block; waits
// until the load has not begun yet, has begun (the file STARTED exists, LOADED not yet) or has
// ended (LOADED exists); then deletes the instance, or leaves it alive, and unloads the module.
// After an unload with the instance deleted it loads the module once more and does it all
// again, as a host does that scans a plug-in and then opens a project, and then exits, running
// the module's static destructors. Exit codes: 0 when every unload returned, 1 when the plug-in
// failed, 2 when the moment was missed.

#include "clap/ClapHost.h"
#include "host/PluginHost.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
enum class Moment
{
    beforeTheLoad,
    duringTheLoad,
    afterTheLoad
};

struct Markers
{
    juce::File started;
    juce::File loaded;
};

bool waitUntilExists (const juce::File& marker)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! marker.exists())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}

/** Returns once the moment has come; false when it passed before or never came. */
bool waitFor (Moment moment, const Markers& markers)
{
    switch (moment)
    {
        case Moment::beforeTheLoad: return ! markers.started.exists();
        case Moment::duringTheLoad: return waitUntilExists (markers.started) && ! markers.loaded.exists();
        case Moment::afterTheLoad:  return waitUntilExists (markers.loaded);
    }

    return false;
}

/** The VST3 module through JUCE's hosting, which unloads its modules when it shuts down. */
class Vst3Session
{
public:
    bool createInstance()
    {
        instance = plugin_host::createInstance (48000.0, 512);

        if (instance == nullptr)
            return false;

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        return true;
    }

    void deleteInstance() { instance.reset(); }
    void leaveInstanceAlive() { instance.release(); } // the host never deletes it
    void unloadModule() { hosting.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> hosting = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** The CLAP module through the test harness, which deinitialises and closes it. */
class ClapSession
{
public:
    bool createInstance()
    {
        instance = std::make_unique<clap_test::ClapInstance> (*module, "com.Ombrique.Ostravel");

        if (! instance->isValid() || ! instance->activate (48000.0, 1, 512))
            return false;

        clap_test::Channels io (2, 512);
        return instance->process (io, io, 512) == CLAP_PROCESS_CONTINUE;
    }

    void deleteInstance() { instance.reset(); }
    void leaveInstanceAlive() { instance.release(); }
    void unloadModule() { module.reset(); }

private:
    std::unique_ptr<clap_test::ClapModule> module = std::make_unique<clap_test::ClapModule> (OSTRAVEL_CLAP_PATH);
    std::unique_ptr<clap_test::ClapInstance> instance;
};

template <typename Session>
int unloadAt (Moment moment, bool leaveAlive, const Markers& markers)
{
    Session session;

    if (! session.createInstance())
        return 1;

    if (! waitFor (moment, markers))
        return 2;

    if (leaveAlive)
    {
        session.leaveInstanceAlive();
        session.unloadModule();

        // The instance's download may be starting now, and the TLS library under libcurl
        // fails when its exit handlers run beside that: no part of the unload, so this host
        // leaves without them.
        std::_Exit (0);
    }

    session.deleteInstance();
    session.unloadModule();

    Session again;

    if (! again.createInstance())
        return 1;

    again.deleteInstance();
    again.unloadModule();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
        return 1;

    const juce::StringArray moments { "before", "during", "after" };

    if (! moments.contains (argv[2]))
        return 1;

    const auto moment = static_cast<Moment> (moments.indexOf (argv[2]));
    const auto leaveAlive = std::strcmp (argv[3], "alive") == 0;
    const Markers markers { juce::File (argv[4]), juce::File (argv[5]) };

    return std::strcmp (argv[1], "clap") == 0 ? unloadAt<ClapSession> (moment, leaveAlive, markers)
                                              : unloadAt<Vst3Session> (moment, leaveAlive, markers);
}
