#pragma once

#include "framework/settings/PluginSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** The preset selector: a label with the current preset's name that opens a menu of the
    presets folder tree (a submenu per folder, an item per ".oqp" file, then "Open presets
    folder"). It keeps the full path behind every item id, steps through the presets with
    wrap-around and tells its change listener when a preset was picked or stepped to; the
    listener reads getCurrentPresetPath and loads that file.

    Message thread only. */
class ComboboxSubmenu : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Timer
{
public:
    /** The id of the "Open presets folder" item. */
    static constexpr int openFolderItemId = 99999;

    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    /** Gives the label and the menu this look-and-feel. */
    void setChildLookAndFeel (juce::LookAndFeel* childLookAndFeel);

    /** Points the box at a preset without telling the listener: textOnly shows the text as it
        stands; "Init" makes item 1 current; otherwise a full path (backslashes and drive
        letters are tolerated) shows its name and, when it is listed, becomes current.
        rebuild rescans the folder first. */
    void setPreset (const juce::String& path, bool textOnly, bool rebuild);

    /** The path of the current item, or an empty text when no listed preset is current. */
    juce::String getCurrentPresetPath() const;

    /** Rescans the presets folder now, or (deferred) clears the current item now and rescans
        one second later; another deferral meanwhile restarts the wait. */
    void rebuildMenu (bool deferred);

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
    static void menuCallback (int result, ComboboxSubmenu* box);
    void menuItemChosen (int result);

    juce::String pathOfItem (int itemId) const;
    void pointAtFile (const juce::String& path);
    void showSteppedPreset();
    void buildMenu();
    void revealPresetsFolder();

    juce::Label label;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;
    int nextItemId = 0;
    int currentItemId = 0;
    PluginSettings settings;
    bool menuBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};
} // namespace torsel
