/*
 * Runs preset scans on a background thread fed through a single pending slot. Requests on the
 * message thread overwrite the slot and signal wakeUp. run swaps the slot out, answers it, and
 * posts the result back through callAsync. A process-wide LastList keeps the last scan not cut by
 * a stop, so a later loader can only check it. Request numbers let isBusy compare what was asked
 * with what was delivered.
 */
#include "PresetListLoader.h"

namespace torsel
{
namespace
{
/** The last list read in this process. */
struct LastList
{
    // The loader thread writes the tree while the message thread reads it through lastListOf.
    std::mutex mutex;
    PresetListLoader::Tree tree;

    static LastList& get()
    {
        // Made on first use and shared by every loader in the process.
        static LastList last;
        return last;
    }
};
} // namespace

PresetListLoader::PresetListLoader (const PresetScanLimits& limitsToUse, std::function<void (Tree)> newList)
    : juce::Thread ("Preset list"),
      limits (limitsToUse),
      receiver (std::make_shared<Receiver> (Receiver { std::move (newList), 0 }))
{
}

PresetListLoader::~PresetListLoader()
{
    // A scan under way sees the request at its next entry.
    signalThreadShouldExit();
    // Wakes a thread blocked in wait (-1); without it stopThread (-1) would wait forever.
    wakeUp.signal();
    stopThread (-1);
}

PresetListLoader::Tree PresetListLoader::lastListOf (const juce::File& presetsFolder)
{
    auto& last = LastList::get();
    const std::lock_guard lock (last.mutex);
    return last.tree != nullptr && last.tree->getFolder() == presetsFolder ? last.tree : nullptr;
}

void PresetListLoader::read (const juce::File& presetsFolder)
{
    request (presetsFolder, nullptr);
}

void PresetListLoader::readWhenChanged (const juce::File& presetsFolder, Tree known)
{
    // With no known list, the process's last list of that folder is checked. With neither, the
    // folder is read anew.
    request (presetsFolder, known != nullptr ? known : lastListOf (presetsFolder));
}

void PresetListLoader::request (const juce::File& presetsFolder, Tree known)
{
    {
        const std::lock_guard lock (mutex);

        // A request not yet taken is merged into this one; reading anew wins over checking.
        if (pending.has_value() && pending->known == nullptr)
            known = nullptr;

        pending = Request { presetsFolder, std::move (known), ++requested };
    }

    if (! isThreadRunning())
        startThread();

    wakeUp.signal();
}

void PresetListLoader::run()
{
    while (! threadShouldExit())
    {
        std::optional<Request> work;

        {
            const std::lock_guard lock (mutex);
            // Empties pending, so a request made during the scan fills it again and is taken on
            // the next loop.
            std::swap (work, pending);
        }

        if (! work.has_value())
        {
            // A signal sent before this wait stays set, so a request arriving between the swap and
            // the wait is not missed.
            wakeUp.wait (-1);
            continue;
        }

        const auto tree = answer (*work);

        if (threadShouldExit())
            return;

        juce::MessageManager::callAsync ([weakReceiver = std::weak_ptr<Receiver> (receiver), tree, number = work->number]
        {
            if (const auto target = weakReceiver.lock())
            {
                // answered never goes down, so isBusy stays false only once the newest request is
                // answered.
                target->answered = juce::jmax (target->answered, number);
                target->newList (tree);
            }
        });
    }
}

PresetListLoader::Tree PresetListLoader::answer (const Request& work)
{
    // Null tells the receiver that nothing changed.
    if (work.known != nullptr && work.known->getFolder() == work.folder && work.known->isUpToDate())
        return nullptr;

    auto tree = std::make_shared<const PresetTree> (PresetTree::scan (work.folder, limits, [this] { return threadShouldExit(); }));

    // A scan cut short by shutdown is not kept as the last list.
    if (! threadShouldExit())
    {
        auto& last = LastList::get();
        const std::lock_guard lock (last.mutex);
        last.tree = tree;
    }

    return tree;
}
} // namespace torsel
