#pragma once

#include "framework/settings/PluginSettings.h"
#include "framework/ui/PresetListLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace torsel
{
/** The preset selector: a label with the current preset's name that opens a menu of the
    presets folder tree (a submenu per folder, an item per ".oqp" file, then "Open presets
    folder"). It keeps the full path behind every item id, steps through the presets with
    wrap-around and tells its change listener when a preset was picked or stepped to; the
    listener reads getCurrentPresetPath and loads that file.

    The folder is read in the background (see PresetListLoader) when the box first needs its
    list, when asked to rebuild, and, when the folder changed, after the menu was opened; steps
    and picks use the list the box has. Message thread only. */
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Timer
{
public:
    /** The id of the "Open presets folder" item. */
    static constexpr int openFolderItemId = 99999;

    /** What the menu says when a scan limit cut the list short. */
    static constexpr const char* listCutNotice = "Not all presets are listed: the folder is too large";

    explicit ComboboxSubmenu (const PresetScanLimits& scanLimits = {});
    ~ComboboxSubmenu() override;

    /** Gives the label and the menu this look-and-feel. */
    void setChildLookAndFeel (juce::LookAndFeel* childLookAndFeel);

    /** Points the box at a preset without telling the listener: textOnly shows the text as it
        stands; "Init" makes item 1 current; otherwise a full path (backslashes and a Windows
        drive prefix are tolerated) shows its name and, when it is listed, becomes current.
        rebuild reads the folder anew; the path is looked up again in the new list. */
    void setPreset (const juce::String& path, bool textOnly, bool rebuild);

    /** Points the box back at the preset that stays loaded when the one picked or stepped to
        could not be read (it was deleted or replaced since the folder was read): shows that
        preset's name, reads the folder anew and makes it current when it is listed, else no
        item. Tells the listener nothing. */
    void returnTo (const juce::String& path);

    /** The path of the current item, or an empty text when no listed preset is current. */
    juce::String getCurrentPresetPath() const;

    /** Reads the presets folder anew now, or (deferred) clears the current item now and reads
        it one second later; another deferral meanwhile restarts the wait. */
    void rebuildMenu (bool deferred);

    /** Whether the folder is being read and the box waits for the list. */
    bool isReadingFolder() const noexcept { return loader.isBusy(); }

    /** Step to the following or preceding preset, wrapping around, and tell the listener. */
    void selectNext();
    void selectPrevious();

    /** 0 when the current preset is not listed, -1 while a deferred rebuild is pending. */
    int getCurrentItemId() const noexcept { return currentItemId; }
    /** One more than the number of listed presets. */
    int getNextItemId() const noexcept { return nextItemId; }
    juce::String getText() const { return label.getText(); }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void timerCallback() override;

private:
    void tickCurrentItem();
    void menuItemChosen (int result, const juce::StringArray& shownPaths);

    juce::String pathOfItem (int itemId) const;
    void findInList (const juce::String& path);
    void step (bool forward);
    void showSteppedPreset();
    void needList();
    void readFolder();
    void listArrived (PresetListLoader::Tree newList);
    void buildMenu();
    void addFolderContents (juce::PopupMenu& folderMenu, const PresetFolder& folder);
    void revealPresetsFolder();

    juce::Label label;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;
    int nextItemId = 0;
    int currentItemId = 0;
    PluginSettings settings;
    bool menuBuilt = false;
    PresetListLoader::Tree list;
    juce::String pathToFind;        // looked up again when the list read for it arrives
    std::optional<bool> waitingStep; // a step taken before the first list (true: forward)
    PresetListLoader loader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};
} // namespace torsel
