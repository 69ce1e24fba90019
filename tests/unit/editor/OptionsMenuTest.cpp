/*
 * Tests the options popup menu of the plugin window by rebuilding it, finding items by their text
 * path and running each item's action, then checking processor flags, the window and two settings
 * files in a sandboxed folder: a per-product file and a maker-wide file shared with other
 * plug-ins. Graphics choices start an asynchronous image rebuild that all instances share, so
 * those tests pump messages until the loading overlay hides, then compare pixels with a freshly
 * tinted background. Some tests need a real X display, where they click through a command-line
 * pointer tool or attach an OpenGL context. A parameterised suite starts from many settings-file
 * states and checks that writes keep what a readable file held and leave a refused one untouched.
 */
#include "EditorFixture.h"
#include "support/DataFolderSandbox.h"
#include "support/ImageTestHelpers.h"
#include "support/MakerWideSettings.h"
#include "support/MessagePump.h"
#include "support/RecordingOpener.h"
#include "support/WidgetTestSupport.h"

#include "BinaryData.h"
#include "engine/ProductInfo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>

using testing_data::writeBytes;
using testsupport::pumpMessages;
using testsupport::pumpUntil;
using testsupport::samePixels;
using widgettest::writeSnapshotPng;

namespace
{
using MenuPath = std::vector<juce::String>;

// A graphics rebuild decodes and tints eight tall filmstrips; generous for slow machines.
constexpr int rebuildTimeoutMs = 60000;

// Searches one menu level for path[depth]. The first non-separator item with that text decides the
// result: it is returned at the last depth, searched further when it has a submenu, and otherwise
// null comes back without trying later items of the same text. path must hold at least one entry.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const MenuPath& path, size_t depth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator || item.text != path[depth])
            continue;

        if (depth + 1 == path.size())
            return &item;

        return item.subMenu != nullptr ? findItem (*item.subMenu, path, depth + 1) : nullptr;
    }

    return nullptr;
}

// This is the untinted background decoded from the embedded PNG, the reference for every tintImage
// comparison.
juce::Image freshBackground()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
}

/** Every component below `parent`, and how many of them are labels. */
struct ComponentCount
{
    int all = 0;
    int labels = 0;

    bool operator== (const ComponentCount& other) const { return all == other.all && labels == other.labels; }
};

// Counts depth first: for a parent whose single child holds two labels, all is 3 and labels is 2.
ComponentCount countDescendants (const juce::Component& parent)
{
    ComponentCount count;

    for (auto* child : parent.getChildren())
    {
        const auto below = countDescendants (*child);
        count.all += 1 + below.all;
        count.labels += (dynamic_cast<juce::Label*> (child) != nullptr ? 1 : 0) + below.labels;
    }

    return count;
}

/** Whether the X server offers GLX, asked through its own library (the tests do not link it). */
bool xServerHasGlx()
{
    // The library is loaded at run time with local symbols, so the test binary needs no X11 link;
    // a missing library, symbol or display gives false.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using QueryExtension = int (*) (void*, const char*, int*, int*, int*);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    const auto queryExtension = reinterpret_cast<QueryExtension> (dlsym (x11, "XQueryExtension"));
    bool hasGlx = false;

    if (openDisplay != nullptr && closeDisplay != nullptr && queryExtension != nullptr)
    {
        // A null name opens the display named by the environment, as Xlib does.
        if (auto* display = openDisplay (nullptr))
        {
            int opcode = 0, event = 0, error = 0;
            hasGlx = queryExtension (display, "GLX", &opcode, &event, &error) != 0;
            closeDisplay (display);
        }
    }

    dlclose (x11);
    return hasGlx;
}

/** The options menu as it would show now in the window. */
const juce::PopupMenu& menuOf (OstravelPluginWindow& window)
{
    // The menu is rebuilt on each call, so ticks and actions match the current state; the
    // reference returned is valid only until the next rebuild.
    window.initMorePopupMenu();
    return window.moreMenu;
}

bool ticked (OstravelPluginWindow& window, const MenuPath& path)
{
    const auto* item = findItem (menuOf (window), path);
    // A missing item fails the test but still returns false, so the caller's own comparison
    // reports as well.
    EXPECT_NE (item, nullptr) << path.back();
    return item != nullptr && item->isTicked;
}

/** Runs the item's own action, as a click on it would. */
void choose (OstravelPluginWindow& window, const MenuPath& path)
{
    const auto* item = findItem (menuOf (window), path);
    ASSERT_NE (item, nullptr) << path.back();
    ASSERT_NE (item->action, nullptr) << path.back();
    const auto action = item->action; // the next rebuild of the menu drops the item
    action();
}

// The overlay shows while a graphics rebuild is pending and is hidden once the window has taken
// the new images.
bool rebuildFinished (OstravelPluginWindow& window) { return ! window.loadingOverlay.isVisible(); }

// Puts the editor on screen with a title bar and pumps messages for 200 ms, so the peer exists
// before snapshots, clicks or an OpenGL attach.
void showOnDesktop (OstravelEditor& editor)
{
    editor.setTopLeftPosition (20, 20);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    pumpMessages (200);
}

class OptionsMenu : public editortest::EditorFixture
{
protected:
    // Both files sit in the sandbox settings folder, so no test touches real user settings.
    juce::File productFile() const { return sandbox.settingsFolder().getChildFile ("Ostravel.oqs"); }
    juce::File makerFile() const { return sandbox.settingsFolder().getChildFile ("Ombrique.oqs"); }

    void storeProductSettings (const std::string& attributes) const
    {
        writeBytes (productFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ostravel_GLOBAL_SETTINGS " + attributes + "/>\n");
    }

    void storeMakerSettings (const std::string& attributes) const
    {
        // Every maker-wide file written here carries an endpoint attribute, which the checks later
        // expect to survive writes.
        writeBytes (makerFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OMBRIQUE_GLOBAL_SETTINGS OQ-pnEndpoint=\"http://127.0.0.1:1/\" "
                                     + attributes + "/>\n");
    }

    // Returns the attribute's text, or "(missing)" when the key is absent and "(no file)" when the
    // file does not parse, so tests can compare plain strings.
    static juce::String attribute (const juce::File& file, const char* key)
    {
        const auto xml = juce::parseXML (file);
        return xml != nullptr ? xml->getStringAttribute (key, "(missing)") : juce::String ("(no file)");
    }
};

TEST_F (OptionsMenu, HoldsEveryOptionInOrderAndNothingDisabled)
{
    openEditor();
    const auto& menu = menuOf (window());
    juce::StringArray rows;
    bool allEnabled = true;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Rows are joined with '|', with separators shown as '-' and submenu holders marked ' >',
        // so one comparison checks items, order and nesting together.
        rows.add (item.isSeparator ? "-" : item.text + (item.subMenu != nullptr ? " >" : ""));
        allEnabled = allEnabled && item.isEnabled;
    }

    EXPECT_EQ (rows.joinIntoString ("|"), "Soft Clip|Swap Modules|Stereo Correlation|-|Clipboard >|-|Receive News|Left-Handed Mouse|-|"
                                          "GPU Acceleration|Graphics >|Window Size >|-|User Manual|About Ostravel");
    EXPECT_TRUE (allEnabled);

    // Thirteen steps, 5 percent apart from -30% to +30%, each of which must have an action.
    const juce::StringArray steps { "-30%", "-25%", "-20%", "-15%", "-10%", "-5%", "0%",
                                    "+5%", "+10%", "+15%", "+20%", "+25%", "+30%" };

    for (const char* tint : { "Brightness", "Contrast" })
    {
        const auto* sub = findItem (menu, { "Graphics", tint });
        ASSERT_NE (sub, nullptr);
        ASSERT_NE (sub->subMenu, nullptr);
        juce::StringArray labels;

        for (juce::PopupMenu::MenuItemIterator it (*sub->subMenu); it.next();)
        {
            labels.add (it.getItem().text);
            EXPECT_NE (it.getItem().action, nullptr);
        }

        EXPECT_EQ (labels, steps) << tint;
    }

    for (const MenuPath& path : { MenuPath { "Graphics", "Reset" }, MenuPath { "Clipboard", "Copy Settings" },
                                  MenuPath { "Clipboard", "Paste Settings" }, MenuPath { "Window Size", "75%" },
                                  MenuPath { "Window Size", "100%" }, MenuPath { "Window Size", "125%" } })
        EXPECT_NE (findItem (menu, path), nullptr) << path.back();
}

TEST_F (OptionsMenu, ProcessingOptionsFlipTheirFlagTickAndProductSetting)
{
    openEditor();

    // Each case names the menu text, the processor flag read back, and the product-file key that
    // must be written.
    struct Case { const char* text; std::function<bool()> flag; const char* key; };
    const Case cases[] = {
        { "Soft Clip", [&] { return processor().isSoftClipEnabled(); }, "Limiting" },
        { "Swap Modules", [&] { return processor().getAllowModulesToMove(); }, "AllowModulesToMove" },
        { "Stereo Correlation", [&] { return processor().isStereoCorrelationEnabled(); }, "StereoCorrelation" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto before = c.flag();
        EXPECT_EQ (ticked (window(), { c.text }), before);

        // Each option is chosen twice, so the flag ends where it started and the next case begins
        // from the same state.
        for (const bool expected : { ! before, before })
        {
            choose (window(), { c.text });
            EXPECT_EQ (c.flag(), expected);
            EXPECT_EQ (attribute (productFile(), c.key), expected ? "1" : "0");
            EXPECT_EQ (ticked (window(), { c.text }), expected);

            // The write holds all six product settings.
            for (const char* key : { "WindowSize", "AllowModulesToMove", "Limiting", "StereoCorrelation", "Brightness", "Contrast" })
                EXPECT_NE (attribute (productFile(), key), "(missing)") << key;
        }
    }
}

TEST_F (OptionsMenu, StereoCorrelationShowsAndHidesTheBarAndItsLabelAtOnce)
{
    openEditor();
    ASSERT_FALSE (processor().isStereoCorrelationEnabled());
    ASSERT_NE (window().correlationLabel, nullptr);
    EXPECT_FALSE (window().correlationBar.isVisible());
    EXPECT_FALSE (window().correlationLabel->isVisible());
    // A value set while the bar is hidden must survive showing it, so becoming visible does not
    // reset the bar.
    window().correlationBar.value = -0.4f;

    choose (window(), { "Stereo Correlation" });
    EXPECT_TRUE (window().correlationBar.isVisible());
    EXPECT_TRUE (window().correlationLabel->isVisible());
    EXPECT_EQ (window().correlationBar.value, -0.4f);

    choose (window(), { "Stereo Correlation" });
    EXPECT_FALSE (window().correlationBar.isVisible());
    EXPECT_FALSE (window().correlationLabel->isVisible());
}

TEST_F (OptionsMenu, ExactlyOneWindowSizeIsTickedAcrossTheScaleRanges)
{
    openEditor();
    struct Case { double scale; const char* ticked; };
    // The cases sit on both sides of each boundary: 0.98 still ticks 75%, 0.99 and 1.01 tick 100%,
    // and 1.02 ticks 125%; 0.5 and 2.0 tick the nearest end.
    const Case cases[] = { { 0.5, "75%" },  { 0.75, "75%" },   { 0.98, "75%" },   { 0.99, "100%" },
                           { 1.0, "100%" }, { 1.01, "100%" }, { 1.02, "125%" }, { 2.0, "125%" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        processor().getPreferences().setWindowScale (c.scale);

        for (const char* size : { "75%", "100%", "125%" })
            EXPECT_EQ (ticked (window(), { "Window Size", size }), juce::String (size) == c.ticked) << size;
    }
}

TEST_F (OptionsMenu, WindowSizesResizeTheEditorAndWriteTheScaleAtOnce)
{
    openEditor();
    struct Case { const char* text; int width, height; double scale; };
    // Each size scales a 900 by 445 editor and rounds down: 445 * 1.25 = 556.25 gives 556, and 445
    // * 0.75 = 333.75 gives 333.
    const Case cases[] = { { "125%", 1125, 556, 1.25 }, { "75%", 675, 333, 0.75 }, { "100%", 900, 445, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        choose (window(), { "Window Size", c.text });
        EXPECT_EQ (editor().getWidth(), c.width);
        EXPECT_EQ (editor().getHeight(), c.height);
        EXPECT_EQ (processor().getPreferences().getWindowScale(), c.scale);
        EXPECT_EQ (attribute (productFile(), "WindowSize").getDoubleValue(), c.scale);
        EXPECT_TRUE (ticked (window(), { "Window Size", c.text }));
    }
}

TEST_F (OptionsMenu, TintStepsTickOnlyTheExactValueAndAChoiceIsWrittenAndApplied)
{
    // Brightness 0.07 falls between the 5% steps, so no Brightness step may tick, while Contrast
    // -0.1 matches -10% exactly.
    storeProductSettings ("Brightness=\"0.07\" Contrast=\"-0.1\"");
    openEditor();

    for (const char* step : { "-10%", "-5%", "0%", "+5%", "+10%" })
        EXPECT_FALSE (ticked (window(), { "Graphics", "Brightness", step })) << step;

    EXPECT_TRUE (ticked (window(), { "Graphics", "Contrast", "-10%" }));

    choose (window(), { "Graphics", "Brightness", "-5%" });
    // The chosen step is applied and written at once, and Contrast keeps its stored value; the
    // image rebuild follows asynchronously, so the overlay is already up here.
    EXPECT_EQ (processor().getPreferences().getBrightness(), -0.05f);
    EXPECT_NEAR (attribute (productFile(), "Brightness").getDoubleValue(), -0.05, 1e-6);
    EXPECT_NEAR (attribute (productFile(), "Contrast").getDoubleValue(), -0.1, 1e-6);
    EXPECT_TRUE (window().loadingOverlay.isVisible());

    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()); }, rebuildTimeoutMs));
    EXPECT_TRUE (ticked (window(), { "Graphics", "Brightness", "-5%" }));
    // The expected pixels come from a fresh decode tinted with -0.05 brightness and -0.1 contrast,
    // so the window must show exactly that tint.
    EXPECT_TRUE (samePixels (window().backgroundImage.getImage(), SharedData::tintImage (freshBackground(), -0.05f, -0.1f)));
}

TEST_F (OptionsMenu, ResetUntintsAndRunsAPassEvenWhenNothingIsTinted)
{
    storeProductSettings ("Brightness=\"0\" Contrast=\"0\"");
    openEditor();
    auto& images = *processor().getSharedData();
    // This is the pass counter of the shared image data, used to show Reset runs a pass even when
    // there is no tint to remove.
    const auto passesBefore = images.getNumPassesRun();

    choose (window(), { "Graphics", "Reset" });
    EXPECT_TRUE (window().loadingOverlay.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()); }, rebuildTimeoutMs));

    EXPECT_EQ (images.getNumPassesRun(), passesBefore + 1);
    EXPECT_EQ (attribute (productFile(), "Brightness").getDoubleValue(), 0.0);
    EXPECT_EQ (attribute (productFile(), "Contrast").getDoubleValue(), 0.0);
    EXPECT_TRUE (samePixels (window().backgroundImage.getImage(), freshBackground()));

    // From a tinted state too.
    choose (window(), { "Graphics", "Contrast", "+30%" });
    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()); }, rebuildTimeoutMs));
    choose (window(), { "Graphics", "Reset" });
    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()); }, rebuildTimeoutMs));
    EXPECT_EQ (processor().getPreferences().getBrightness(), 0.0f);
    EXPECT_EQ (processor().getPreferences().getContrast(), 0.0f);
    EXPECT_TRUE (samePixels (window().backgroundImage.getImage(), freshBackground()));
}

TEST_F (OptionsMenu, BrightnessChangeShowsTheOverlayRetintsAndRebuildsWithoutDuplicates)
{
    openEditor();
    showOnDesktop (editor());

    // Counts and the old background are taken before the change; a rebuild that added components
    // twice would raise these counts.
    const auto before = countDescendants (window());
    const auto knobsBefore = window().knobs.size();
    const auto buttonsBefore = window().buttons.size();
    const auto backgroundBefore = window().backgroundImage.getImage();
    // The three snapshots are written for inspection, and the test requires only that each write
    // succeeds.
    EXPECT_TRUE (writeSnapshotPng (editor(), "options-brightness-before.png"));

    choose (window(), { "Graphics", "Brightness", "+30%" });
    EXPECT_TRUE (window().loadingOverlay.isVisible());
    // While the rebuild runs, the overlay animates on a 350 ms timer, which must be stopped once
    // it ends.
    EXPECT_TRUE (window().loadingOverlay.isTimerRunning());
    EXPECT_EQ (window().loadingOverlay.getTimerInterval(), 350);
    pumpMessages (100);
    EXPECT_TRUE (writeSnapshotPng (editor(), "options-brightness-during.png"));

    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()); }, rebuildTimeoutMs));
    EXPECT_FALSE (window().loadingOverlay.isTimerRunning());
    pumpMessages (100);
    EXPECT_TRUE (writeSnapshotPng (editor(), "options-brightness-after.png"));

    EXPECT_EQ (countDescendants (window()), before);
    EXPECT_EQ (window().knobs.size(), knobsBefore);
    EXPECT_EQ (window().buttons.size(), buttonsBefore);
    EXPECT_EQ (window().nameLabels.size(), 3);

    const auto& background = window().backgroundImage.getImage();
    EXPECT_FALSE (samePixels (background, backgroundBefore));
    EXPECT_TRUE (samePixels (background, SharedData::tintImage (freshBackground(), 0.3f, 0.0f)));
}

TEST_F (OptionsMenu, OverlappingRequestsOfTwoWindowsHideBothOverlaysWithTheLastTint)
{
    openEditor();
    // This is a second plug-in instance with its own editor; the assertion below checks that both
    // processors share one image data object.
    editortest::PluginInstance second;
    second.openEditor();
    ASSERT_EQ (processor().getSharedData(), second.processor.getSharedData());
    const auto before = countDescendants (window());

    // The second and third requests come while the first pass is still running.
    choose (window(), { "Graphics", "Brightness", "+20%" });
    // This request comes from the second instance, whose brightness is still 0, so it asks for
    // brightness 0 and contrast -0.2 instead of adding to the first window's +20%.
    choose (second.window(), { "Graphics", "Contrast", "-20%" });
    // A window size choice arrives between the tint requests; it resizes the first editor to 1125
    // by 556 without disturbing the pending tint.
    choose (window(), { "Window Size", "125%" });
    EXPECT_TRUE (window().loadingOverlay.isVisible());
    EXPECT_TRUE (second.window().loadingOverlay.isVisible());

    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()) && rebuildFinished (second.window()); }, rebuildTimeoutMs));
    EXPECT_FALSE (window().loadingOverlay.isTimerRunning());
    EXPECT_FALSE (second.window().loadingOverlay.isTimerRunning());

    // The images are shared: both windows show the tint asked for last.
    const auto last = SharedData::tintImage (freshBackground(), 0.0f, -0.2f);
    EXPECT_TRUE (samePixels (window().backgroundImage.getImage(), last));
    EXPECT_TRUE (samePixels (second.window().backgroundImage.getImage(), last));
    EXPECT_EQ (countDescendants (window()), before);
    EXPECT_EQ (editor().getWidth(), 1125);
    EXPECT_EQ (editor().getHeight(), 556);
}

TEST_F (OptionsMenu, ASecondChoiceInOneWindowDuringItsRebuildIsAppliedAndEndsTheOverlay)
{
    openEditor();
    const auto before = countDescendants (window());

    choose (window(), { "Graphics", "Brightness", "+10%" });
    // Both choices come from one instance, so the second carries the first's brightness as well,
    // and the result combines +10% brightness with +25% contrast.
    choose (window(), { "Graphics", "Contrast", "+25%" });

    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (window()); }, rebuildTimeoutMs));
    EXPECT_TRUE (samePixels (window().backgroundImage.getImage(), SharedData::tintImage (freshBackground(), 0.1f, 0.25f)));
    EXPECT_EQ (countDescendants (window()), before);

    // Nothing left running that could show the overlay again later.
    pumpMessages (300);
    EXPECT_FALSE (window().loadingOverlay.isVisible());
    EXPECT_FALSE (processor().getSharedData()->isThreadRunning());
}

TEST_F (OptionsMenu, AWindowClosedDuringItsRebuildIsLeftAloneAndTheOtherIsServed)
{
    openEditor();
    editortest::PluginInstance staying;
    staying.openEditor();
    // The image data is held through the staying instance, which remains open after the fixture's
    // editor closes.
    const auto images = staying.processor.getSharedData();
    const auto passesBefore = images->getNumPassesRun();

    choose (window(), { "Graphics", "Brightness", "-15%" });
    choose (staying.window(), { "Graphics", "Brightness", "-20%" });
    // The first window closes while its request is pending; only the staying window takes the
    // result, which is its own -20% brightness.
    closeEditor();

    ASSERT_TRUE (pumpUntil ([&] { return rebuildFinished (staying.window()); }, rebuildTimeoutMs));
    EXPECT_TRUE (samePixels (staying.window().backgroundImage.getImage(), SharedData::tintImage (freshBackground(), -0.2f, 0.0f)));

    // A lone request whose window closes: the pass ends and nobody is called.
    choose (staying.window(), { "Graphics", "Reset" });
    staying.closeEditor();
    // Three requests were made (-15%, -20% and Reset), so the wait ends once at least three passes
    // have run and the thread has stopped.
    ASSERT_TRUE (pumpUntil ([&] { return ! images->isThreadRunning() && images->getNumPassesRun() >= passesBefore + 3; }, rebuildTimeoutMs));
    pumpMessages (100);
}

TEST_F (OptionsMenu, ClipboardItemsCopyAndPasteTheSettings)
{
    openEditor();
    auto* gain = processor().getFloatParameter (ParameterIndex::masterGain);
    // The gain is set before Copy and changed before Paste, so the paste can be seen restoring
    // 0.3.
    gain->setValueNotifyingHost (0.3f);

    choose (window(), { "Clipboard", "Copy Settings" });
    // Copy must put parsable XML on the system clipboard.
    EXPECT_NE (juce::parseXML (juce::SystemClipboard::getTextFromClipboard()), nullptr);

    gain->setValueNotifyingHost (0.8f);
    choose (window(), { "Clipboard", "Paste Settings" });
    EXPECT_NEAR (gain->getValue(), 0.3f, 1e-6f);
    EXPECT_FALSE (ticked (window(), { "Clipboard", "Copy Settings" }));
    EXPECT_FALSE (ticked (window(), { "Clipboard", "Paste Settings" }));
}

TEST_F (OptionsMenu, NewsSwitchIsOnWithoutAKeyAndWritesOnlyTheMakerWideFile)
{
    openEditor();
    // The product file is removed first, to show that the news switch never writes it.
    productFile().deleteFile();
    ASSERT_EQ (attribute (makerFile(), "OQ-pn1"), "(missing)");
    // With no stored key, the switch reads as on.
    EXPECT_TRUE (ticked (window(), { "Receive News" }));

    choose (window(), { "Receive News" });
    EXPECT_EQ (attribute (makerFile(), "OQ-pn1"), "0");
    EXPECT_EQ (attribute (makerFile(), "OQ-pnEndpoint"), "http://127.0.0.1:1/"); // other keys kept
    EXPECT_FALSE (productFile().existsAsFile());
    EXPECT_FALSE (ticked (window(), { "Receive News" }));

    choose (window(), { "Receive News" });
    EXPECT_EQ (attribute (makerFile(), "OQ-pn1"), "1");
}

TEST_F (OptionsMenu, LeftHandedMouseReachesEveryKnobAndButton)
{
    openEditor();

    // Gathers the left-handed flag of the window's own knobs and buttons and of every module
    // panel's knobs and switches; requiring more than 20 flags keeps an empty or partial gathering
    // from passing.
    const auto everyWidgetIs = [this] (bool leftHanded)
    {
        juce::Array<bool> flags;

        for (auto* knob : window().knobs) flags.add (knob->leftHanded);
        for (auto* button : window().buttons) flags.add (button->leftHanded);

        for (auto* panel : window().getModules())
        {
            for (auto* knob : panel->knobs) flags.add (knob->leftHanded);
            for (auto* button : panel->switches) flags.add (button->leftHanded);
        }

        return flags.size() > 20 && ! flags.contains (! leftHanded);
    };

    EXPECT_TRUE (everyWidgetIs (false));

    for (const bool expected : { true, false })
    {
        choose (window(), { "Left-Handed Mouse" });
        EXPECT_EQ (processor().getPreferences().isLeftHandedMouse(), expected);
        EXPECT_EQ (attribute (makerFile(), "OQ-LHMouse"), expected ? "1" : "0");
        EXPECT_TRUE (everyWidgetIs (expected));
        EXPECT_EQ (ticked (window(), { "Left-Handed Mouse" }), expected);
    }

    // A stored choice holds from the next opening on, rebuilds included.
    choose (window(), { "Left-Handed Mouse" });
    // Unloading drops the whole instance, so the reopened one must read the choice from the
    // maker-wide file.
    unloadPlugin();
    openEditor();
    EXPECT_TRUE (processor().getPreferences().isLeftHandedMouse());
    EXPECT_TRUE (ticked (window(), { "Left-Handed Mouse" }));
    EXPECT_TRUE (window().gainKnob.leftHanded);
    EXPECT_TRUE (window().bypassButton.leftHanded);
}

TEST_F (OptionsMenu, AccelerationTickShowsTheMakerWideFileWhenTheMenuOpens)
{
    openEditor();
    EXPECT_FALSE (ticked (window(), { "GPU Acceleration" }));

    // Another instance switches it on meanwhile.
    torsel::PluginSettings other (ProductInfo::productName, ProductInfo::makerName);
    other.loadGlobalSettings (true);
    other.setGlobalInt ("OQ-AccelerateGUI", 1, true);

    // Rebuilding the menu reads the file again, so the tick follows the other instance's write
    // without a reopen.
    EXPECT_TRUE (ticked (window(), { "GPU Acceleration" }));
    EXPECT_TRUE (processor().getPreferences().isGuiAccelerated());

    choose (window(), { "GPU Acceleration" });
    EXPECT_FALSE (processor().getPreferences().isGuiAccelerated());
    EXPECT_EQ (attribute (makerFile(), "OQ-AccelerateGUI"), "0");
    EXPECT_FALSE (window().openGLContext.isAttached());
}

TEST_F (OptionsMenu, AccelerationAttachesAndDetachesTheOpenGLContext)
{
    // Without GLX no context can attach, so the test is skipped instead of failed.
    if (! xServerHasGlx())
        GTEST_SKIP() << "The X server offers no GLX, so there is no OpenGL context to attach.";

    openEditor();
    showOnDesktop (editor());
    auto& context = window().openGLContext;

    choose (window(), { "GPU Acceleration" });
    EXPECT_TRUE (context.isAttached());
    // The context renders for the whole editor, not only for the inner window.
    EXPECT_EQ (context.getTargetComponent(), &editor());
    EXPECT_EQ (attribute (makerFile(), "OQ-AccelerateGUI"), "1");
    // Messages are pumped so the attached context renders and repaints before it is detached.
    pumpMessages (500);
    editor().repaint();
    pumpMessages (200);

    choose (window(), { "GPU Acceleration" });
    EXPECT_FALSE (context.isAttached());
    pumpMessages (200);

    // Closing the editor with the context attached detaches it on the way.
    choose (window(), { "GPU Acceleration" });
    pumpMessages (300);
    closeEditor();
    pumpMessages (100);

    // A stored choice attaches the context from the next opening on.
    unloadPlugin();
    openEditor();
    showOnDesktop (editor());
    EXPECT_TRUE (window().openGLContext.isAttached());
}

TEST_F (OptionsMenu, ManualOpensTheProductsHttpsAddressWithoutAShell)
{
    // Records the arguments given to the URL opener instead of launching anything.
    testing_data::RecordingOpener opener;
    openEditor();

    choose (window(), { "User Manual" });
    // Exactly one argument, holding only the manual's address, is passed.
    EXPECT_EQ (opener.arguments(), juce::StringArray { ProductInfo::manualUrl });
    EXPECT_TRUE (juce::String (ProductInfo::manualUrl).startsWith ("https://"));
}

TEST_F (OptionsMenu, AboutItemShowsTheAboutBoxClosedByOneClick)
{
    openEditor();
    auto& about = window().aboutWindow;
    EXPECT_FALSE (about.isVisible());

    choose (window(), { "About Ostravel" });
    // Shown whole: a click on a box still faded out does not count.
    ASSERT_TRUE (pumpUntil ([&] { return about.isVisible() && about.getAlpha() == 1.0f; }, 2000));

    const juce::Point<float> inside { 450.0f, 290.0f }; // on the credits, away from the logo band
    // The event goes straight to the box's mouseDown as a single click, with the same point used
    // as position and press position.
    about.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), inside, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &about, &about, juce::Time::getCurrentTime(), inside, juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE (pumpUntil ([&] { return ! about.isVisible(); }, 2000));
}

/** The options menu while it is shown: JUCE names its window "menu", and it lies in the editor. */
juce::Component* shownMenu (juce::Component& editor)
{
    // Searches depth first over the editor's descendants; the first showing component named "menu"
    // wins.
    for (auto* child : editor.getChildren())
    {
        if (child->getName() == "menu" && child->isShowing())
            return child;

        if (auto* inside = shownMenu (*child))
            return inside;
    }

    return nullptr;
}

void xdotool (const juce::String& arguments)
{
    // Runs the command through the shell and fails the test on a nonzero exit, so a missing tool
    // or display stops the test at its first step.
    ASSERT_EQ (std::system (("xdotool " + arguments).toRawUTF8()), 0) << arguments;
}

/** A click on a menu item as a hand makes it: the pointer glides along the item, then the
    button goes down and, a moment later, up. (A menu takes no click from a pointer that jumped
    onto it and pressed at once.) */
void clickMenuItemAt (juce::Rectangle<int> item)
{
    // The pointer visits three positions on the item's vertical centre: 5 and 15 pixels in from
    // the left edge, then the centre, with 150 ms between moves.
    for (const auto x : { item.getX() + 5, item.getX() + 15, item.getCentreX() })
    {
        xdotool ("mousemove --sync " + juce::String (x) + " " + juce::String (item.getCentreY()));
        pumpMessages (150);
    }

    xdotool ("mousedown 1");
    pumpMessages (150);
    xdotool ("mouseup 1");

    // The menu picks the release up in its own time; looking for its end at once, a message
    // at a time, never lets it.
    pumpMessages (500);
}

// The maker-wide file as another of the maker's plug-ins leaves it, first in a copy the
// settings refuse (it declares a document type), then readable. The options button and the
// menu item are clicked through the X server.
TEST_F (OptionsMenu, LeftHandedMouseChosenOnScreenKeepsTheMakerWideFileAndLeavesARefusedOne)
{
    using testing_maker_settings::othersSettings;
    using testing_maker_settings::refusedSettings;
    // Starts from a maker-wide file that the settings refuse; after a choice, it must still be the
    // same byte for byte.
    writeBytes (makerFile(), refusedSettings.toStdString());
    openEditor();
    showOnDesktop (editor());

    const auto chooseLeftHandedMouse = [this]
    {
        // Clicks the options button at its screen centre through the X server.
        const auto button = window().optionsButton.getScreenBounds().getCentre();
        xdotool ("mousemove --sync " + juce::String (button.x) + " " + juce::String (button.y) + " click 1");
        ASSERT_TRUE (pumpUntil ([this] { return shownMenu (editor()) != nullptr; }, 5000));
        pumpMessages (300); // a release sooner after the menu opens is not taken for a choice

        // Its rows: Soft Clip, Swap Modules, Stereo Correlation, a separator, Clipboard, a
        // separator, Receive News, Left-Handed Mouse.
        auto* menu = shownMenu (editor());
        ASSERT_NE (menu, nullptr);
        // The menu window's children are its rows, separators included, so index 7 is the eighth
        // row, Left-Handed Mouse.
        ASSERT_GT (menu->getNumChildComponents(), 7);
        clickMenuItemAt (menu->getChildComponent (7)->getScreenBounds());
        ASSERT_TRUE (pumpUntil ([this] { return shownMenu (editor()) == nullptr; }, 5000));
        pumpMessages (100);
    };

    chooseLeftHandedMouse();
    EXPECT_TRUE (processor().getPreferences().isLeftHandedMouse());
    EXPECT_TRUE (window().gainKnob.leftHanded);
    // The choice holds in memory while the refused file is left as it was.
    EXPECT_EQ (testing_data::readBytes (makerFile()), refusedSettings.toStdString());

    // This readable file is what another plug-in leaves; each later choice must keep its other
    // content and set the switch.
    writeBytes (makerFile(), othersSettings.toStdString());

    // The first choice turns the switch off again and the second turns it back on.
    for (const bool on : { false, true })
    {
        chooseLeftHandedMouse();
        EXPECT_EQ (processor().getPreferences().isLeftHandedMouse(), on);
        testing_maker_settings::expectOthersSettingsWithLeftHandedMouse (on ? "1" : "0");
    }
}

//==============================================================================
/** What stands at a settings path before the plug-in starts, for either settings file. */
struct StartingFile
{
    const char* label;
    // Puts the given state at a path before the plug-in loads, using rootTag wherever the state
    // needs a root element.
    std::function<void (const juce::File& path, const std::string& rootTag)> make;
    bool accepted; // read by the store, so that its saves write the file
};

// Lets gtest print a case by its label in failure messages.
void PrintTo (const StartingFile& c, std::ostream* out) { *out << c.label; }

/** A document of that tag with settings of other plug-ins, child elements and text. */
std::string documentWithChildren (const std::string& rootTag,
                                  const std::string& prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
{
    // The document has attributes out of alphabetical order, a nested child element and escaped
    // text, all of which a write must keep.
    return prolog + "<" + rootTag + " zeta=\"last\" OQ-pnEndpoint=\"http://127.0.0.1:1/\" Alpha=\"first\">\n"
           "  <OtherProduct Recent=\"a;b;c\"><Deeper Kept=\"1\"/></OtherProduct>\n"
           "  <Note>x &amp; y</Note>\n</" + rootTag + ">\n";
}

/** Every attribute and child element of `before` (null: nothing was there) is in the file
    after, with `changed` set on top, and nothing else. */
void expectKeptWith (const juce::XmlElement* before, const juce::File& file, const juce::String& defaultTag,
                     const std::map<juce::String, juce::String>& changed)
{
    const auto after = juce::parseXML (file);
    ASSERT_NE (after, nullptr) << file.getFullPathName();
    EXPECT_EQ (after->getTagName(), before != nullptr ? before->getTagName() : defaultTag);

    // The expected count is the changed keys plus every old attribute not among them: the three
    // attributes of documentWithChildren with three maker-wide keys changed give 6, so any extra
    // attribute fails the count.
    auto expectedAttributes = (int) changed.size();

    for (int i = 0; before != nullptr && i < before->getNumAttributes(); ++i)
    {
        const auto name = before->getAttributeName (i);

        if (changed.count (name) == 0)
        {
            ++expectedAttributes;
            EXPECT_EQ (after->getStringAttribute (name, "(missing)"), before->getAttributeValue (i)) << name;
        }
    }

    for (const auto& [name, value] : changed)
        EXPECT_EQ (after->getStringAttribute (name, "(missing)"), value) << name;

    EXPECT_EQ (after->getNumAttributes(), expectedAttributes);
    // When before is null the file must have no children, so the loop below never reads from
    // before.
    ASSERT_EQ (after->getNumChildElements(), before != nullptr ? before->getNumChildElements() : 0);

    for (int i = 0; i < after->getNumChildElements(); ++i)
        EXPECT_TRUE (after->getChildElement (i)->isEquivalentTo (before->getChildElement (i), false))
            << after->getChildElement (i)->toString();
}

class SettingsFileUnderTheOptions : public OptionsMenu, public testing::WithParamInterface<StartingFile> {};

TEST_P (SettingsFileUnderTheOptions, SwitchesAndProductWritesKeepWhatTheFileHeldAndNeverOverwriteARefusedOne)
{
    const auto& start = GetParam();
    // Both files start in the same state, and each gets the root tag its store writes by default.
    start.make (makerFile(), "OMBRIQUE_GLOBAL_SETTINGS");
    start.make (productFile(), "Ostravel_GLOBAL_SETTINGS");
    const auto makerBefore = testing_data::whatIsAt (makerFile());
    const auto productBefore = testing_data::whatIsAt (productFile());
    // These are parsed only for accepted states; for Empty and Missing the result is null, and
    // expectKeptWith then expects the default tag and no children.
    const auto makerXml = start.accepted ? juce::parseXML (makerFile()) : nullptr;
    const auto productXml = start.accepted ? juce::parseXML (productFile()) : nullptr;

    openEditor();
    ASSERT_FALSE (processor().getPreferences().isLeftHandedMouse());
    ASSERT_TRUE (ticked (window(), { "Receive News" }));

    // Each switch holds in this instance whether or not the file took it.
    choose (window(), { "Left-Handed Mouse" });
    EXPECT_TRUE (processor().getPreferences().isLeftHandedMouse());
    EXPECT_TRUE (window().gainKnob.leftHanded);
    EXPECT_TRUE (ticked (window(), { "Left-Handed Mouse" }));

    choose (window(), { "Receive News" });
    EXPECT_FALSE (ticked (window(), { "Receive News" }));

    choose (window(), { "GPU Acceleration" });
    EXPECT_TRUE (ticked (window(), { "GPU Acceleration" }));
    choose (window(), { "GPU Acceleration" });
    EXPECT_FALSE (ticked (window(), { "GPU Acceleration" }));

    choose (window(), { "Soft Clip" });
    EXPECT_TRUE (processor().isSoftClipEnabled());
    EXPECT_TRUE (ticked (window(), { "Soft Clip" }));

    // The writes say whether the file took the values.
    EXPECT_EQ (processor().saveSettings(), start.accepted);
    // Writing the news switch off again changes nothing on screen, but the return reports whether
    // the maker-wide file took it.
    EXPECT_EQ (processor().getPreferences().writeNewsSwitch (false), start.accepted);

    if (! start.accepted)
    {
        // A refused path must be exactly as it was before, whether it held a file, a FIFO or a
        // folder.
        EXPECT_EQ (testing_data::whatIsAt (makerFile()), makerBefore);
        EXPECT_EQ (testing_data::whatIsAt (productFile()), productBefore);
        return;
    }

    // Left-handed is on, news is off, and acceleration is off after being switched twice.
    expectKeptWith (makerXml.get(), makerFile(), "OMBRIQUE_GLOBAL_SETTINGS",
                    { { "OQ-LHMouse", "1" }, { "OQ-pn1", "0" }, { "OQ-AccelerateGUI", "0" } });
    // Limiting is 1 because Soft Clip was chosen, and the other five product keys are written
    // alongside it.
    expectKeptWith (productXml.get(), productFile(), "Ostravel_GLOBAL_SETTINGS",
                    { { "WindowSize", "1.0" }, { "AllowModulesToMove", "1" }, { "Limiting", "1" },
                      { "StereoCorrelation", "0" }, { "Brightness", "0.0" }, { "Contrast", "0.0" } });

    // A new instance takes the switch from the file.
    unloadPlugin();
    openEditor();
    EXPECT_TRUE (processor().getPreferences().isLeftHandedMouse());
    EXPECT_TRUE (processor().isSoftClipEnabled());
}

INSTANTIATE_TEST_SUITE_P (
    StartingFiles, SettingsFileUnderTheOptions,
    testing::Values (
        StartingFile { "ChildrenTextAndUnknownAttributes", [] (const auto& path, const auto& tag) {
                           writeBytes (path, documentWithChildren (tag)); }, true },
        // Our reader takes a root of any tag, and the file keeps that tag.
        StartingFile { "AnotherRootTag", [] (const auto& path, const auto&) {
                           writeBytes (path, documentWithChildren ("SomethingElse")); }, true },
        StartingFile { "Empty", [] (const auto& path, const auto&) { writeBytes (path, ""); }, true },
        StartingFile { "Missing", [] (const auto& path, const auto&) { path.deleteFile(); }, true },
        StartingFile { "DocumentType", [] (const auto& path, const auto& tag) {
                           // A document type declaration is refused even though the rest of the
                           // document is readable.
                           writeBytes (path, documentWithChildren (tag, "<!DOCTYPE " + tag + ">\n")); }, false },
        StartingFile { "NineLevelsDeep", [] (const auto& path, const auto& tag) {
                           // The root plus elements a to h make nine levels of nesting.
                           writeBytes (path, "<" + tag + " OQ-pnEndpoint=\"http://127.0.0.1:1/\"><a><b><c><d><e><f><g><h/></g></f></e></d></c></b></a></" + tag + ">"); }, false },
        StartingFile { "NotXml", [] (const auto& path, const auto&) {
                           writeBytes (path, "OQ-pnEndpoint=http://127.0.0.1:1/\nOQ-LHMouse=0\n"); }, false },
        StartingFile { "OverOneMiB", [] (const auto& path, const auto& tag) {
                           // A one-MiB attribute value pushes the file past one MiB.
                           writeBytes (path, "<" + tag + " OQ-pnEndpoint=\"http://127.0.0.1:1/\" Pad=\"" + std::string (1024 * 1024, 'p') + "\"/>"); }, false },
        StartingFile { "Fifo", [] (const auto& path, const auto&) {
                           path.deleteFile();
                           // A named pipe stands in place of the file, and its creation must
                           // succeed or the case proves nothing.
                           ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0); }, false },
        StartingFile { "FolderWithAFile", [] (const auto& path, const auto&) {
                           path.deleteFile();
                           // A folder stands at the settings path, and it holds a file so that it
                           // is not empty.
                           writeBytes (path.getChildFile ("inside"), "x"); }, false }),
    [] (const auto& info) { return std::string (info.param.label); });
} // namespace
