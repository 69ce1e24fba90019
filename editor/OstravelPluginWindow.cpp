/*
 * Builds the base-size window that the editor scales. It holds a background and a top bar with a
 * logo button that opens a menu of the maker's pages, a framed preset box with its buttons, a
 * notification bell with a badge, an options button and a parameter-bound bypass button. It also
 * holds the six modules, chained into one panel chain. The shared images start decoding first, and
 * every paint waits for them. Button and menu actions are written as functions of the window and
 * passed through whileAlive. The about, notification and loading overlays are hidden children
 * covering the whole window.
 */
#include "OstravelPluginWindow.h"

#include "BinaryData.h"
#include "OstravelEditor.h"
#include "engine/OstravelProcessor.h"

namespace
{
const juce::Colour topBarTextColour (0xffc1c1c1);
const juce::Colour linksMenuIconColour (0xff202020);

struct EmbeddedImage
{
    const char* data;
    int size;
};

// Normal and down image of each top-bar button, in TopBarButton order. The bypass pair is
// swapped: its normal (not bypassed) picture is the lit one.
const EmbeddedImage topBarImageData[] = {
    { BinaryData::prev_off_2x_png, BinaryData::prev_off_2x_pngSize },     { BinaryData::prev_on_2x_png, BinaryData::prev_on_2x_pngSize },
    { BinaryData::next_off_2x_png, BinaryData::next_off_2x_pngSize },     { BinaryData::next_on_2x_png, BinaryData::next_on_2x_pngSize },
    { BinaryData::save_off_2x_png, BinaryData::save_off_2x_pngSize },     { BinaryData::save_on_2x_png, BinaryData::save_on_2x_pngSize },
    { BinaryData::delete_off_2x_png, BinaryData::delete_off_2x_pngSize }, { BinaryData::delete_on_2x_png, BinaryData::delete_on_2x_pngSize },
    { BinaryData::random_off_2x_png, BinaryData::random_off_2x_pngSize }, { BinaryData::random_on_2x_png, BinaryData::random_on_2x_pngSize },
    { BinaryData::bell_off_2x_png, BinaryData::bell_off_2x_pngSize },     { BinaryData::bell_on_2x_png, BinaryData::bell_on_2x_pngSize },
    { BinaryData::more_off_2x_png, BinaryData::more_off_2x_pngSize },     { BinaryData::more_on_2x_png, BinaryData::more_on_2x_pngSize },
    { BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize },   { BinaryData::bypass_off_2x_png, BinaryData::bypass_off_2x_pngSize },
};

// Returns null when the data does not decode, so callers must test the result; only pure black is
// replaced.
std::unique_ptr<juce::Drawable> makeIcon (const char* svg, int size, juce::Colour colourForBlack)
{
    auto icon = juce::Drawable::createFromImageData (svg, (size_t) size);

    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colourForBlack);

    return icon;
}

void setTopBoxColours (torsel::TorselTopBox& box)
{
    box.fillColour = juce::Colour (0xff232323);
    box.outlineColour = juce::Colour (0xff0a0a0b);
    box.lowerEdgeColour = juce::Colour (0xff333535).withAlpha (0.7f);
    // Repaints so the new colours show on a box that is already on screen.
    box.repaint();
}

/** The maker's web address as people write it: without the scheme. */
juce::String makerAddressText()
{
    return juce::String (ProductInfo::makerWebsite).fromFirstOccurrenceOf ("://", false, false);
}
} // namespace

OstravelPluginWindow::OstravelPluginWindow (OstravelProcessor& processorToUse, OstravelEditor& editorToUse)
    : contourModule (processorToUse),
      vibeModule (processorToUse),
      slapbackModule (processorToUse),
      ambienceModule (processorToUse),
      ensembleModule (processorToUse),
      stereoModule (processorToUse),
      panelChain (processorToUse, getModules(), indicator),
      settings (ProductInfo::productName, ProductInfo::makerName),
      processor (processorToUse),
      editor (editorToUse),
      followedLockRestores (processorToUse.getLockRestoreCount())
{
    // Cached to an image, so repaints redraw from the cache; it takes no clicks.
    indicator.setBufferedToImage (true);
    indicator.setInterceptsMouseClicks (false, false);

    // The window always works in base-size coordinates; the editor's transform does the scaling.
    setSize (OstravelEditor::baseWidth, OstravelEditor::baseHeight);
    setOpaque (true);

    // The first window decodes the shared images: in the background while it builds itself,
    // and its first paint waits for them, so it never shows without them.
    processor.getSharedData()->startLoadingImages();
    // These images are decoded here on the message thread from the embedded table, unlike the
    // shared images.
    loadTopBarImages();
    initTopBar();
    initModulesAndMaster();
    initMorePopupMenu();

    // The maker-wide preferences the menu just read hold from the opening on; the context
    // waits until the editor is in its final parent.
    applyLeftHandedMouse();
    juce::MessageManager::callAsync (whileAlive ([] (OstravelPluginWindow& w) { w.applyAcceleration(); }));

    moreMenu.setLookAndFeel (processor.getLookAndFeel());
    linksMenu.setLookAndFeel (processor.getLookAndFeel());

    // Runs the GUI sync timer under its own id, at the interval the preferences hold.
    startTimer (guiSyncTimer, processor.getPreferences().getGuiTimerInterval());

    // Added last, so they sit above every other child once shown, and sized to cover the whole
    // window.
    for (auto* overlay : std::initializer_list<juce::Component*> { &aboutWindow, &notificationWindow, &loadingOverlay })
    {
        addChildComponent (*overlay);
        overlay->setBounds (getLocalBounds());
    }

    setLookAndFeel (processor.getLookAndFeel());
}

OstravelPluginWindow::~OstravelPluginWindow()
{
    setLookAndFeel (nullptr);
    // The menus drop the shared look and feel, and any open menu is closed before the window's
    // members go.
    moreMenu.setLookAndFeel (nullptr);
    linksMenu.setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
}

void OstravelPluginWindow::paint (juce::Graphics& g)
{
    // Blocks the message thread on every paint until decoding has ended.
    processor.getSharedData()->waitForImages();
    g.fillAll (juce::Colour (OstravelEditor::backgroundColour));
}

void OstravelPluginWindow::loadTopBarImages()
{
    // Reads as many table entries as topBarImages holds, so the table needs at least that many;
    // data that fails to decode leaves an invalid image.
    for (size_t i = 0; i < topBarImages.size(); ++i)
        topBarImages[i] = juce::ImageFileFormat::loadFrom (topBarImageData[i].data, (size_t) topBarImageData[i].size);
}

void OstravelPluginWindow::initTopBar()
{
    // Emptied first so that a repeated call keeps no stale entries; the bypass button is added
    // back to `buttons` at the end.
    knobs.clear();
    buttons.clear();

    backgroundImage.setImage (processor.getSharedData()->background);
    backgroundImage.setBounds (getLocalBounds());
    backgroundImage.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (backgroundImage);

    logo = makeIcon (BinaryData::ombriquelogo_svg, BinaryData::ombriquelogo_svgSize, topBarTextColour);

    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->setTransformToFit ({ 7.0f, 5.0f, 35.0f, 35.0f }, juce::RectanglePlacement::centred);
    }

    pluginNameLabel.setName ("pluginName");
    // Lies inside logoButton's 150 x 46 area and takes no clicks, so the whole name area opens the
    // links menu.
    pluginNameLabel.setBounds (39, 0, 150, 46);
    pluginNameLabel.setJustificationType (juce::Justification::left);
    pluginNameLabel.setInterceptsMouseClicks (false, false);
    pluginNameLabel.setText (juce::String (ProductInfo::productName).toUpperCase(), juce::dontSendNotification);
    pluginNameLabel.setColour (juce::Label::textColourId, topBarTextColour);
    addAndMakeVisible (pluginNameLabel);

    logoButton.setBounds (0, 0, 150, 46);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.onClick = whileAlive ([] (OstravelPluginWindow& window) { window.showLinksMenu(); });
    addAndMakeVisible (logoButton);

    presetTopBox.setBounds (299, 9, 322, 29);
    setTopBoxColours (presetTopBox);
    addAndMakeVisible (presetTopBox);

    // Prev and next share x 301 and are stacked at y 10 and y 24 inside the preset frame.
    initTopBarButton (prevButton, prev, 301, 10, "Prev Preset", [] (auto& window) { window.selectPreviousPreset(); });
    initTopBarButton (nextButton, next, 301, 24, "Next Preset", [] (auto& window) { window.selectNextPreset(); });

    // Starts at next's right edge, so the box follows the buttons whatever their width.
    presetBox.setBounds (nextButton.getRight(), 10, 202, 25);
    presetBox.addChangeListener (this);
    presetBox.setPreset (processor.getCurrentPresetName(), false, false);
    presetBox.setTitle ("Preset Box");
    presetBox.setChildLookAndFeel (processor.getLookAndFeel());
    addAndMakeVisible (presetBox);

    const auto x0 = presetBox.getRight() + 1;
    // Save, delete and randomize sit 32 px apart, starting one pixel right of the preset box.
    initTopBarButton (saveButton, save, x0, 10, "Save Preset", [] (auto& window) { window.savePresetWithDialog(); });
    initTopBarButton (deleteButton, remove, x0 + 32, 10, "Delete Preset", [] (auto& window) { window.deleteCurrentPreset(); });
    initTopBarButton (randomButton, randomizer, x0 + 64, 10, "Randomizer", [] (auto& window) { window.randomize(); });

    rightTopBox.setBounds (800, 9, 92, 29);
    setTopBoxColours (rightTopBox);
    addAndMakeVisible (rightTopBox);

    initTopBarButton (notificationsButton, bell, 805, 13, "Notifications", [] (auto& window) { window.showNotifications(); });
    // Each click flips the bell's toggle state.
    notificationsButton.setClickingTogglesState (true);

    const auto bellPosition = notificationsButton.getPosition();
    // With the bell at (805, 13), setBounds puts the badge at (817, 10), and setSize then trims it
    // to 11 x 16.
    notificationBadge.setBounds (bellPosition.x + 12, bellPosition.y - 3, 10, 20);
    notificationBadge.setSize (11, 16);
    notificationBadge.count = processor.getNotifications().getNumNewNotifications();
    notificationBadge.repaint();
    addAndMakeVisible (notificationBadge);
    // For that bell position, the notification window is anchored at (824, 16).
    notificationWindow.setAnchor (bellPosition.x + 19, bellPosition.y + 3);

    initTopBarButton (optionsButton, more, 835, 13, "Options", [] (auto& window) { window.showOptionsMenu(); });

    initBypassButton();
    initLinksMenu();
}

void OstravelPluginWindow::initTopBarButton (torsel::TorselButton& button, TopBarButton images, int x, int y,
                                             const juce::String& title, std::function<void (OstravelPluginWindow&)> action)
{
    // Added first: the button places its lock badge in its parent.
    addAndMakeVisible (button);
    button.init (normalImage (images), downImage (images), x, y, this);
    button.setImageScale (2);
    button.setTitle (title);
    button.onClick = whileAlive (std::move (action));
}

void OstravelPluginWindow::initBypassButton()
{
    // Only the bypass joins `buttons`; initTopBarButton adds none of the other top-bar buttons to
    // it.
    buttons.add (&bypassButton);
    addAndMakeVisible (bypassButton);
    // Bound to the master bypass parameter; the pair passed is the swapped one noted at the image
    // table.
    bypassButton.initWithParameter (processor.getFloatParameter (ParameterIndex::masterBypass),
                                    normalImage (bypass), downImage (bypass), 865, 13);
    bypassButton.addListeners (this, nullptr);

    // Locked for good without a badge: the randomizer and preset loads leave the bypass alone.
    bypassButton.lockEnabled = false;
    bypassButton.locked = true;
    bypassButton.setImageScale (2);
    bypassButton.lockIcon.setVisible (false);
    bypassButton.setTitle ("Bypass");
}

void OstravelPluginWindow::initLinksMenu()
{
    struct Link
    {
        const char* svg;
        int svgSize;
        juce::String text;
        MakerPage page;
    };

    // The menu follows this table's order; only the website entry is followed by a separator,
    // which keeps it apart from the rest.
    const Link links[] = {
        { BinaryData::ombriquelogo_svg, BinaryData::ombriquelogo_svgSize, makerAddressText(), MakerPage::website },
        { BinaryData::discord_svg, BinaryData::discord_svgSize, "Join our Discord server", MakerPage::discord },
        { BinaryData::instagram_svg, BinaryData::instagram_svgSize, "Follow us on Instagram", MakerPage::instagram },
        { BinaryData::twitter_svg, BinaryData::twitter_svgSize, "Follow us on Bluesky", MakerPage::bluesky },
        { BinaryData::facebook_svg, BinaryData::facebook_svgSize, "Follow us on Facebook", MakerPage::facebook },
        { BinaryData::youtube_svg, BinaryData::youtube_svgSize, "Watch us on Youtube", MakerPage::youtube },
    };

    linksMenu.clear();

    for (const auto& link : links)
    {
        juce::PopupMenu::Item item (link.text);
        // A failed decode gives a null image, and the item then shows without an icon.
        item.image = makeIcon (link.svg, link.svgSize, linksMenuIconColour);
        // Each item captures its page by value, so the action does not depend on this table, which
        // ends with the function.
        item.action = whileAlive ([page = link.page] (OstravelPluginWindow& window) { window.openMakerPage (page); });
        linksMenu.addItem (std::move (item));

        if (link.page == MakerPage::website)
            linksMenu.addSeparator();
    }
}

PanelChain::Panels OstravelPluginWindow::getModules() noexcept
{
    // Only addresses are taken, in the order the panel chain receives them.
    return { &contourModule, &vibeModule, &slapbackModule, &ambienceModule, &ensembleModule, &stereoModule };
}
