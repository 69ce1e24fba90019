#include "ComboboxSubmenu.h"

#include "framework/io/ExternalOpen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>

namespace torsel
{
namespace
{
constexpr int rebuildDelayMs = 1000;

// Deeper folder trees than this are not listed: a menu that deep cannot be used anyway, and the
// scan recurses once per level.
constexpr int maximumFolderDepth = 16;

juce::String realPathOf (const juce::File& folder)
{
    char resolved[PATH_MAX];

    if (realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::String::fromUTF8 (resolved);

    return folder.getFullPathName();
}

void sortByName (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
}

/** A folder's subfolders, each link replaced by the folder it points at, in name order. */
juce::Array<juce::File> sortedSubfolders (const juce::File& folder)
{
    auto subfolders = folder.findChildFiles (juce::File::findDirectories, false, "*");

    for (auto& subfolder : subfolders)
        subfolder = subfolder.getLinkedTarget();

    sortByName (subfolders);
    return subfolders;
}

juce::Array<juce::File> sortedPresetFiles (const juce::File& folder)
{
    // The directory scan matches its pattern ignoring case; only ".oqp" in lower case is ours.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.oqp");
    files.removeIf ([] (const juce::File& file) { return ! file.getFileName().endsWith (".oqp"); });
    sortByName (files);
    return files;
}

/** Fills a menu from a presets folder tree, numbering the preset items and recording their
    paths. Every real folder is listed once only, so links that lead back up the tree end. */
class PresetMenuBuilder
{
public:
    PresetMenuBuilder (juce::StringArray& pathsToFill, int& nextIdToUse, int tickedItemId)
        : paths (pathsToFill), nextId (nextIdToUse), tickedId (tickedItemId)
    {
    }

    void addTree (juce::PopupMenu& menu, const juce::File& presetsFolder)
    {
        markVisited (presetsFolder);
        addFolderContents (menu, presetsFolder, 0);
    }

private:
    void addFolderContents (juce::PopupMenu& menu, const juce::File& folder, int depth)
    {
        if (depth < maximumFolderDepth)
        {
            for (const auto& subfolder : sortedSubfolders (folder))
            {
                if (! markVisited (subfolder))
                    continue;

                juce::PopupMenu submenu;
                addFolderContents (submenu, subfolder, depth + 1);
                menu.addSubMenu (subfolder.getFileName(), submenu);
            }
        }

        for (const auto& file : sortedPresetFiles (folder))
        {
            menu.addItem (nextId, file.getFileNameWithoutExtension(), true, nextId == tickedId);
            paths.add (file.getFullPathName());
            ++nextId;
        }
    }

    /** False when the folder was listed already. */
    bool markVisited (const juce::File& folder)
    {
        return visited.insert (realPathOf (folder).toStdString()).second;
    }

    juce::StringArray& paths;
    int& nextId;
    const int tickedId;
    std::set<std::string> visited;
};

/** The path with backslashes as slashes and every drive prefix "C:" to "Z:" taken out, so that
    a path written on Windows finds the same file here. */
juce::String normalisedPresetPath (const juce::String& path)
{
    auto normalised = path.replaceCharacter ('\\', '/');

    for (auto drive = 'C'; drive <= 'Z'; ++drive)
        normalised = normalised.replace (juce::String::charToString (drive) + ":", {});

    return normalised;
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu()
    : settings (JucePlugin_Name, JucePlugin_Manufacturer)
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (14.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menu.setLookAndFeel (&getLookAndFeel());
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    label.setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

void ComboboxSubmenu::setChildLookAndFeel (juce::LookAndFeel* childLookAndFeel)
{
    label.setLookAndFeel (childLookAndFeel);
    menu.setLookAndFeel (childLookAndFeel);
}

void ComboboxSubmenu::setPreset (const juce::String& path, bool textOnly, bool rebuild)
{
    if (rebuild)
        rebuildMenu (false);

    if (textOnly)
    {
        label.setText (path, juce::dontSendNotification);
    }
    else if (path == "Init")
    {
        label.setText (path, juce::dontSendNotification);
        currentItemId = 1;
    }
    else
    {
        pointAtFile (normalisedPresetPath (path));
    }

    if (! menuBuilt)
        buildMenu();
}

void ComboboxSubmenu::pointAtFile (const juce::String& path)
{
    // Only full paths name a file; a relative one would be looked up in the host's working folder.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (file.existsAsFile())
    {
        label.setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);
        currentItemId = 1 + presetPaths.indexOf (path);
    }
    else
    {
        label.setText (juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension(),
                       juce::dontSendNotification);
    }
}

juce::String ComboboxSubmenu::getCurrentPresetPath() const
{
    return pathOfItem (currentItemId);
}

juce::String ComboboxSubmenu::pathOfItem (int itemId) const
{
    return itemId >= 1 && itemId < nextItemId ? presetPaths[itemId - 1] : juce::String();
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (deferred)
    {
        currentItemId = -1;
        startTimer (rebuildDelayMs);
    }
    else
    {
        buildMenu();
    }
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuildMenu (false);
}

void ComboboxSubmenu::buildMenu()
{
    menu.clear();
    presetPaths.clear();
    nextItemId = 1;

    PresetMenuBuilder (presetPaths, nextItemId, currentItemId).addTree (menu, settings.getPresetsFolder());

    // Added as an item: addSeparator leaves it out at the top of an empty menu.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    menu.addItem (std::move (separator));
    menu.addItem (openFolderItemId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::selectNext()
{
    currentItemId = currentItemId + 1 < nextItemId ? currentItemId + 1 : 1;
    showSteppedPreset();
}

void ComboboxSubmenu::selectPrevious()
{
    // From the first item, from none (0) and while a rebuild is pending (-1): the last one.
    currentItemId = currentItemId > 1 ? currentItemId - 1 : nextItemId - 1;
    showSteppedPreset();
}

void ComboboxSubmenu::showSteppedPreset()
{
    // Only with that many presets can a step land on the folder item's id.
    if (currentItemId == openFolderItemId)
    {
        revealPresetsFolder();
        return;
    }

    setPreset (pathOfItem (currentItemId), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (24);

    menu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (menuCallback, this));
}

void ComboboxSubmenu::menuCallback (int result, ComboboxSubmenu* box)
{
    // The box may have gone while its menu was open.
    if (box != nullptr)
        box->menuItemChosen (result);
}

void ComboboxSubmenu::menuItemChosen (int result)
{
    if (result == 0)
        return;

    if (result == openFolderItemId)
    {
        revealPresetsFolder();
        return;
    }

    currentItemId = result;
    setPreset (pathOfItem (result), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::revealPresetsFolder()
{
    revealFolder (settings.getPresetsFolder());
}

void ComboboxSubmenu::resized()
{
    label.setBounds (getLocalBounds());
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}
} // namespace torsel
