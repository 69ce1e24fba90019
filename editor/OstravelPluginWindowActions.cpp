/*
 * Runs the top bar's actions: stepping through presets, saving and deleting them, randomizing the
 * controls, showing the notifications, and opening the options menu, the links menu and the
 * maker's pages. Saving and deleting each happen in two halves. The first half opens an
 * asynchronous dialog or box and hands it a callback wrapped by whileAlive. The second half,
 * savePresetTo or deletePresetAfterConfirmation, runs only if the window still exists when the
 * answer arrives. Randomizing writes every unlocked knob and switch, and the module order when
 * moving is allowed, inside one changeWholeState call on the processor.
 */
#include "OstravelPluginWindow.h"

#include "engine/OstravelProcessor.h"
#include "framework/io/ExternalOpen.h"
#include "framework/io/UserFolders.h"

#include <cmath>
#include <utility>

namespace
{
const char* const saveDialogTitle = "Save Preset";
// Compared with juce::File::getFileExtension, which includes the leading dot, so only files whose
// extension equals it count as presets; it also follows "*" to form the save dialog's wildcard.
const auto* const presetExtension = torsel::PluginSettings::presetFileExtension;
const char* const saveFailedTitle = "The preset was not saved";

// Presets whose path holds the marker are not overwritten by default: the dialog offers a copy
// in the user's own subfolder instead.
const char* const userPresetsSubfolder = "/User/";
// Searched for in the lowercased path, so it must stay lowercase to match anything.
const char* const protectedPresetMarker = "/factory/";

const char* const deleteTitle = "Delete Preset";
const char* const deleteQuestion = "Delete the preset ";

const char* const noNoticesTitle = "No notifications";
const char* const noNoticesMessage = "You are up to date.";
const char* const noticesOffTitle = "Notifications are off";
const char* const noticesOffMessage = "Turn them on in the options menu.";
const char* const noLink = "#";

// Each page has its own address. The return after the switch covers a value outside the
// enumerators and falls back to the maker's website.
const char* addressOf (OstravelPluginWindow::MakerPage page)
{
    using Page = OstravelPluginWindow::MakerPage;

    switch (page)
    {
        case Page::website:   return ProductInfo::makerWebsite;
        case Page::discord:   return ProductInfo::discordUrl;
        case Page::instagram: return ProductInfo::instagramUrl;
        case Page::bluesky:   return ProductInfo::blueskyUrl;
        case Page::facebook:  return ProductInfo::facebookUrl;
        case Page::youtube:   return ProductInfo::youtubeUrl;
    }

    return ProductInfo::makerWebsite;
}
} // namespace

void OstravelPluginWindow::showLinksMenu()
{
    // Returns at once, with the menu anchored to the logo button and given 24-pixel rows.
    linksMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&logoButton).withStandardItemHeight (24));
}

void OstravelPluginWindow::selectPreviousPreset()
{
    presetBox.selectPrevious();
}

void OstravelPluginWindow::selectNextPreset()
{
    presetBox.selectNext();
}

//==============================================================================
juce::File OstravelPluginWindow::getInitialPresetFile() const
{
    // An empty path gives a default File, which existsAsFile rejects, so having no preset also
    // leads to the user folder.
    const auto path = presetBox.getCurrentPresetPath();
    const auto current = path.isNotEmpty() ? juce::File (path) : juce::File();

    // For example, with the presets folder at /P, the current preset /P/Factory/Warm.oqp
    // lowercases to contain the marker, so the dialog starts at /P/User/Warm.oqp instead of
    // overwriting the original.
    if (current.existsAsFile() && ! path.toLowerCase().contains (protectedPresetMarker))
        return current;

    // The name as it stands: getChildFile would read "~Pad.oqp" as a file in the home folder.
    return torsel::fileNamedInFolder (userPresetsFolder(), current.getFileName()).value_or (userPresetsFolder());
}

juce::File OstravelPluginWindow::userPresetsFolder() const
{
    // Built by appending text, so the subfolder constant's slashes give "<presets>/User/".
    return juce::File (settings.getPresetsFolder().getFullPathName() + userPresetsSubfolder);
}

void OstravelPluginWindow::savePresetWithDialog()
{
    // The dialogs start in the initial file's folder only when it exists; otherwise they open
    // in another one and offer the folder's name as the file name.
    userPresetsFolder().createDirectory();

    // The chooser lives in a member so it outlives this call while the dialog is open; a second
    // save destroys the previous chooser when it replaces it.
    fileChooser = std::make_unique<torsel::SaveFileChooser> (saveDialogTitle, getInitialPresetFile(), juce::String ("*") + presetExtension, *this);
    // If the window is closed before the dialog answers, the wrapped callback does nothing and
    // nothing is saved.
    fileChooser->launchAsync (whileAlive ([] (OstravelPluginWindow& window, const juce::File& chosen) { window.savePresetTo (chosen); }));
}

void OstravelPluginWindow::savePresetTo (const juce::File& chosenFile)
{
    // A default File is how a cancelled dialog answers, so nothing is written.
    if (chosenFile == juce::File())
        return;

    // The write goes through the processor, which reports success or an error message in a
    // juce::Result.
    const auto result = processor.savePreset (chosenFile);

    if (result.failed())
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, saveFailedTitle,
                                                     result.getErrorMessage(), nullptr, nullptr);
        return;
    }

    // The box and the processor both take the full path, so the next save dialog and the box's
    // selection start from the file just written.
    presetBox.setPreset (chosenFile.getFullPathName(), false, true);
    processor.setCurrentPresetName (chosenFile.getFullPathName());
}

//==============================================================================
void OstravelPluginWindow::deleteCurrentPreset()
{
    // The box names this file, so an answer given after another preset was chosen meanwhile
    // still applies to this one.
    const auto path = presetBox.getCurrentPresetPath();
    // With no current preset the question ends in an empty name, and the empty path is later
    // rejected at the absolute-path check.
    const auto name = path.isNotEmpty() ? juce::File (path).getFileNameWithoutExtension() : juce::String();

    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, deleteTitle, deleteQuestion + name + "?", nullptr,
                                             juce::ModalCallbackFunction::create (whileAlive ([path] (OstravelPluginWindow& window, int result)
                                                                                              { window.deletePresetAfterConfirmation (result, path); })));
}

void OstravelPluginWindow::deletePresetAfterConfirmation (int result, const juce::String& presetPath)
{
    // showOkCancelBox answers 0 for Cancel.
    if (result == 0)
        return;

    // juce::File must be built from an absolute path; an empty or relative one is skipped, and
    // only the menu rescan runs.
    if (juce::File::isAbsolutePath (presetPath))
    {
        const juce::File preset (presetPath);

        // Checked again after the answer, since the file may have moved or changed while the box
        // was open; files with another extension or outside the presets folder are never trashed.
        if (isPresetInPresetsFolder (preset))
            torsel::moveToTrash (preset);
    }

    presetBox.rebuildMenu (true);
}

bool OstravelPluginWindow::isPresetInPresetsFolder (const juce::File& file) const
{
    // isAChildOf matches at any depth below the folder, so presets in the User subfolder also
    // qualify.
    return file.existsAsFile() && file.getFileExtension() == presetExtension && file.isAChildOf (settings.getPresetsFolder());
}

//==============================================================================
void OstravelPluginWindow::randomize()
{
    // Every value is written before this returns (the knobs too, as gestures), so the whole
    // click is one change of the state: a host's load on another thread never interleaves.
    processor.changeWholeState ([this]
    {
        // The window's own master knobs and buttons come first, then each panel's knobs and
        // switches.
        randomizeControls (knobs, buttons);

        for (auto* panel : getModules())
            randomizeControls (panel->knobs, panel->switches);

        // Runs only when moving modules is allowed. It shares the same state change, so the new
        // order lands together with the new values.
        if (processor.getAllowModulesToMove())
            shuffleModuleOrder();
    });
}

void OstravelPluginWindow::randomizeControls (const juce::Array<torsel::TorselKnob*>& knobList,
                                              const juce::Array<torsel::TorselButton*>& buttonList)
{
    for (auto* knob : knobList)
    {
        // Either lock keeps a knob's value; buttons have only the plain lock.
        if (knob->locked || knob->randomLocked)
            continue;

        // Whole hundredths of a single-precision draw: 0.00 to 0.99, never 1.
        const auto hundredths = std::floor (100.0f * random.nextFloat());
        // For example, a draw of 0.4567 becomes 45.67, then floors to 45, giving the value 0.45.
        knob->setValueAsGesture ((double) (hundredths / 100.0f));
    }

    for (auto* button : buttonList)
        if (! button->locked)
            button->setToggleState (random.nextBool(), juce::sendNotification);
}

void OstravelPluginWindow::shuffleModuleOrder()
{
    auto order = processor.getModuleOrder();
    auto& generator = juce::Random::getSystemRandom();

    // A Fisher–Yates shuffle: each position, from the last down to the second, swaps with a random
    // one at or before it. With six entries, j runs from 5 down to 1, and nextInt(j + 1) picks
    // from 0 to j.
    for (int j = (int) order.size() - 1; j > 0; --j)
        std::swap (order[(size_t) j], order[(size_t) generator.nextInt (j + 1)]);

    processor.setModuleOrder (order);
}

//==============================================================================
void OstravelPluginWindow::showNotifications()
{
    // Cleared first, so entries from an earlier opening do not pile up.
    notificationWindow.clearEntries();

    // With news switched off, one blank entry explains why, and the badge and the new-notification
    // marks are left as they were.
    if (! processor.getPreferences().readNewsSwitch())
    {
        notificationWindow.addEntry (noticesOffTitle, noticesOffMessage, noLink, torsel::NotificationList::blankType);
        notificationWindow.show (1);
        return;
    }

    // One copy: the list may change on the notification thread meanwhile.
    const auto notices = processor.getNotifications().getNotifications();

    for (const auto& notice : notices)
        notificationWindow.addEntry (notice.title, notice.message, notice.link, notice.type);

    // An empty list would show an empty window, so a placeholder entry stands in.
    if (notices.isEmpty())
        notificationWindow.addEntry (noNoticesTitle, noNoticesMessage, noLink, torsel::NotificationList::blankType);

    notificationWindow.show (1);

    // The badge is reset only after the list has been shown, and the processor then forgets which
    // notices were new.
    notificationBadge.setSize (11, 16);
    notificationBadge.count = 0;
    notificationBadge.repaint();
    processor.getNotifications().clearNewNotifications();
}

void OstravelPluginWindow::showOptionsMenu()
{
    initMorePopupMenu();
    // Rebuilt before every opening, so each tick reflects the current settings, including switches
    // that another instance may have changed.
    moreMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton));
}

void OstravelPluginWindow::openMakerPage (MakerPage page)
{
    torsel::openWebAddress (addressOf (page));
}
