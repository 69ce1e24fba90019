#include "ComboboxSubmenu.h"

#include "framework/io/ExternalOpen.h"

#include <utility>

namespace torsel
{
namespace
{
constexpr int rebuildDelayMs = 1000;

/** The path with backslashes as slashes and a drive prefix ("C:" to "Z:", at the start or after
    a leading slash) taken out, so that a path written on Windows finds the same file here. A
    capital letter and a colon anywhere else belong to a name ("MIX: Wide.oqp"). */
juce::String normalisedPresetPath (const juce::String& path)
{
    const auto normalised = path.replaceCharacter ('\\', '/');
    const auto driveAt = normalised.startsWithChar ('/') ? 1 : 0;
    const auto drive = normalised[driveAt];

    if (drive >= 'C' && drive <= 'Z' && normalised[driveAt + 1] == ':')
        return normalised.substring (driveAt + 2);

    return normalised;
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu (const PresetScanLimits& scanLimits)
    : settings (JucePlugin_Name, JucePlugin_Manufacturer),
      loader (scanLimits, [this] (PresetListLoader::Tree newList) { listArrived (std::move (newList)); })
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
    pathToFind.clear();

    if (rebuild)
        readFolder();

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
        const auto normalised = normalisedPresetPath (path);
        label.setText (juce::File::createFileWithoutCheckingPath (normalised).getFileNameWithoutExtension(), juce::dontSendNotification);

        if (rebuild)
            pathToFind = normalised; // looked up in the new list when it arrives
        else
            findInList (normalised);
    }

    if (! menuBuilt)
        needList();
}

void ComboboxSubmenu::returnTo (const juce::String& path)
{
    // The item stepped to is not current any more, whether or not the path is listed.
    currentItemId = 0;
    setPreset (path, false, true);
}

void ComboboxSubmenu::findInList (const juce::String& path)
{
    // Only full paths name a file; a relative one would be looked up in the host's working folder.
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        currentItemId = 1 + presetPaths.indexOf (path);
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
        pathToFind.clear();
        currentItemId = -1;
        startTimer (rebuildDelayMs);
    }
    else
    {
        readFolder();
    }
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuildMenu (false);
}

void ComboboxSubmenu::needList()
{
    if (loader.isBusy())
        return;

    const auto folder = settings.getPresetsFolder();

    if (const auto known = PresetListLoader::lastListOf (folder))
    {
        listArrived (known);
        loader.readWhenChanged (folder, known);
    }
    else
    {
        loader.read (folder);
    }
}

void ComboboxSubmenu::readFolder()
{
    loader.read (settings.getPresetsFolder());
}

void ComboboxSubmenu::listArrived (PresetListLoader::Tree newList)
{
    if (newList == nullptr)
        return; // the folder has not changed

    const auto currentPath = getCurrentPresetPath();
    list = std::move (newList);
    buildMenu();

    // A preset set with a rebuild is looked up now; otherwise the current preset may have moved.
    if (pathToFind.isNotEmpty())
        findInList (std::exchange (pathToFind, {}));
    else if (presetPaths.contains (currentPath))
        currentItemId = 1 + presetPaths.indexOf (currentPath);

    if (waitingStep.has_value())
        step (*std::exchange (waitingStep, std::nullopt));
}

void ComboboxSubmenu::buildMenu()
{
    menu.clear();
    presetPaths.clear();
    nextItemId = 1;

    if (list != nullptr)
    {
        addFolderContents (menu, list->getRoot());

        if (! list->isComplete())
            menu.addSectionHeader (listCutNotice);
    }

    // Added as an item: addSeparator leaves it out at the top of an empty menu.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    menu.addItem (std::move (separator));
    menu.addItem (openFolderItemId, "Open presets folder", true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::addFolderContents (juce::PopupMenu& folderMenu, const PresetFolder& folder)
{
    for (const auto& subfolder : folder.subfolders)
    {
        juce::PopupMenu submenu;
        addFolderContents (submenu, subfolder);
        folderMenu.addSubMenu (subfolder.name, submenu);
    }

    for (const auto& preset : folder.presets)
    {
        folderMenu.addItem (nextItemId, preset.name, true, nextItemId == currentItemId);
        presetPaths.add (preset.path);
        ++nextItemId;
    }
}

void ComboboxSubmenu::selectNext()
{
    step (true);
}

void ComboboxSubmenu::selectPrevious()
{
    step (false);
}

void ComboboxSubmenu::step (bool forward)
{
    // Before the first list has arrived, the step waits for it.
    if (! menuBuilt)
    {
        waitingStep = forward;
        needList();
        return;
    }

    if (forward)
        currentItemId = currentItemId + 1 < nextItemId ? currentItemId + 1 : 1;
    else // from the first item, from none (0) and while a rebuild is pending (-1): the last one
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

    setPreset (pathOfItem (currentItemId), false, false);
    sendChangeMessage();
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    tickCurrentItem();

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (2)
                             .withStandardItemHeight (24);

    // A pick is read against the list shown, even when a newer one arrives meanwhile.
    menu.showMenuAsync (options, [box = SafePointer<ComboboxSubmenu> (this), shownPaths = presetPaths] (int result)
                        {
                            // The box may have gone while its menu was open.
                            if (box != nullptr)
                                box->menuItemChosen (result, shownPaths);
                        });

    // What changed in the folder shows from the next opening on.
    if (! loader.isBusy())
        loader.readWhenChanged (settings.getPresetsFolder(), list);
}

void ComboboxSubmenu::tickCurrentItem()
{
    // Steps and picks do not rebuild the menu, so the tick moves when the menu is shown.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        it.getItem().isTicked = currentItemId > 0 && it.getItem().itemID == currentItemId;
}

void ComboboxSubmenu::menuItemChosen (int result, const juce::StringArray& shownPaths)
{
    if (result == 0)
        return;

    if (result == openFolderItemId)
    {
        revealPresetsFolder();
        return;
    }

    currentItemId = result;
    setPreset (result <= shownPaths.size() ? shownPaths[result - 1] : juce::String(), false, false);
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
