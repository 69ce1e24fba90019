/*
 * Fills the options menu and applies its choices. initMorePopupMenu clears moreMenu and adds the
 * items again, reading each tick from the processor or its Preferences. Each window action is
 * wrapped by whileAlive, so an item chosen after the window is gone does nothing. Most actions
 * flip or set a setting, save the settings, then apply the change to the window: correlation
 * visibility, mouse handedness, OpenGL attachment, window size, or a full rebuild through
 * updateGraphics. updateGraphics shows the loading overlay and asks the shared GraphicsUpdateQueue
 * to re-tint the images; the top bar and module area are rebuilt in its callback.
 */
#include "OstravelPluginWindow.h"

#include "OstravelEditor.h"
#include "engine/OstravelProcessor.h"
#include "engine/ProductInfo.h"
#include "framework/io/ExternalOpen.h"

namespace
{
struct TintStep
{
    const char* label;
    float value;
};

// Thirteen steps from -30% to +30% in 5% steps. An item is ticked only when its value exactly
// equals the stored one, so a stored value outside the table ticks none.
const TintStep tintSteps[] = {
    { "-30%", -0.30f }, { "-25%", -0.25f }, { "-20%", -0.20f }, { "-15%", -0.15f }, { "-10%", -0.10f },
    { "-5%", -0.05f },  { "0%", 0.0f },     { "+5%", 0.05f },   { "+10%", 0.10f },  { "+15%", 0.15f },
    { "+20%", 0.20f },  { "+25%", 0.25f },  { "+30%", 0.30f },
};

// The Window Size items: each one's text and tick follow from its scale.
const double windowSizeScales[] = { 0.75, 1.0, 1.25 };

/** Which item a scale falls under: 100 % from 0.99 to 1.01 (a host's rounding of the window
    size keeps it ticked), the smaller or the larger size below or above. */
int windowSizeStep (double scale)
{
    // For example, a scale of 0.995 falls under 100%, 1.25 under 125% and 0.75 under 75%. Any
    // scale above 1.01 ticks 125%, and any below 0.99 ticks 75%.
    return scale < 0.99 ? -1 : (scale > 1.01 ? 1 : 0);
}

juce::String windowSizeText (double scale)
{
    // For example, 0.75 gives "75%" and 1.25 gives "125%".
    return juce::String (juce::roundToInt (scale * 100.0)) + "%";
}

constexpr int overlayDotIntervalMs = 350;

juce::PopupMenu::Item actionItem (const juce::String& text, bool ticked, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.isTicked = ticked;
    item.action = std::move (action);
    return item;
}
} // namespace

void OstravelPluginWindow::initMorePopupMenu()
{
    auto& preferences = processor.getPreferences();
    // Cleared first, so opening the menu again does not append a second set of items.
    moreMenu.clear();

    moreMenu.addItem (actionItem ("Soft Clip", processor.isSoftClipEnabled(), whileAlive ([] (OstravelPluginWindow& w)
    {
        // The setting is read again when the item runs, not when the menu was built, so the toggle
        // flips the value as it stands then.
        w.processor.setSoftClipEnabled (! w.processor.isSoftClipEnabled());
        w.processor.saveSettings();
    })));

    moreMenu.addItem (actionItem ("Swap Modules", processor.getAllowModulesToMove(), whileAlive ([] (OstravelPluginWindow& w)
    {
        w.processor.setAllowModulesToMove (! w.processor.getAllowModulesToMove());
        w.processor.saveSettings();
    })));

    moreMenu.addItem (actionItem ("Stereo Correlation", processor.isStereoCorrelationEnabled(), whileAlive ([] (OstravelPluginWindow& w)
    {
        w.processor.setStereoCorrelationEnabled (! w.processor.isStereoCorrelationEnabled());
        // The bar and its label follow the new setting right away, not only at the next build.
        w.setCorrelationShown (w.processor.isStereoCorrelationEnabled());
        w.processor.saveSettings();
    })));

    moreMenu.addSeparator();

    juce::PopupMenu clipboardMenu;
    // The clipboard actions go straight to the processor; nothing in the window changes here.
    clipboardMenu.addItem (actionItem ("Copy Settings", false, whileAlive ([] (auto& w) { w.processor.copyStateToClipboard(); })));
    clipboardMenu.addItem (actionItem ("Paste Settings", false, whileAlive ([] (auto& w) { w.processor.pasteStateFromClipboard(); })));
    moreMenu.addSubMenu ("Clipboard", clipboardMenu);

    moreMenu.addSeparator();

    // The maker-wide switches are read afresh: another of the maker's plug-ins may have changed them.
    // When the store refuses the file, a switch holds for this instance only and the menu
    // says nothing, as for any settings write that fails.
    const auto feedOn = preferences.readNewsSwitch();

    // feedOn is captured when the menu is built, and the item writes its opposite. The tick and
    // the change therefore agree with what the menu showed.
    moreMenu.addItem (actionItem ("Receive News", feedOn, whileAlive ([feedOn] (OstravelPluginWindow& w)
    {
        w.processor.getPreferences().writeNewsSwitch (! feedOn);
    })));

    moreMenu.addItem (actionItem ("Left-Handed Mouse", preferences.isLeftHandedMouse(), whileAlive ([] (OstravelPluginWindow& w)
    {
        w.processor.getPreferences().toggleLeftHandedMouse();
        // Toggled first, so applyLeftHandedMouse reads the new value and pushes it to every
        // control.
        w.applyLeftHandedMouse();
    })));

    moreMenu.addSeparator();

    moreMenu.addItem (actionItem ("GPU Acceleration", preferences.readGuiAcceleration(), whileAlive ([] (OstravelPluginWindow& w)
    {
        w.processor.getPreferences().toggleGuiAcceleration();
        // Toggled first, so applyAcceleration sees the new value and attaches or detaches OpenGL.
        w.applyAcceleration();
    })));

    juce::PopupMenu graphicsMenu;
    // A pointer to a Preferences setter lets one builder serve both the brightness and the
    // contrast menus.
    graphicsMenu.addSubMenu ("Brightness", tintMenu (preferences.getBrightness(), &Preferences::setBrightness));
    graphicsMenu.addSubMenu ("Contrast", tintMenu (preferences.getContrast(), &Preferences::setContrast));
    graphicsMenu.addSeparator();
    // Resets both tints, then rebuilds the graphics once rather than once per tint.
    graphicsMenu.addItem (actionItem ("Reset", false, whileAlive ([] (OstravelPluginWindow& w)
    {
        w.processor.getPreferences().setBrightness (0.0f);
        w.processor.getPreferences().setContrast (0.0f);
        w.processor.saveSettings();
        w.updateGraphics();
    })));
    moreMenu.addSubMenu ("Graphics", graphicsMenu);

    juce::PopupMenu sizeMenu;

    for (const auto scale : windowSizeScales)
    {
        // Ticking goes by step rather than exact scale, so a size that a host rounded slightly
        // still shows its item.
        const auto ticked = windowSizeStep (scale) == windowSizeStep (preferences.getWindowScale());

        sizeMenu.addItem (actionItem (windowSizeText (scale), ticked, whileAlive ([scale] (OstravelPluginWindow& w)
        {
            w.processor.getPreferences().setWindowScale (scale);
            // The preference, the editor's size and the saved settings all take the same chosen
            // scale.
            w.editor.setSizeForScale (scale);
            w.processor.saveSettings();
        })));
    }

    moreMenu.addSubMenu ("Window Size", sizeMenu);

    moreMenu.addSeparator();

    // Not wrapped by whileAlive, because it touches no window member.
    moreMenu.addItem (actionItem ("User Manual", false, [] { torsel::openWebAddress (ProductInfo::manualUrl); }));
    moreMenu.addItem (actionItem (juce::String ("About ") + ProductInfo::productName, false,
                                  whileAlive ([] (OstravelPluginWindow& w) { w.aboutWindow.show (1); })));
}

juce::PopupMenu OstravelPluginWindow::tintMenu (float current, void (Preferences::*setTint) (float) noexcept)
{
    juce::PopupMenu menu;

    for (const auto& step : tintSteps)
    {
        menu.addItem (actionItem (step.label, step.value == current, whileAlive ([setTint, value = step.value] (OstravelPluginWindow& w)
        {
            (w.processor.getPreferences().*setTint) (value);
            w.processor.saveSettings();
            w.updateGraphics();
        })));
    }

    return menu;
}

void OstravelPluginWindow::setCorrelationShown (bool shouldBeShown)
{
    correlationBar.setVisible (shouldBeShown);

    // The label is null until createMasterLabels has run for the first time.
    if (correlationLabel != nullptr)
        correlationLabel->setVisible (shouldBeShown);
}

void OstravelPluginWindow::applyLeftHandedMouse()
{
    const auto leftHanded = processor.getPreferences().isLeftHandedMouse();

    // The window's own knobs and buttons take the flag, then below, each panel's knobs and
    // switches.
    for (auto* knob : knobs)
        knob->leftHanded = leftHanded;

    for (auto* button : buttons)
        button->leftHanded = leftHanded;

    for (auto* panel : getModules())
    {
        for (auto* knob : panel->knobs)
            knob->leftHanded = leftHanded;

        for (auto* button : panel->switches)
            button->leftHanded = leftHanded;
    }
}

void OstravelPluginWindow::applyAcceleration()
{
    // Attaching to the top-level component makes OpenGL render the whole editor, not just this
    // component.
    if (processor.getPreferences().isGuiAccelerated())
        openGLContext.attachTo (*getTopLevelComponent());
    else
        openGLContext.detach();
}

void OstravelPluginWindow::updateGraphics()
{
    loadingOverlay.setVisible (true);
    // The overlay is shown before the request and hidden again only inside the queue's callback.
    loadingOverlay.startTimer (overlayDotIntervalMs);

    // The queue calls back only while this window exists, with the message manager locked.
    const auto& preferences = processor.getPreferences();
    // Brightness and contrast are read when the request is made, so a later change needs its own
    // request.
    graphicsUpdates->request (processor.getSharedData(), preferences.getBrightness(), preferences.getContrast(), *this, [this]
    {
        // Rebuilt in the same order as construction: the top bar first, then the module and master
        // area.
        initTopBar();
        initModulesAndMaster();
        loadingOverlay.stopTimer();
        loadingOverlay.setVisible (false);
    });
}
