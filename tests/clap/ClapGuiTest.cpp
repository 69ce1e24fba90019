// The editor through clap.gui, embedded in a real X11 window of the harness under Xvfb, with
// the harness's main loop watching the plug-in's descriptors and running its timers.

#include "ClapTestSupport.h"
#include "X11ParentWindow.h"
#include "tests/support/DataFolderSandbox.h"
#include "tests/support/ImageTestHelpers.h"
#include "tests/support/MakerWideSettings.h"
#include "tests/support/PresetSteppingScenarios.h"
#include "tests/support/SystemDialogScenarios.h"
#include "tests/support/RandomizerChecks.h"
#include "tests/support/Watchdog.h"
#include "tests/support/XErrorLog.h"
#include "plugin/clap/ClapPosixFdSupport.h"

#include <clap/ext/gui.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace clap_test;
using testsupport::controlsOf;
using testsupport::paintedShare;
using testsupport::samePixels;
using testsupport::XErrorLog;

namespace
{
constexpr int settleTimeoutMs = 5000;
constexpr clap_id ambienceLevelId = 11; // a module knob, which its panel keeps up to date

struct Size
{
    uint32_t width = 0, height = 0;
    bool operator== (const Size& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<< (std::ostream& out, const Size& size)
{
    return out << size.width << " x " << size.height;
}

void saveScreenshot (const juce::Image& image, const char* name)
{
    if (! image.isValid())
    {
        ADD_FAILURE() << "no screenshot for " << name;
        return;
    }

    const auto file = juce::File (OSTRAVEL_SCREENSHOT_FOLDER).getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

clap_window_t x11Window (unsigned long id)
{
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = id;
    return window;
}

/** Runs xdotool with the arguments while the host's loop keeps running; whether it succeeded. */
bool xdotool (ClapInstance& instance, const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command))
    {
        ADD_FAILURE() << "xdotool missing";
        return false;
    }

    instance.runMainLoopUntil ([&] { return ! process.isRunning(); }, 10000);
    instance.runMainLoop (100);
    return process.getExitCode() == 0;
}

void drag (ClapInstance& instance, juce::Point<int> from, juce::Point<int> to)
{
    xdotool (instance, { "mousemove", "--sync", juce::String (from.x), juce::String (from.y), "mousedown", "1",
                         "mousemove", "--sync", juce::String ((from.x + to.x) / 2), juce::String ((from.y + to.y) / 2),
                         "mousemove", "--sync", juce::String (to.x), juce::String (to.y), "mouseup", "1" });
}

/** A host's open editor: created, scaled, embedded in the host's window and shown, the way a
    host goes through clap.gui; hidden and destroyed at the end, when no X error may have been
    raised meanwhile. */
class OpenEditor
{
public:
    explicit OpenEditor (ClapInstance& instanceToUse, double scale = 1.0)
        : instance (instanceToUse),
          gui (*instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI))
    {
        const auto* plugin = instance.get();
        created = gui.create (plugin, CLAP_WINDOW_API_X11, false);

        if (! created)
            return;

        EXPECT_TRUE (gui.set_scale (plugin, scale));
        const auto initial = size();
        parent.emplace (initial.width, initial.height);
        instance.record().onResizeRequest = [this] (uint32_t width, uint32_t height)
        {
            parent->setSize (width, height);
            return true;
        };

        const auto window = x11Window (parent->getId());
        EXPECT_TRUE (gui.set_parent (plugin, &window));
        EXPECT_TRUE (gui.show (plugin));
    }

    ~OpenEditor()
    {
        instance.record().onResizeRequest = nullptr;

        if (created && instance.isValid())
        {
            gui.hide (instance.get());
            gui.destroy (instance.get());
        }

        parent.reset(); // its connection hears the last of its errors as it closes
        EXPECT_TRUE (xErrors.isClean());
    }

    bool isOpen() const noexcept { return created; }
    X11ParentWindow& window() { return *parent; }

    Size size() const
    {
        Size result;
        EXPECT_TRUE (gui.get_size (instance.get(), &result.width, &result.height));
        return result;
    }

    Size adjusted (Size wanted) const
    {
        EXPECT_TRUE (gui.adjust_size (instance.get(), &wanted.width, &wanted.height));
        return wanted;
    }

    /** A host-side resize: the host's window first, then the plug-in's. */
    void resizeFromHost (Size newSize)
    {
        parent->setSize (newSize.width, newSize.height);
        EXPECT_TRUE (gui.set_size (instance.get(), newSize.width, newSize.height));
    }

    /** Waits until the editor has painted its whole area and holds still; returns what shows. */
    juce::Image settledScreen()
    {
        juce::Image previous;
        juce::Image current;

        instance.runMainLoopUntil ([&]
        {
            previous = current;
            instance.runMainLoop (80);
            current = parent->capture();
            const auto s = size();
            return testsupport::showsTheEditorSettled (previous, current, { 0, 0, (int) s.width, (int) s.height });
        }, settleTimeoutMs);

        return current;
    }

    const clap_plugin_gui_t& extension() const noexcept { return gui; }

private:
    XErrorLog xErrors;
    ClapInstance& instance;
    const clap_plugin_gui_t& gui;
    std::optional<X11ParentWindow> parent;
    bool created = false;
};

/** The values of the plug-in's 25 parameters, as the host reads them. */
std::vector<double> ownValuesOf (const ClapInstance& instance)
{
    std::vector<double> values;

    for (clap_id id = 0; id < 25; ++id)
        values.push_back (instance.parameterValue (id));

    return values;
}

/** An instance with its editor in the harness's window, for the preset scenarios every format
    goes through. */
class ClapSession : public testing_presets::HostSession
{
public:
    explicit ClapSession (bool withEditor)
    {
        EXPECT_TRUE (instance->activate (48000.0, 1, 256));

        if (withEditor)
        {
            editor.emplace (*instance);
            EXPECT_TRUE (editor->isOpen());
            editor->settledScreen();
        }
    }

    ~ClapSession() override { editor.reset(); }

    std::vector<double> values() const override { return ownValuesOf (*instance); }

    void setValues (const std::vector<double>& values) override
    {
        std::vector<ParameterEvent> events;

        for (size_t id = 0; id < values.size(); ++id)
            events.push_back ({ CLAP_EVENT_PARAM_VALUE, (clap_id) id, values[id], 0 });

        instance->flush (events);
    }

    // No "--sync": it waits for good when the pointer already rests on the button.
    void clickNextPreset() override { xdotool ({ "mousemove", "311", "30", "sleep", "0.1", "click", "1" }); }
    bool runUntil (const std::function<bool()>& condition, int timeoutMs) override { return instance->runMainLoopUntil (condition, timeoutMs); }
    juce::Image presetLabel() override { return editor->settledScreen().getClippedImage ({ 322, 10, 202, 25 }); }
    juce::Point<int> editorOrigin() override { return editor->window().screenPosition(); }
    bool xdotool (const juce::StringArray& arguments) override { return ::xdotool (*instance, arguments); }
    juce::Image editorImage() override { return editor->window().capture(); }

    juce::String savedPresetName() const override
    {
        const auto state = savedState();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), (int) state.size());
        return xml != nullptr ? xml->getStringAttribute ("Preset") : "(no state)";
    }

    std::vector<double> valuesReopened() const override
    {
        auto reopened = createOstravel();
        EXPECT_TRUE (reopened->loadState (savedState()));
        return ownValuesOf (*reopened);
    }

private:
    std::vector<uint8_t> savedState() const
    {
        std::vector<uint8_t> state;
        EXPECT_TRUE (instance->saveState (state));
        return state;
    }

    std::unique_ptr<ClapInstance> instance = createOstravel();
    std::optional<OpenEditor> editor;
};

std::unique_ptr<testing_presets::HostSession> openClapSession (bool withEditor)
{
    return std::make_unique<ClapSession> (withEditor);
}

bool hostHasReceived (ClapInstance& instance, uint16_t type)
{
    if (instance.record().flushRequests > 0)
        instance.flush ({});

    const auto& events = instance.record().receivedEvents;
    return std::any_of (events.begin(), events.end(), [type] (const ParameterEvent& e) { return e.type == type; });
}
} // namespace

TEST (ClapGui, EmbedsInX11WindowsOnly)
{
    const std::vector<std::tuple<const char*, bool, bool>> cases {
        { CLAP_WINDOW_API_X11, false, true },
        { CLAP_WINDOW_API_X11, true, false },
        { CLAP_WINDOW_API_WAYLAND, false, false },
        { CLAP_WINDOW_API_WIN32, false, false },
        { CLAP_WINDOW_API_COCOA, false, false },
        { nullptr, true, false },
    };

    auto ostravel = createOstravel();
    const auto& gui = *ostravel->extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* plugin = ostravel->get();

    for (const auto& [api, floating, supported] : cases)
    {
        const auto name = std::string (api != nullptr ? api : "none") + (floating ? " floating" : " embedded");
        EXPECT_EQ (gui.is_api_supported (plugin, api, floating), supported) << name;

        if (! supported)
            EXPECT_FALSE (gui.create (plugin, api, floating)) << name;
    }

    const char* preferred = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui.get_preferred_api (plugin, &preferred, &floating));
    EXPECT_STREQ (preferred, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    uint32_t width = 0, height = 0;
    EXPECT_FALSE (gui.get_size (plugin, &width, &height)) << "no size before create";
    EXPECT_FALSE (gui.show (plugin));

    ASSERT_TRUE (gui.create (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (plugin, CLAP_WINDOW_API_X11, false)) << "one editor at a time";
    auto wayland = x11Window (1);
    wayland.api = CLAP_WINDOW_API_WAYLAND;
    EXPECT_FALSE (gui.set_parent (plugin, &wayland));
    EXPECT_FALSE (gui.set_parent (plugin, nullptr));
    EXPECT_FALSE (gui.set_scale (plugin, 0.0));
    EXPECT_FALSE (gui.set_scale (plugin, std::numeric_limits<double>::quiet_NaN()));
    gui.destroy (plugin);
    gui.destroy (plugin);
}

TEST (ClapGui, RefusesAHostThatRunsNoEventLoop)
{
    ClapInstance ostravel (ostravelModule(), ostravelId, { false, false, true });
    ASSERT_TRUE (ostravel.isValid());

    const auto& gui = *ostravel.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    EXPECT_TRUE (gui.is_api_supported (ostravel.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (ostravel.get(), CLAP_WINDOW_API_X11, false))
        << "without timers or descriptors the window would never see an event";
}

TEST (ClapGui, OpensResizesHidesAndClosesTwentyTimes)
{
    auto ostravel = createOstravel();

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        OpenEditor editor (*ostravel);
        ASSERT_TRUE (editor.isOpen());
        EXPECT_EQ (editor.window().countChildren(), 1);

        const auto opened = editor.size();
        auto screen = editor.settledScreen();
        EXPECT_GT (paintedShare (screen, { 0, 0, (int) opened.width, (int) opened.height }), 0.999);

        if (round == 0)
            saveScreenshot (screen, "clap-editor-opened.png");

        // The host makes it larger, by a size the editor agreed to.
        const auto larger = editor.adjusted ({ opened.width * 13 / 10, opened.height * 13 / 10 });
        editor.resizeFromHost (larger);
        EXPECT_EQ (editor.size(), larger);
        screen = editor.settledScreen();
        EXPECT_GT (paintedShare (screen, { 0, 0, (int) larger.width, (int) larger.height }), 0.999)
            << "the editor fills the larger window";

        if (round == 0)
            saveScreenshot (screen, "clap-editor-host-resized.png");

        ASSERT_TRUE (editor.extension().hide (ostravel->get()));
        ostravel->runMainLoop (100);
        EXPECT_EQ (paintedShare (editor.window().capture(), { 0, 0, (int) larger.width, (int) larger.height }), 0.0)
            << "hidden";

        ASSERT_TRUE (editor.extension().show (ostravel->get()));
        screen = editor.settledScreen();
        EXPECT_GT (paintedShare (screen, { 0, 0, (int) larger.width, (int) larger.height }), 0.999) << "shown again";
    }
}

TEST (ClapGui, HostScaleMultipliesTheSize)
{
    auto ostravel = createOstravel();
    Size atOne;

    {
        // The smallest size, which twice over still fits the screen whatever size the editor
        // last had.
        OpenEditor editor (*ostravel, 1.0);
        ASSERT_TRUE (editor.isOpen());
        editor.resizeFromHost (editor.adjusted ({ 1, 1 }));
        atOne = editor.size();
    }

    OpenEditor editor (*ostravel, 2.0);
    ASSERT_TRUE (editor.isOpen());
    const auto atTwo = editor.size();
    EXPECT_NEAR (atTwo.width, 2 * atOne.width, 1.0);
    EXPECT_NEAR (atTwo.height, 2 * atOne.height, 1.0);

    const auto screen = editor.settledScreen();
    EXPECT_GT (paintedShare (screen, { 0, 0, (int) atTwo.width, (int) atTwo.height }), 0.999);
    saveScreenshot (screen, "clap-editor-scale-2.png");
}

TEST (ClapGui, HintsAndAdjustedSizesFollowTheEditorsLimitsAndRatio)
{
    const std::vector<Size> requests { { 2000, 2000 }, { 1, 1 }, { 1000, 1000 }, { 1000, 300 }, { 700, 700 }, { 1200, 600 }, { 900, 445 } };
    auto ostravel = createOstravel();

    for (const auto scale : { 1.0, 1.5, 2.0 })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        OpenEditor editor (*ostravel, scale);
        ASSERT_TRUE (editor.isOpen());
        const auto* plugin = ostravel->get();
        ASSERT_TRUE (editor.extension().can_resize (plugin));

        clap_gui_resize_hints_t hints {};
        ASSERT_TRUE (editor.extension().get_resize_hints (plugin, &hints));
        EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
        ASSERT_GT (hints.aspect_ratio_height, 0u);
        const auto ratio = hints.aspect_ratio_width / (double) hints.aspect_ratio_height;
        EXPECT_NEAR (ratio, 900.0 / 445.0, 1.0e-9);

        const auto largest = editor.adjusted ({ 100000, 100000 });
        const auto smallest = editor.adjusted ({ 1, 1 });
        EXPECT_NEAR (largest.width, 1800 * scale, 1.0);
        EXPECT_NEAR (largest.height, 890 * scale, 1.0);
        EXPECT_NEAR (smallest.width, 450 * scale, 1.0);
        EXPECT_NEAR (smallest.height, 222 * scale, 1.0);

        for (const auto request : requests)
        {
            const auto adjusted = editor.adjusted (request);
            SCOPED_TRACE (testing::PrintToString (request) + " -> " + testing::PrintToString (adjusted));
            EXPECT_EQ (editor.adjusted (adjusted), adjusted) << "adjusting again changes nothing";
            EXPECT_LE (std::abs (adjusted.width / ratio - adjusted.height), 1.0) << "on the ratio";
            EXPECT_TRUE (adjusted.width >= smallest.width && adjusted.width <= largest.width);

            if (request.width >= smallest.width && request.height >= smallest.height)
                EXPECT_TRUE (adjusted.width <= request.width && adjusted.height <= request.height) << "fits the request";
        }
    }
}

// A host may set a size without asking adjust_size first. Only a size adjust_size would answer
// is taken; any other is refused and leaves the window as it was, so that no host breaks the
// aspect ratio or makes the editor larger than its largest scale.
TEST (ClapGui, SetSizeTakesOnlyWhatAdjustSizeWouldAnswer)
{
    constexpr auto int32Max = (uint32_t) std::numeric_limits<int32_t>::max();
    const std::vector<std::pair<Size, bool>> cases {
        { { 900, 445 }, true },   // the base size
        { { 450, 222 }, true },   // the smallest
        { { 1800, 890 }, true },  // the largest
        { { 1000, 494 }, true },  // between, on the ratio
        { { 0, 0 }, false },
        { { 1, 1 }, false },
        { { 449, 222 }, false },  // a pixel below the smallest
        { { 900, 1 }, false },    // off the ratio
        { { 1000, 495 }, false }, // a pixel off the ratio
        { { 1801, 890 }, false }, // a pixel above the largest
        { { 1800, 891 }, false },
        { { 32768, 16201 }, false },
        { { 46341, 22913 }, false },
        { { int32Max, int32Max }, false },
        { { int32Max + 1, 445 }, false },
        { { UINT32_MAX, UINT32_MAX }, false },
    };

    auto ostravel = createOstravel();
    OpenEditor editor (*ostravel);
    ASSERT_TRUE (editor.isOpen());
    auto shown = editor.size();

    for (const auto& [size, taken] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (size));
        EXPECT_EQ (editor.adjusted (size) == size, taken) << "the table agrees with adjust_size";
        EXPECT_EQ (editor.extension().set_size (ostravel->get(), size.width, size.height), taken);
        ostravel->runMainLoop (50); // a paint at the size taken

        if (taken)
            shown = size;

        EXPECT_EQ (editor.size(), shown);
    }

    EXPECT_GT (paintedShare (editor.settledScreen(), { 0, 0, (int) shown.width, (int) shown.height }), 0.999);
}

TEST (ClapGui, EditorSideResizesReachTheHost)
{
    auto ostravel = createOstravel();
    OpenEditor editor (*ostravel);
    ASSERT_TRUE (editor.isOpen());
    editor.settledScreen();

    const auto opened = editor.size();
    const auto corner = juce::Point<int> { (int) opened.width - 6, (int) opened.height - 6 };
    auto& requests = ostravel->record().resizeRequests;

    // The host refuses: the editor stays as it was.
    auto accept = ostravel->record().onResizeRequest;
    ostravel->record().onResizeRequest = nullptr;
    drag (*ostravel, corner, corner - juce::Point<int> { 200, 100 });
    ASSERT_FALSE (requests.empty()) << "the corner drag asked the host nothing";
    EXPECT_EQ (editor.size(), opened);
    EXPECT_GT (paintedShare (editor.settledScreen(), { 0, 0, (int) opened.width, (int) opened.height }), 0.999);

    // The host accepts: the plug-in's window takes the size it asked for. (The pause keeps the
    // two presses on the corner from counting as a double click.)
    ostravel->runMainLoop (800);
    ostravel->record().onResizeRequest = accept;
    requests.clear();
    drag (*ostravel, corner, corner - juce::Point<int> { 200, 100 });
    ASSERT_FALSE (requests.empty());
    const Size dragged { requests.back().first, requests.back().second };
    EXPECT_EQ (editor.size(), dragged);
    EXPECT_LT (dragged.width, opened.width);
    EXPECT_EQ (editor.adjusted (dragged), dragged) << "a size the editor itself would pick";
    const auto screen = editor.settledScreen();
    EXPECT_GT (paintedShare (screen, { 0, 0, (int) dragged.width, (int) dragged.height }), 0.999);
    saveScreenshot (screen, "clap-editor-corner-dragged.png");

    // A double click on the corner puts the editor back to its base size.
    ostravel->runMainLoop (800);
    requests.clear();
    const auto newCorner = juce::Point<int> { (int) dragged.width - 6, (int) dragged.height - 6 };
    xdotool (*ostravel, { "mousemove", "--sync", juce::String (newCorner.x), juce::String (newCorner.y), "click", "--repeat", "2", "--delay", "80", "1" });
    EXPECT_TRUE (ostravel->runMainLoopUntil ([&] { return ! requests.empty(); }, 2000)) << "no reset reached the host";
    EXPECT_EQ (editor.size(), (Size { 900, 445 }));
}

TEST (ClapGui, DestroyingThePluginWithItsEditorOpenIsSafe)
{
    ClapInstance ostravel (ostravelModule(), ostravelId);
    ASSERT_TRUE (ostravel.activate (48000.0, 1, 256));

    const auto& gui = *ostravel.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const XErrorLog xErrors;
    X11ParentWindow parent (900, 445);
    ASSERT_TRUE (gui.create (ostravel.get(), CLAP_WINDOW_API_X11, false));
    const auto window = x11Window (parent.getId());
    ASSERT_TRUE (gui.set_parent (ostravel.get(), &window));
    ASSERT_TRUE (gui.show (ostravel.get()));
    ostravel.runMainLoop (300);
    ASSERT_EQ (parent.countChildren(), 1);
    EXPECT_FALSE (ostravel.record().watchedFds.empty());

    // The host forgets gui.destroy (and deactivate).
    ostravel.destroy();

    EXPECT_EQ (parent.countChildren(), 0) << "the editor's window went with the plug-in";
    EXPECT_TRUE (ostravel.record().watchedFds.empty()) << "descriptors left with the host";
    EXPECT_TRUE (ostravel.record().liveTimers.empty()) << "timers left with the host";
    parent.sync();
    EXPECT_TRUE (xErrors.isClean());
}

/** Hosts that run only one of the two event sources still get a live editor. */
class ClapGuiEventSources : public testing::TestWithParam<HostServices>
{
};

TEST_P (ClapGuiEventSources, TheEditorPaintsAndFollowsTheHost)
{
    ClapInstance ostravel (ostravelModule(), ostravelId, GetParam());
    ASSERT_TRUE (ostravel.isValid());
    OpenEditor editor (ostravel);
    ASSERT_TRUE (editor.isOpen());

    const auto opened = editor.size();
    EXPECT_GT (paintedShare (editor.settledScreen(), { 0, 0, (int) opened.width, (int) opened.height }), 0.999);

    const auto larger = editor.adjusted ({ opened.width * 3 / 2, opened.height * 3 / 2 });
    editor.resizeFromHost (larger);
    EXPECT_GT (paintedShare (editor.settledScreen(), { 0, 0, (int) larger.width, (int) larger.height }), 0.999);

    ASSERT_TRUE (editor.extension().hide (ostravel.get()));
    EXPECT_TRUE (ostravel.runMainLoopUntil ([&] { return paintedShare (editor.window().capture(), { 0, 0, (int) larger.width, (int) larger.height }) == 0.0; }, 2000))
        << "still showing after hide";
}

TEST_P (ClapGuiEventSources, AHostParameterChangeShowsInTheEditor)
{
    ClapInstance ostravel (ostravelModule(), ostravelId, GetParam());
    ASSERT_TRUE (ostravel.isValid());
    ASSERT_TRUE (ostravel.activate (48000.0, 1, 256));

    const auto openAndLook = [&ostravel] (double level)
    {
        ostravel.flush ({ { CLAP_EVENT_PARAM_VALUE, ambienceLevelId, level } });
        OpenEditor editor (ostravel);
        return controlsOf (editor.settledScreen());
    };

    const auto atLowest = openAndLook (0.0);
    const auto atHighest = openAndLook (1.0);

    if (samePixels (atLowest, atHighest))
        GTEST_SKIP() << "the editor does not show the Ambience level yet";

    OpenEditor editor (ostravel);
    ASSERT_TRUE (editor.isOpen());
    const auto before = editor.settledScreen();
    ostravel.flush ({ { CLAP_EVENT_PARAM_VALUE, ambienceLevelId, 0.0 } });

    // A generous bound: the editor's own refresh comes many times within it.
    EXPECT_TRUE (ostravel.runMainLoopUntil ([&] { return ! samePixels (controlsOf (before), controlsOf (editor.window().capture())); }, 2000))
        << "the editor never showed the new value";
}

INSTANTIATE_TEST_SUITE_P (Hosts, ClapGuiEventSources,
                          testing::Values (HostServices { true, true, true }, HostServices { true, false, true }, HostServices { false, true, true }),
                          [] (const auto& info) { return std::string (info.param.timers ? "Timers" : "NoTimers") + (info.param.fileDescriptors ? "Descriptors" : "NoDescriptors"); });

TEST (ClapGui, EditorChangesReachTheHostAsEvents)
{
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (48000.0, 1, 256));
    OpenEditor editor (*ostravel);
    ASSERT_TRUE (editor.isOpen());
    const auto before = editor.settledScreen();
    const auto size = editor.size();

    // Drags over the controls, clear of the top bar, until one of them moves.
    for (int row = 3; row < 10 && ! hostHasReceived (*ostravel, CLAP_EVENT_PARAM_VALUE); ++row)
        for (int column = 1; column < 9 && ! hostHasReceived (*ostravel, CLAP_EVENT_PARAM_VALUE); ++column)
        {
            const juce::Point<int> from { (int) size.width * (2 * column + 1) / 20, (int) size.height * (2 * row + 1) / 20 };
            drag (*ostravel, from, from + juce::Point<int> { 40, -40 });
        }

    if (! hostHasReceived (*ostravel, CLAP_EVENT_PARAM_VALUE))
    {
        ASSERT_TRUE (samePixels (controlsOf (before), controlsOf (editor.settledScreen()))) << "a control moved, and the host heard nothing";
        GTEST_SKIP() << "no control below the top bar follows the mouse yet";
    }

    // Each value the host was told is the one the plug-in holds at the end of its changes.
    std::map<clap_id, double> lastValues;

    for (const auto& event : ostravel->record().receivedEvents)
        if (event.type == CLAP_EVENT_PARAM_VALUE)
            lastValues[event.id] = event.value;

    for (const auto& [id, value] : lastValues)
        EXPECT_NEAR (ostravel->parameterValue (id), value, 1.0e-6) << "parameter " << id;
}

TEST (ClapGui, EachRealClickOnTheRandomizerWritesTheKnobsAsGesturesTheHostRecords)
{
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (48000.0, 1, 256));
    OpenEditor editor (*ostravel);
    ASSERT_TRUE (editor.isOpen());
    editor.settledScreen();

    // The randomizer button: 31 x 25 at (589, 10) of the 900-pixel-wide editor.
    const auto scale = editor.size().width / 900.0;
    const auto centre = (juce::Point<double> (604.5, 22.5) * scale).toInt();
    const auto& params = ostravel->params();
    const auto count = params.count (ostravel->get());
    auto& events = ostravel->record().receivedEvents;

    // A timer that follows the parameters can win against a late knob write now and then: a
    // run of clicks shows it. (No "--sync": it waits for good when the pointer already rests
    // on the button.)
    for (int click = 0; click < 10; ++click)
    {
        SCOPED_TRACE ("click " + std::to_string (click));
        std::vector<testing_randomizer::Observed> observed;

        for (uint32_t index = 0; index < count; ++index)
        {
            clap_param_info_t info {};
            ASSERT_TRUE (params.get_info (ostravel->get(), index, &info));
            observed.push_back ({ info.name, (float) ostravel->parameterValue (info.id) });
        }

        events.clear();
        xdotool (*ostravel, { "mousemove", juce::String (centre.x), juce::String (centre.y), "sleep", "0.1", "click", "1" });
        ostravel->runMainLoop (300);

        if (ostravel->record().flushRequests > 0)
            ostravel->flush ({});

        for (uint32_t id = 0; id < count; ++id)
        {
            auto& o = observed[id];
            o.after = (float) ostravel->parameterValue (id);
            o.gestureBegins = (int) std::count_if (events.begin(), events.end(), [id] (const ParameterEvent& e) { return e.id == id && e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN; });
            o.gestureEnds = (int) std::count_if (events.begin(), events.end(), [id] (const ParameterEvent& e) { return e.id == id && e.type == CLAP_EVENT_PARAM_GESTURE_END; });
        }

        std::vector<uint8_t> state;
        ASSERT_TRUE (ostravel->saveState (state));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), (int) state.size());
        ASSERT_NE (xml, nullptr);
        testing_randomizer::expectOneRandomizerClick (observed, testing_randomizer::moduleOrderIn (*xml));

        ostravel->runMainLoop (300); // the next click is no double click
    }

    saveScreenshot (editor.window().capture(), "clap-editor-randomized.png");
}

// A click on the editor's next-preset button loads a preset on the host's main thread, and the
// load asks the host for a flush from inside, as it sends its first change. A block the audio
// thread runs right then returns, silent, as processing is suspended; the next block after the
// load plays, with the preset's values.
TEST (ClapGui, ABlockReturnsWhileAPresetLoadFromTheEditorIsStoppedInside)
{
    const testing_data::ScopedOfflineDataFolder data;
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (48000.0, 1, 256));

    std::vector<uint8_t> state;
    ASSERT_TRUE (ostravel->saveState (state));
    auto preset = juce::AudioProcessor::getXmlFromBinary (state.data(), (int) state.size());
    ASSERT_NE (preset, nullptr);
    preset->setAttribute ("MasterMix", 0.25);
    ASSERT_TRUE (data.presetsFolder().createDirectory());
    ASSERT_TRUE (preset->writeTo (data.presetsFolder().getChildFile ("Quarter.oqp")));

    OpenEditor editor (*ostravel);
    ASSERT_TRUE (editor.isOpen());
    editor.settledScreen();
    ostravel->flush ({});

    std::optional<float> loudestDuringLoad;
    ostravel->record().onFlushRequest = [&]
    {
        if (loudestDuringLoad)
            return;

        auto io = noise (2, 256);
        {
            const testsupport::Watchdog watchdog ("a block while a preset load is stopped inside", std::chrono::seconds (60));
            std::thread audio ([&] { ostravel->process (io, io, 256); });
            audio.join();
        }
        loudestDuringLoad = loudestOf (io);
    };

    // The next-preset button: 21 x 12 at (301, 24) of the 900-pixel-wide editor.
    const auto centre = (juce::Point<double> (311.5, 30.0) * (editor.size().width / 900.0)).toInt();
    xdotool (*ostravel, { "mousemove", juce::String (centre.x), juce::String (centre.y), "sleep", "0.1", "click", "1" });
    ostravel->runMainLoopUntil ([&] { return loudestDuringLoad.has_value(); }, settleTimeoutMs);
    ostravel->record().onFlushRequest = nullptr;

    ASSERT_TRUE (loudestDuringLoad.has_value()) << "the click loaded no preset";
    EXPECT_EQ (*loudestDuringLoad, 0.0f);

    ostravel->flush ({});
    EXPECT_NEAR (ostravel->parameterValue (masterMixId), 0.25, 1.0e-6);
    auto io = noise (2, 256);
    ostravel->process (io, io, 256);
    EXPECT_GT (loudestOf (io), 0.0f);
}

TEST (ClapGui, StatesSavedAroundPresetNamesThatXmlCannotHoldReopenWithEveryValue)
{
    testing_presets::expectStatesAroundNamesThatXmlCannotHoldToReopen (openClapSession);
}

TEST (ClapGui, SteppingOntoAPresetThatVanishedKeepsTheLoadedPresetAndItsName)
{
    testing_presets::expectASteppedToPresetThatVanishedToKeepTheLoadedOne (openClapSession);
}

// The maker-wide file as another of the maker's plug-ins leaves it: keys and elements that are
// not ours. First a copy the settings refuse (it declares a document type), then a good one;
// Left-Handed Mouse is chosen each time with the pointer, through the X server.
TEST (ClapGui, LeftHandedMouseChosenWithThePointerKeepsTheMakerWideFileAndLeavesARefusedOne)
{
    using namespace testing_maker_settings;
    ASSERT_TRUE (makerFile().replaceWithText (refusedSettings, false, false, nullptr));

    auto ostravel = createOstravel();
    OpenEditor editor (*ostravel);
    ASSERT_TRUE (editor.isOpen());
    editor.settledScreen();

    // The options button is 20 x 20 at (835, 13) of the 900-pixel-wide editor; its menu opens
    // below it, at row 33: a border of 2, then Soft Clip, Swap Modules, Stereo Correlation, a
    // separator, Clipboard, a separator and Receive News (rows of 21, separators of 10) before
    // Left-Handed Mouse. The pointer glides along the item and the button goes down and, a
    // moment later, up: a menu takes no click from a pointer that jumped onto it and pressed.
    const auto chooseLeftHandedMouse = [&]
    {
        xdotool (*ostravel, { "mousemove", "--sync", "845", "23", "click", "1" });
        ostravel->runMainLoop (700);

        for (const int x : { 760, 775, 800 })
        {
            xdotool (*ostravel, { "mousemove", "--sync", juce::String (x), "170" });
            ostravel->runMainLoop (150);
        }

        xdotool (*ostravel, { "mousedown", "1" });
        ostravel->runMainLoop (150);
        xdotool (*ostravel, { "mouseup", "1" });
        ostravel->runMainLoop (700);
    };

    // Refused: the file stays as it was, byte for byte.
    chooseLeftHandedMouse();
    EXPECT_EQ (makerFile().loadFileAsString(), refusedSettings);

    // The switch held in the instance meanwhile: the next choice turns it off, now in the file.
    ASSERT_TRUE (makerFile().replaceWithText (othersSettings, false, false, nullptr));

    for (const char* value : { "0", "1" })
    {
        chooseLeftHandedMouse();
        expectOthersSettingsWithLeftHandedMouse (value);
    }
}

TEST (ClapGui, TheValueBoxTakesTheKeysRightAfterTheSystemSaveDialogUnderAWindowManager)
{
    testing_presets::expectTheValueBoxToTakeTheKeysRightAfterTheSystemSaveDialog (openClapSession);
}
