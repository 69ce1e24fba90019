#include "PresetTree.h"

#include "framework/io/FolderReader.h"
#include "framework/io/UntrustedText.h"
#include "framework/settings/PluginSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <set>

namespace torsel
{
namespace
{
// Deeper folder trees than this are not listed: a menu that deep cannot be used anyway, and the
// scan recurses once per level.
constexpr int maximumFolderDepth = 16;

// A folder changed within this long before a scan may change again with the same time stamp
// (file systems keep times in ticks, some in whole seconds), so it is never taken as settled.
constexpr long long settleSeconds = 2;

bool isPresetFileName (const juce::String& name)
{
    return name.endsWith (PluginSettings::presetFileExtension);
}

/** Items keyed by their file name, in natural order of the names, letter case ignored. */
template <typename Item>
std::vector<Item> inNameOrder (std::vector<std::pair<juce::String, Item>> named)
{
    std::sort (named.begin(), named.end(), [] (const auto& a, const auto& b) { return a.first.compareNatural (b.first, false) < 0; });

    std::vector<Item> items;
    items.reserve (named.size());

    for (auto& [name, item] : named)
        items.push_back (std::move (item));

    return items;
}

/** A folder entry's file; not getChildFile, which reads a name starting with "~" as a home folder. */
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

/** A state names its current preset by the file's full path, and a path that an XML document
    cannot hold would make every state saved with it unreadable: such a file or folder is left
    out, as one whose name is not UTF-8 is. */
bool canStandInAState (const juce::File& file)
{
    return isXmlStorableText (file.getFullPathName());
}

bool isInside (const juce::String& path, const juce::String& folder)
{
    return path.startsWith (folder) && path[folder.length()] == '/';
}
} // namespace

//==============================================================================
PresetTree::FolderStamp PresetTree::FolderStamp::of (const std::string& path)
{
    FolderStamp stamp;
    stamp.path = path;
    struct stat info {};

    if (::stat (path.c_str(), &info) == 0)
    {
        stamp.device = (unsigned long long) info.st_dev;
        stamp.inode = (unsigned long long) info.st_ino;
        stamp.modifiedSeconds = (long long) info.st_mtim.tv_sec;
        stamp.modifiedNanoseconds = (long long) info.st_mtim.tv_nsec;
    }

    return stamp;
}

bool PresetTree::FolderStamp::operator== (const FolderStamp& other) const noexcept
{
    return path == other.path && device == other.device && inode == other.inode
        && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

//==============================================================================
/** One walk through the tree: the budget it may spend and the real folders it has listed. */
class PresetTree::Scan
{
public:
    Scan (PresetTree& treeToFill, const PresetScanLimits& limits, const std::function<bool()>& stop)
        : tree (treeToFill),
          entriesLeft (limits.maxEntries),
          deadline (juce::Time::getMillisecondCounterHiRes() + limits.maxSeconds * 1000.0),
          stopRequested (stop)
    {
    }

    void run()
    {
        const auto rootRealPath = realPathOf (tree.folder);

        if (! rootRealPath.has_value())
        {
            // Noted all the same, so that the folder's creation counts as a change.
            tree.stamps.push_back (FolderStamp::of (tree.folder.getFullPathName().toStdString()));
            return;
        }

        insideOf = *rootRealPath;
        visited.insert (insideOf.toStdString());
        readFolder (tree.root, tree.folder, insideOf, 0);
    }

private:
    struct Subfolder
    {
        juce::File folder;  // where its presets are reached (a link's target)
        juce::String realPath;
    };

    void readFolder (PresetFolder& into, const juce::File& folder, const juce::String& realPath, int depth)
    {
        tree.stamps.push_back (FolderStamp::of (realPath.toStdString()));

        std::vector<std::pair<juce::String, Subfolder>> subfolders;
        std::vector<std::pair<juce::String, PresetFolder::Preset>> presets;
        FolderReader reader (folder);

        while (const auto entry = reader.next())
        {
            if (! spendOneEntry())
                break;

            if (entry->name.isEmpty())
                continue;

            const auto child = childOf (folder, entry->name);

            if (entry->kind == FolderReader::Kind::folder && depth < maximumFolderDepth)
            {
                if (auto subfolder = listedSubfolder (child, realPath + "/" + entry->name, entry->isLink))
                    subfolders.emplace_back (subfolder->folder.getFileName(), std::move (*subfolder));
            }
            else if (entry->kind == FolderReader::Kind::file && isPresetFileName (entry->name) && canStandInAState (child))
            {
                presets.emplace_back (entry->name, PresetFolder::Preset { child.getFileNameWithoutExtension(), child.getFullPathName() });
            }
        }

        into.presets = inNameOrder (std::move (presets));

        for (const auto& subfolder : inNameOrder (std::move (subfolders)))
        {
            into.subfolders.push_back ({ subfolder.folder.getFileName(), {}, {} });
            readFolder (into.subfolders.back(), subfolder.folder, subfolder.realPath, depth + 1);
        }
    }

    /** A subfolder is listed once; a link only when it leads to a folder inside the tree, and
        then under its target's name. */
    std::optional<Subfolder> listedSubfolder (const juce::File& subfolder, const juce::String& realPath, bool isLink)
    {
        Subfolder listed { subfolder, realPath };

        if (isLink)
        {
            const auto target = realPathOf (subfolder);

            if (! target.has_value() || ! isInside (*target, insideOf))
                return std::nullopt;

            listed = { linkTargetOf (subfolder), *target };
        }

        if (! canStandInAState (listed.folder))
            return std::nullopt;

        if (! visited.insert (listed.realPath.toStdString()).second)
            return std::nullopt;

        return listed;
    }

    bool spendOneEntry()
    {
        if (--entriesLeft < 0 || juce::Time::getMillisecondCounterHiRes() > deadline || stopRequested())
            tree.complete = false;

        return tree.complete;
    }

    PresetTree& tree;
    int entriesLeft;
    const double deadline;
    const std::function<bool()>& stopRequested;
    juce::String insideOf;
    std::set<std::string> visited;
};

//==============================================================================
PresetTree PresetTree::scan (const juce::File& presetsFolder, const PresetScanLimits& limits,
                             const std::function<bool()>& stopRequested)
{
    PresetTree tree;
    tree.folder = presetsFolder;
    tree.startedAtSeconds = (long long) std::time (nullptr);
    Scan (tree, limits, stopRequested).run();
    return tree;
}

bool PresetTree::isUpToDate() const
{
    return std::all_of (stamps.begin(), stamps.end(), [this] (const FolderStamp& stamp)
                        { return stamp.modifiedSeconds < startedAtSeconds - settleSeconds && FolderStamp::of (stamp.path) == stamp; });
}
} // namespace torsel
