#include "support/WidgetTestSupport.h"
#include "support/DataFolderSandbox.h"
#include "support/ImageTestHelpers.h"
#include "support/MessagePump.h"
#include "support/RecordingOpener.h"

#include "BinaryData.h"
#include "editor/OstravelEditor.h"
#include "editor/OstravelPluginWindow.h"
#include "engine/OstravelProcessor.h"
#include "engine/ProductInfo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using testing_data::ScopedOfflineDataFolder;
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

/** One plug-in instance with its editor open, as a host would open it. */
struct Instance
{
    Instance()
        : processor (std::make_unique<OstravelProcessor>()),
          editor (dynamic_cast<OstravelEditor*> (processor->createEditor()))
    {
    }

    ~Instance()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
    }

    OstravelPluginWindow& window() const { return *editor->getWindow(); }

    /** The options menu as it would show now. */
    const juce::PopupMenu& menu() const
    {
        window().initMorePopupMenu();
        return window().moreMenu;
    }

    bool ticked (const MenuPath& path) const
    {
        const auto* item = findItem (menu(), path);
        EXPECT_NE (item, nullptr) << path.back();
        return item != nullptr && item->isTicked;
    }

    /** Runs the item's own action, as a click on it would. */
    void choose (const MenuPath& path) const
    {
        const auto* item = findItem (menu(), path);
        ASSERT_NE (item, nullptr) << path.back();
        ASSERT_NE (item->action, nullptr) << path.back();
        const auto action = item->action; // the next rebuild of the menu drops the item
        action();
    }

    void showOnDesktop() const
    {
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (200);
    }

    bool rebuildFinished() const { return ! window().loadingOverlay.isVisible(); }

    std::unique_ptr<OstravelProcessor> processor;
    std::unique_ptr<OstravelEditor> editor;
};

class OptionsMenu : public testing::Test
{
protected:
    juce::File productFile() const { return sandbox.settingsFolder().getChildFile ("Ostravel.oqs"); }
    juce::File makerFile() const { return sandbox.settingsFolder().getChildFile ("Ombrique.oqs"); }

    void storeProductSettings (const std::string& attributes) const
    {
        writeBytes (productFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ostravel_GLOBAL_SETTINGS " + attributes + "/>\n");
    }

    void storeMakerSettings (const std::string& attributes) const
    {
        writeBytes (makerFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OMBRIQUE_GLOBAL_SETTINGS OQ-pnEndpoint=\"http://127.0.0.1:1/\" "
                                     + attributes + "/>\n");
    }

    static juce::String attribute (const juce::File& file, const char* key)
    {
        const auto xml = juce::parseXML (file);
        return xml != nullptr ? xml->getStringAttribute (key, "(missing)") : juce::String ("(no file)");
    }

    Instance& open()
    {
        instance = std::make_unique<Instance>();
        return *instance;
    }

    ScopedOfflineDataFolder sandbox;
    std::unique_ptr<Instance> instance;
};

TEST_F (OptionsMenu, HoldsEveryOptionInOrderAndNothingDisabled)
{
    const auto& menu = open().menu();
    juce::StringArray rows;
    bool allEnabled = true;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.add (item.isSeparator ? "-" : item.text + (item.subMenu != nullptr ? " >" : ""));
        allEnabled = allEnabled && item.isEnabled;
    }

    EXPECT_EQ (rows.joinIntoString ("|"), "Soft Clip|Swap Modules|Stereo Correlation|-|Clipboard >|-|Receive News|Left-Handed Mouse|-|"
                                          "GPU Acceleration|Graphics >|Window Size >|-|User Manual|About Ostravel");
    EXPECT_TRUE (allEnabled);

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
    auto& opened = open();
    auto& processor = *opened.processor;

    struct Case { const char* text; std::function<bool()> flag; const char* key; };
    const Case cases[] = {
        { "Soft Clip", [&] { return processor.isSoftClipEnabled(); }, "Limiting" },
        { "Swap Modules", [&] { return processor.getAllowModulesToMove(); }, "AllowModulesToMove" },
        { "Stereo Correlation", [&] { return processor.isStereoCorrelationEnabled(); }, "StereoCorrelation" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto before = c.flag();
        EXPECT_EQ (opened.ticked ({ c.text }), before);

        for (const bool expected : { ! before, before })
        {
            opened.choose ({ c.text });
            EXPECT_EQ (c.flag(), expected);
            EXPECT_EQ (attribute (productFile(), c.key), expected ? "1" : "0");
            EXPECT_EQ (opened.ticked ({ c.text }), expected);

            // The write holds all six product settings.
            for (const char* key : { "WindowSize", "AllowModulesToMove", "Limiting", "StereoCorrelation", "Brightness", "Contrast" })
                EXPECT_NE (attribute (productFile(), key), "(missing)") << key;
        }
    }
}

TEST_F (OptionsMenu, StereoCorrelationShowsAndHidesTheBarAndItsLabelAtOnce)
{
    auto& opened = open();
    auto& window = opened.window();
    ASSERT_FALSE (opened.processor->isStereoCorrelationEnabled());
    ASSERT_NE (window.correlationLabel, nullptr);
    EXPECT_FALSE (window.correlationBar.isVisible());
    EXPECT_FALSE (window.correlationLabel->isVisible());
    window.correlationBar.value = -0.4f;

    opened.choose ({ "Stereo Correlation" });
    EXPECT_TRUE (window.correlationBar.isVisible());
    EXPECT_TRUE (window.correlationLabel->isVisible());
    EXPECT_EQ (window.correlationBar.value, -0.4f);

    opened.choose ({ "Stereo Correlation" });
    EXPECT_FALSE (window.correlationBar.isVisible());
    EXPECT_FALSE (window.correlationLabel->isVisible());
}

TEST_F (OptionsMenu, ExactlyOneWindowSizeIsTickedAcrossTheScaleRanges)
{
    auto& opened = open();
    struct Case { double scale; const char* ticked; };
    const Case cases[] = { { 0.5, "75%" },  { 0.75, "75%" },   { 0.98, "75%" },   { 0.99, "100%" },
                           { 1.0, "100%" }, { 1.01, "100%" }, { 1.02, "125%" }, { 2.0, "125%" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        opened.processor->getPreferences().setWindowScale (c.scale);

        for (const char* size : { "75%", "100%", "125%" })
            EXPECT_EQ (opened.ticked ({ "Window Size", size }), juce::String (size) == c.ticked) << size;
    }
}

TEST_F (OptionsMenu, WindowSizesResizeTheEditorAndWriteTheScaleAtOnce)
{
    auto& opened = open();
    struct Case { const char* text; int width, height; double scale; };
    const Case cases[] = { { "125%", 1125, 556, 1.25 }, { "75%", 675, 333, 0.75 }, { "100%", 900, 445, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        opened.choose ({ "Window Size", c.text });
        EXPECT_EQ (opened.editor->getWidth(), c.width);
        EXPECT_EQ (opened.editor->getHeight(), c.height);
        EXPECT_EQ (opened.processor->getPreferences().getWindowScale(), c.scale);
        EXPECT_EQ (attribute (productFile(), "WindowSize").getDoubleValue(), c.scale);
        EXPECT_TRUE (opened.ticked ({ "Window Size", c.text }));
    }
}

TEST_F (OptionsMenu, TintStepsTickOnlyTheExactValueAndAChoiceIsWrittenAndApplied)
{
    storeProductSettings ("Brightness=\"0.07\" Contrast=\"-0.1\"");
    auto& opened = open();

    for (const char* step : { "-10%", "-5%", "0%", "+5%", "+10%" })
        EXPECT_FALSE (opened.ticked ({ "Graphics", "Brightness", step })) << step;

    EXPECT_TRUE (opened.ticked ({ "Graphics", "Contrast", "-10%" }));

    opened.choose ({ "Graphics", "Brightness", "-5%" });
    EXPECT_EQ (opened.processor->getPreferences().getBrightness(), -0.05f);
    EXPECT_NEAR (attribute (productFile(), "Brightness").getDoubleValue(), -0.05, 1e-6);
    EXPECT_NEAR (attribute (productFile(), "Contrast").getDoubleValue(), -0.1, 1e-6);
    EXPECT_TRUE (opened.window().loadingOverlay.isVisible());

    ASSERT_TRUE (pumpUntil ([&] { return opened.rebuildFinished(); }, rebuildTimeoutMs));
    EXPECT_TRUE (opened.ticked ({ "Graphics", "Brightness", "-5%" }));
    EXPECT_TRUE (samePixels (opened.window().backgroundImage.getImage(), SharedData::tintImage (freshBackground(), -0.05f, -0.1f)));
}

TEST_F (OptionsMenu, ResetUntintsAndRunsAPassEvenWhenNothingIsTinted)
{
    storeProductSettings ("Brightness=\"0\" Contrast=\"0\"");
    auto& opened = open();
    auto& images = *opened.processor->getSharedData();
    const auto passesBefore = images.getNumPassesRun();

    opened.choose ({ "Graphics", "Reset" });
    EXPECT_TRUE (opened.window().loadingOverlay.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return opened.rebuildFinished(); }, rebuildTimeoutMs));

    EXPECT_EQ (images.getNumPassesRun(), passesBefore + 1);
    EXPECT_EQ (attribute (productFile(), "Brightness").getDoubleValue(), 0.0);
    EXPECT_EQ (attribute (productFile(), "Contrast").getDoubleValue(), 0.0);
    EXPECT_TRUE (samePixels (opened.window().backgroundImage.getImage(), freshBackground()));

    // From a tinted state too.
    opened.choose ({ "Graphics", "Contrast", "+30%" });
    ASSERT_TRUE (pumpUntil ([&] { return opened.rebuildFinished(); }, rebuildTimeoutMs));
    opened.choose ({ "Graphics", "Reset" });
    ASSERT_TRUE (pumpUntil ([&] { return opened.rebuildFinished(); }, rebuildTimeoutMs));
    EXPECT_EQ (opened.processor->getPreferences().getBrightness(), 0.0f);
    EXPECT_EQ (opened.processor->getPreferences().getContrast(), 0.0f);
    EXPECT_TRUE (samePixels (opened.window().backgroundImage.getImage(), freshBackground()));
}

TEST_F (OptionsMenu, BrightnessChangeShowsTheOverlayRetintsAndRebuildsWithoutDuplicates)
{
    auto& opened = open();
    auto& window = opened.window();
    opened.showOnDesktop();

    const auto before = countDescendants (window);
    const auto knobsBefore = window.knobs.size();
    const auto buttonsBefore = window.buttons.size();
    const auto backgroundBefore = window.backgroundImage.getImage();
    EXPECT_TRUE (writeSnapshotPng (*opened.editor, "options-brightness-before.png"));

    opened.choose ({ "Graphics", "Brightness", "+30%" });
    EXPECT_TRUE (window.loadingOverlay.isVisible());
    EXPECT_TRUE (window.loadingOverlay.isTimerRunning());
    EXPECT_EQ (window.loadingOverlay.getTimerInterval(), 350);
    pumpMessages (100);
    EXPECT_TRUE (writeSnapshotPng (*opened.editor, "options-brightness-during.png"));

    ASSERT_TRUE (pumpUntil ([&] { return opened.rebuildFinished(); }, rebuildTimeoutMs));
    EXPECT_FALSE (window.loadingOverlay.isTimerRunning());
    pumpMessages (100);
    EXPECT_TRUE (writeSnapshotPng (*opened.editor, "options-brightness-after.png"));

    EXPECT_EQ (countDescendants (window), before);
    EXPECT_EQ (window.knobs.size(), knobsBefore);
    EXPECT_EQ (window.buttons.size(), buttonsBefore);
    EXPECT_EQ (window.nameLabels.size(), 3);

    const auto& background = window.backgroundImage.getImage();
    EXPECT_FALSE (samePixels (background, backgroundBefore));
    EXPECT_TRUE (samePixels (background, SharedData::tintImage (freshBackground(), 0.3f, 0.0f)));
}

TEST_F (OptionsMenu, OverlappingRequestsOfTwoWindowsHideBothOverlaysWithTheLastTint)
{
    auto& first = open();
    Instance second;
    ASSERT_EQ (first.processor->getSharedData(), second.processor->getSharedData());
    const auto before = countDescendants (first.window());

    // The second and third requests come while the first pass is still running.
    first.choose ({ "Graphics", "Brightness", "+20%" });
    second.choose ({ "Graphics", "Contrast", "-20%" });
    first.choose ({ "Window Size", "125%" });
    EXPECT_TRUE (first.window().loadingOverlay.isVisible());
    EXPECT_TRUE (second.window().loadingOverlay.isVisible());

    ASSERT_TRUE (pumpUntil ([&] { return first.rebuildFinished() && second.rebuildFinished(); }, rebuildTimeoutMs));
    EXPECT_FALSE (first.window().loadingOverlay.isTimerRunning());
    EXPECT_FALSE (second.window().loadingOverlay.isTimerRunning());

    // The images are shared: both windows show the tint asked for last.
    const auto last = SharedData::tintImage (freshBackground(), 0.0f, -0.2f);
    EXPECT_TRUE (samePixels (first.window().backgroundImage.getImage(), last));
    EXPECT_TRUE (samePixels (second.window().backgroundImage.getImage(), last));
    EXPECT_EQ (countDescendants (first.window()), before);
    EXPECT_EQ (first.editor->getWidth(), 1125);
    EXPECT_EQ (first.editor->getHeight(), 556);
}

TEST_F (OptionsMenu, ASecondChoiceInOneWindowDuringItsRebuildIsAppliedAndEndsTheOverlay)
{
    auto& opened = open();
    const auto before = countDescendants (opened.window());

    opened.choose ({ "Graphics", "Brightness", "+10%" });
    opened.choose ({ "Graphics", "Contrast", "+25%" });

    ASSERT_TRUE (pumpUntil ([&] { return opened.rebuildFinished(); }, rebuildTimeoutMs));
    EXPECT_TRUE (samePixels (opened.window().backgroundImage.getImage(), SharedData::tintImage (freshBackground(), 0.1f, 0.25f)));
    EXPECT_EQ (countDescendants (opened.window()), before);

    // Nothing left running that could show the overlay again later.
    pumpMessages (300);
    EXPECT_FALSE (opened.window().loadingOverlay.isVisible());
    EXPECT_FALSE (opened.processor->getSharedData()->isThreadRunning());
}

TEST_F (OptionsMenu, AWindowClosedDuringItsRebuildIsLeftAloneAndTheOtherIsServed)
{
    auto& closing = open();
    Instance staying;
    const auto images = staying.processor->getSharedData();
    const auto passesBefore = images->getNumPassesRun();

    closing.choose ({ "Graphics", "Brightness", "-15%" });
    staying.choose ({ "Graphics", "Brightness", "-20%" });
    closing.editor.reset();

    ASSERT_TRUE (pumpUntil ([&] { return staying.rebuildFinished(); }, rebuildTimeoutMs));
    EXPECT_TRUE (samePixels (staying.window().backgroundImage.getImage(), SharedData::tintImage (freshBackground(), -0.2f, 0.0f)));

    // A lone request whose window closes: the pass ends and nobody is called.
    staying.choose ({ "Graphics", "Reset" });
    staying.editor.reset();
    ASSERT_TRUE (pumpUntil ([&] { return ! images->isThreadRunning() && images->getNumPassesRun() >= passesBefore + 3; }, rebuildTimeoutMs));
    pumpMessages (100);
}

TEST_F (OptionsMenu, ClipboardItemsCopyAndPasteTheSettings)
{
    auto& opened = open();
    auto* gain = opened.processor->getFloatParameter (ParameterIndex::masterGain);
    gain->setValueNotifyingHost (0.3f);

    opened.choose ({ "Clipboard", "Copy Settings" });
    EXPECT_NE (juce::parseXML (juce::SystemClipboard::getTextFromClipboard()), nullptr);

    gain->setValueNotifyingHost (0.8f);
    opened.choose ({ "Clipboard", "Paste Settings" });
    EXPECT_NEAR (gain->getValue(), 0.3f, 1e-6f);
    EXPECT_FALSE (opened.ticked ({ "Clipboard", "Copy Settings" }));
    EXPECT_FALSE (opened.ticked ({ "Clipboard", "Paste Settings" }));
}

TEST_F (OptionsMenu, NewsSwitchIsOnWithoutAKeyAndWritesOnlyTheMakerWideFile)
{
    auto& opened = open();
    productFile().deleteFile();
    ASSERT_EQ (attribute (makerFile(), "OQ-pn1"), "(missing)");
    EXPECT_TRUE (opened.ticked ({ "Receive News" }));

    opened.choose ({ "Receive News" });
    EXPECT_EQ (attribute (makerFile(), "OQ-pn1"), "0");
    EXPECT_EQ (attribute (makerFile(), "OQ-pnEndpoint"), "http://127.0.0.1:1/"); // other keys kept
    EXPECT_FALSE (productFile().existsAsFile());
    EXPECT_FALSE (opened.ticked ({ "Receive News" }));

    opened.choose ({ "Receive News" });
    EXPECT_EQ (attribute (makerFile(), "OQ-pn1"), "1");
}

TEST_F (OptionsMenu, LeftHandedMouseReachesEveryKnobAndButton)
{
    auto& opened = open();
    auto& window = opened.window();

    const auto everyWidgetIs = [&window] (bool leftHanded)
    {
        juce::Array<bool> flags;

        for (auto* knob : window.knobs) flags.add (knob->leftHanded);
        for (auto* button : window.buttons) flags.add (button->leftHanded);

        for (auto* panel : window.getModules())
        {
            for (auto* knob : panel->knobs) flags.add (knob->leftHanded);
            for (auto* button : panel->switches) flags.add (button->leftHanded);
        }

        return flags.size() > 20 && ! flags.contains (! leftHanded);
    };

    EXPECT_TRUE (everyWidgetIs (false));

    for (const bool expected : { true, false })
    {
        opened.choose ({ "Left-Handed Mouse" });
        EXPECT_EQ (opened.processor->getPreferences().isLeftHandedMouse(), expected);
        EXPECT_EQ (attribute (makerFile(), "OQ-LHMouse"), expected ? "1" : "0");
        EXPECT_TRUE (everyWidgetIs (expected));
        EXPECT_EQ (opened.ticked ({ "Left-Handed Mouse" }), expected);
    }

    // A stored choice holds from the next opening on, rebuilds included.
    opened.choose ({ "Left-Handed Mouse" });
    auto& reopened = open();
    EXPECT_TRUE (reopened.processor->getPreferences().isLeftHandedMouse());
    EXPECT_TRUE (reopened.ticked ({ "Left-Handed Mouse" }));
    EXPECT_TRUE (reopened.window().gainKnob.leftHanded);
    EXPECT_TRUE (reopened.window().bypassButton.leftHanded);
}

TEST_F (OptionsMenu, AccelerationTickShowsTheMakerWideFileWhenTheMenuOpens)
{
    auto& opened = open();
    EXPECT_FALSE (opened.ticked ({ "GPU Acceleration" }));

    // Another instance switches it on meanwhile.
    torsel::PluginSettings other (ProductInfo::productName, ProductInfo::makerName);
    other.loadGlobalSettings (true);
    other.setGlobalInt ("OQ-AccelerateGUI", 1, true);

    EXPECT_TRUE (opened.ticked ({ "GPU Acceleration" }));
    EXPECT_TRUE (opened.processor->getPreferences().isGuiAccelerated());

    opened.choose ({ "GPU Acceleration" });
    EXPECT_FALSE (opened.processor->getPreferences().isGuiAccelerated());
    EXPECT_EQ (attribute (makerFile(), "OQ-AccelerateGUI"), "0");
    EXPECT_FALSE (opened.window().openGLContext.isAttached());
}

TEST_F (OptionsMenu, AccelerationAttachesAndDetachesTheOpenGLContext)
{
    if (! xServerHasGlx())
        GTEST_SKIP() << "The X server offers no GLX, so there is no OpenGL context to attach.";

    auto& opened = open();
    opened.showOnDesktop();
    auto& context = opened.window().openGLContext;

    opened.choose ({ "GPU Acceleration" });
    EXPECT_TRUE (context.isAttached());
    EXPECT_EQ (context.getTargetComponent(), opened.editor.get());
    EXPECT_EQ (attribute (makerFile(), "OQ-AccelerateGUI"), "1");
    pumpMessages (500);
    opened.editor->repaint();
    pumpMessages (200);

    opened.choose ({ "GPU Acceleration" });
    EXPECT_FALSE (context.isAttached());
    pumpMessages (200);

    // Closing the editor with the context attached detaches it on the way.
    opened.choose ({ "GPU Acceleration" });
    pumpMessages (300);
    opened.editor.reset();
    pumpMessages (100);

    // A stored choice attaches the context from the next opening on.
    auto& reopened = open();
    reopened.showOnDesktop();
    EXPECT_TRUE (reopened.window().openGLContext.isAttached());
}

TEST_F (OptionsMenu, ManualOpensTheProductsHttpsAddressWithoutAShell)
{
    testing_data::RecordingOpener opener;
    auto& opened = open();

    opened.choose ({ "User Manual" });
    EXPECT_EQ (opener.arguments(), juce::StringArray { ProductInfo::manualUrl });
    EXPECT_TRUE (juce::String (ProductInfo::manualUrl).startsWith ("https://"));
}

TEST_F (OptionsMenu, AboutItemShowsTheAboutBoxClosedByOneClick)
{
    auto& opened = open();
    auto& about = opened.window().aboutWindow;
    EXPECT_FALSE (about.isVisible());

    opened.choose ({ "About Ostravel" });
    ASSERT_TRUE (pumpUntil ([&] { return about.isVisible(); }, 2000));
    pumpMessages (100);

    const juce::Point<float> inside { 450.0f, 290.0f }; // on the credits, away from the logo band
    about.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), inside, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &about, &about, juce::Time::getCurrentTime(), inside, juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE (pumpUntil ([&] { return ! about.isVisible(); }, 2000));
}
} // namespace
