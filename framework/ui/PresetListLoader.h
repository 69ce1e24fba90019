#pragma once

#include "PresetTree.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace torsel
{
/** Reads the presets folder on a thread of its own, so that a big tree never stalls the
    host's message thread, and hands each new list to the message thread.

    The last list read in this process is kept, so that the next editor starts with it and
    only checks in the background whether the folder changed since.

    Message thread: the constructor, the requests, the destructor and the callback. */
class PresetListLoader : private juce::Thread
{
public:
    using Tree = std::shared_ptr<const PresetTree>;

    /** newList is called on the message thread with each list read, and after a check found
        nothing changed with null. */
    PresetListLoader (const PresetScanLimits& limits, std::function<void (Tree)> newList);
    ~PresetListLoader() override;

    /** The list last read from that folder in this process, or null. */
    static Tree lastListOf (const juce::File& presetsFolder);

    /** Reads the folder anew. */
    void read (const juce::File& presetsFolder);

    /** Reads the folder anew only when it differs from the known list (or there is none). */
    void readWhenChanged (const juce::File& presetsFolder, Tree known);

    /** Whether a request has not been answered yet. */
    bool isBusy() const noexcept { return receiver->answered < requested; }

private:
    struct Request
    {
        juce::File folder;
        Tree known; // null: read in any case
        int number = 0;
    };

    void request (const juce::File& presetsFolder, Tree known);
    void run() override;
    Tree answer (const Request& work);

    /** What answers reach on the message thread; gone with the loader. */
    struct Receiver
    {
        std::function<void (Tree)> newList;
        int answered = 0;
    };

    const PresetScanLimits limits;
    const std::shared_ptr<Receiver> receiver;
    std::mutex mutex;
    std::optional<Request> pending;
    juce::WaitableEvent wakeUp;
    int requested = 0;

    JUCE_DECLARE_NON_COPYABLE (PresetListLoader)
};
} // namespace torsel
