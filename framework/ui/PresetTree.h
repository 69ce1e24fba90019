#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace torsel
{
/** How much one scan of the presets folder may read before it stops and lists what it has. */
struct PresetScanLimits
{
    int maxEntries = 50000;   // folder entries read, of any kind
    double maxSeconds = 3.0;
};

/** One folder of the presets tree, in menu order: its subfolders (each sorted by name), then
    its preset files (sorted by name). */
struct PresetFolder
{
    struct Preset
    {
        juce::String name; // the file name without its extension
        juce::String path; // the full path
    };

    juce::String name;
    std::vector<PresetFolder> subfolders;
    std::vector<Preset> presets;
};

/** What one scan of the presets folder found, and how to tell later whether the folder changed
    since. */
class PresetTree
{
public:
    /** Reads the tree under the folder. Links to folders are followed only when their target
        lies inside the folder, and each real folder is listed once (so links back up the tree
        end); hidden entries count; names that are not well-formed UTF-8, and paths that an
        XML document cannot hold (a control character, say), are left out. The scan
        stops at the limits, or when stopRequested says so, and keeps what it read. */
    static PresetTree scan (const juce::File& presetsFolder, const PresetScanLimits& limits,
                            const std::function<bool()>& stopRequested);

    /** The folder that was scanned. */
    const juce::File& getFolder() const noexcept { return folder; }
    const PresetFolder& getRoot() const noexcept { return root; }
    /** False when a limit (or a stop) cut the scan short. */
    bool isComplete() const noexcept { return complete; }

    /** True while no folder the scan read has been changed, replaced or removed since; checks
        only the folders' own entries (stat), not their contents. */
    bool isUpToDate() const;

private:
    /** A folder as the scan saw it: a file added, removed or renamed in it changes its time. */
    struct FolderStamp
    {
        std::string path;
        unsigned long long device = 0, inode = 0;
        long long modifiedSeconds = 0, modifiedNanoseconds = 0;

        static FolderStamp of (const std::string& path);
        bool operator== (const FolderStamp& other) const noexcept;
    };

    class Scan;

    juce::File folder;
    PresetFolder root;
    bool complete = true;
    std::vector<FolderStamp> stamps;
    long long startedAtSeconds = 0;
};
} // namespace torsel
