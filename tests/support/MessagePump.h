#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own dispatch step (what MessageManager::runDispatchLoopUntil runs, which the
// product library does not compile in because it has no modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testsupport
{
/** Runs the message loop on the calling (message) thread for the given time: timers,
    asynchronous messages, animations and X events are delivered meanwhile. */
inline void pumpMessages (int milliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        pumpMessages (1);
    }

    return true;
}
} // namespace testsupport
