#include "JuceLifetime.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

namespace juce
{
// JUCE's Linux message loop step, which JUCE's own plug-in wrappers call from the host's loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ostravel::clap::JuceLifetime
{
namespace
{
std::mutex mutex;
int users = 0;
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
} // namespace

void acquire()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (users++ == 0)
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void release()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (users > 0 && --users == 0)
        initialiser.reset();
}

void adoptCallingThreadAsMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace ostravel::clap::JuceLifetime
