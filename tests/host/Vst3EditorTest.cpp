#include "HostBlock.h"
#include "PluginHost.h"
#include "../support/MakerWideSettings.h"
#include "../support/ImageTestHelpers.h"
#include "../support/MessagePump.h"
#include "../support/PresetSteppingScenarios.h"
#include "../support/SystemDialogScenarios.h"
#include "../support/ProgramsOnPath.h"
#include "../support/RandomizerChecks.h"
#include "../support/ScreenCapture.h"
#include "../support/XErrorLog.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <unistd.h>

using namespace plugin_host;
using testsupport::pumpMessages;
using testsupport::pumpUntil;
using testsupport::XErrorLog;

namespace
{
const juce::Colour editorBackground (0xff2c2c2d);

/** The screen as the X server shows it, also saved into the build folder to be looked at. */
juce::Image grabScreen (const juce::String& name)
{
    const auto screen = testsupport::captureScreen();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".png");

    if (screen.isValid() && file.deleteFile())
    {
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (screen, out);
    }

    return screen;
}

/** A host window at the top-left corner of the screen holding the plug-in's editor. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioPluginInstance& instance)
    {
        openEditor (instance);
        setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override { closeEditor(); }

    void openEditor (juce::AudioPluginInstance& instance)
    {
        editor.reset (instance.createEditorIfNeeded());

        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }
    }

    void closeEditor() { editor.reset(); }

    /** Resizes the plug-in's editor as a host does when its window is dragged. */
    void resizeEditor (int width, int height)
    {
        editor->setSize (width, height);
        setSize (editor->getWidth(), editor->getHeight());
    }

    /** Runs the message loop until the editor shows whole on the screen and holds still, as a
        user sees it before a click; gives the editor as the screen shows it then. */
    juce::Image settledScreen() const
    {
        juce::Image previous, current;

        pumpUntil ([&]
        {
            pumpMessages (80);
            previous = std::exchange (current, testsupport::captureScreen (editor->getScreenBounds()));
            return testsupport::showsTheEditorSettled (previous, current, current.getBounds());
        }, 10000);

        return current;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    void paint (juce::Graphics& g) override { g.fillAll (testsupport::hostWindowGrey); }
};

/** How many X windows this process has, top-level or embedded (JUCE marks its windows with
    the process id, in the host and in the plug-in alike). Other tests may share the X server. */
int countOwnWindows()
{
    juce::ChildProcess query;
    const auto pid = juce::String ((int) getpid());

    if (! query.start (juce::StringArray { "xdotool", "search", "--pid", pid, "--name", "" }))
        return -1;

    return juce::StringArray::fromLines (query.readAllProcessOutput().trim()).size();
}

float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float brightest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());

    return brightest;
}

int distinctColoursIn (const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<juce::uint32> colours;

    for (int y = area.getY(); y < area.getBottom(); y += 3)
        for (int x = area.getX(); x < area.getRight(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

/** Runs xdotool with the arguments while the message loop keeps running. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command))
        return false;

    pumpUntil ([&process] { return ! process.isRunning(); }, 10000);
    return process.getExitCode() == 0;
}

/** Where the shown top-level window of this title lies on the screen; empty while there is none. */
juce::Rectangle<int> shownWindowTitled (const juce::String& title)
{
    juce::ChildProcess query;

    if (! query.start (juce::StringArray { "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$",
                                           "getwindowgeometry", "--shell" }))
        return {};

    std::map<juce::String, int> values;

    for (const auto& line : juce::StringArray::fromLines (query.readAllProcessOutput()))
        values[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();

    return { values["X"], values["Y"], values["WIDTH"], values["HEIGHT"] };
}

/** Counts the change gestures the plug-in opens and closes on each of the host's parameters. */
struct HostGestures : juce::AudioProcessorParameter::Listener
{
    explicit HostGestures (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch)
    {
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~HostGestures() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

    juce::AudioPluginInstance& instance;
    std::map<int, int> begins, ends;
};

/** Strips of the editor that show only the dark art between and around its module panels:
    3 window pixels to either side of the panels' edges (x = 31 + 120 k, the last one beside
    the master column) and along the top and the bottom of their row (y 45 and 443). The art is
    dark for 3.5 pixels on either side of each edge, so a strip holds nothing else at any scale. */
std::array<juce::Rectangle<float>, 9> panelSeams()
{
    std::array<juce::Rectangle<float>, 9> seams;

    for (int edge = 0; edge < 7; ++edge)
        seams[(size_t) edge] = { 28.0f + 120.0f * (float) edge, 53.0f, 6.0f, 382.0f };

    seams[7] = { 31.0f, 45.0f, 720.0f, 3.0f };
    seams[8] = { 31.0f, 440.0f, 720.0f, 4.0f };
    return seams;
}

/** The darkest and the lightest pixel (by their largest colour component) of those that lie
    wholly inside the area, given in window pixels, of an editor shown at the scale. */
juce::Range<float> brightnessWithin (const juce::Image& image, juce::Rectangle<float> area, float scale)
{
    const auto scaled = area * scale;
    auto darkest = 1.0f, lightest = 0.0f;

    for (auto y = (int) std::ceil (scaled.getY()); y < (int) std::floor (scaled.getBottom()); ++y)
        for (auto x = (int) std::ceil (scaled.getX()); x < (int) std::floor (scaled.getRight()); ++x)
        {
            const auto brightness = image.getPixelAt (x, y).getBrightness();
            darkest = juce::jmin (darkest, brightness);
            lightest = juce::jmax (lightest, brightness);
        }

    return { darkest, lightest };
}

/** Runs the message loop long enough for the editor's window to be drawn. */
void letItDraw() { pumpMessages (700); }

/** A real click on the next-preset button of the editor at scale 1, through the X server. (No
    "--sync": it waits for good when the pointer already rests on the button.) */
bool clickNextPreset()
{
    return xdotool ({ "mousemove", "311", "30", "sleep", "0.1", "click", "1" });
}

/** A real click on the randomizer button (31 x 25 at (589, 10) of the 900-pixel-wide editor),
    through the X server. */
bool clickRandomizer (const HostWindow& host)
{
    const auto centre = (juce::Point<double> (604.5, 22.5) * (host.editor->getWidth() / 900.0)).toInt();
    return xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "sleep", "0.1", "click", "1" });
}

/** The values of the plug-in's own 25 parameters, as the host sees them. */
std::vector<double> ownValuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<double> values;

    for (int i = 0; i < 25; ++i)
        values.push_back (instance.getParameters()[i]->getValue());

    return values;
}

/** An instance in a host window, for the preset scenarios every format goes through. */
class Vst3Session : public testing_presets::HostSession
{
public:
    explicit Vst3Session (std::unique_ptr<juce::AudioPluginInstance> instanceToUse, bool withEditor)
        : instance (std::move (instanceToUse))
    {
        if (withEditor)
        {
            window.emplace (*instance);
            window->settledScreen();
        }
    }

    ~Vst3Session() override { window.reset(); }

    std::vector<double> values() const override { return ownValuesOf (*instance); }

    void setValues (const std::vector<double>& values) override
    {
        for (size_t i = 0; i < values.size(); ++i)
            instance->getParameters()[(int) i]->setValueNotifyingHost ((float) values[i]);
    }

    void clickNextPreset() override { EXPECT_TRUE (::clickNextPreset()); }
    bool runUntil (const std::function<bool()>& condition, int timeoutMs) override { return pumpUntil (condition, timeoutMs); }

    juce::Image presetLabel() override
    {
        return window->settledScreen().getClippedImage ({ 322, 10, 202, 25 });
    }

    juce::Point<int> editorOrigin() override { return window->editor->getScreenPosition(); }
    bool xdotool (const juce::StringArray& arguments) override { return ::xdotool (arguments); }
    juce::Image editorImage() override { return testsupport::captureScreen (window->editor->getScreenBounds()); }

    juce::String savedPresetName() const override
    {
        const auto xml = pluginStateIn (savedState());
        return xml != nullptr ? xml->getStringAttribute ("Preset") : "(no state)";
    }

    std::vector<double> valuesReopened() const override
    {
        const auto state = savedState();
        auto reopened = createInstance();

        if (reopened == nullptr)
            return {};

        reopened->setStateInformation (state.getData(), (int) state.getSize());
        return ownValuesOf (*reopened);
    }

private:
    juce::MemoryBlock savedState() const
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        return state;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::optional<HostWindow> window;
};

std::unique_ptr<testing_presets::HostSession> openVst3Session (bool withEditor)
{
    auto instance = createInstance();
    return instance != nullptr ? std::make_unique<Vst3Session> (std::move (instance), withEditor) : nullptr;
}

const char* const saveBoxTitle = "Save Preset";

/** How many entries a folder holds, counted without JUCE (whose folder listing a name that
    is not UTF-8 would break). */
long entriesIn (const std::string& folder)
{
    const std::filesystem::directory_iterator listing (folder);
    return std::distance (begin (listing), end (listing));
}

/** Clicks the save button (31 x 25 at (525, 10) of the 900-pixel-wide editor) through the X
    server and waits for the window of that title; answers where it lies on the screen. */
juce::Rectangle<int> clickSaveAndWaitFor (HostWindow& host, const juce::String& title)
{
    host.settledScreen();
    const auto scale = host.editor->getWidth() / 900.0;
    const auto centre = host.editor->getScreenPosition() + (juce::Point<double> (540.5, 22.5) * scale).toInt();
    // From one pixel beside it: a synchronous move onto the point the pointer is at never ends.
    EXPECT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (centre.x + 1), juce::String (centre.y),
                            "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y), "click", "1" }));
    EXPECT_TRUE (pumpUntil ([&] { return ! shownWindowTitled (title).isEmpty(); }, 5000));
    letItDraw();
    return shownWindowTitled (title);
}

/** The built plug-in, loaded before the host's own window system starts (as in a host that
    creates its windows later); no X error may be raised while a test runs. */
class Vst3Editor : public testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE installs its X error handlers as the host's window system starts; the log
        // stands in for them from then on.
        juce::Desktop::getInstance();
        xErrors.emplace();
    }

    void TearDown() override
    {
        pumpMessages (100);
        EXPECT_TRUE (xErrors->isClean());
    }

    std::unique_ptr<juce::AudioPluginInstance> instance = createInstance();
    std::optional<XErrorLog> xErrors;
};

TEST_F (Vst3Editor, DrawsItsWindowAtEachScale)
{
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    EXPECT_EQ (host.editor->getWidth(), 900);
    EXPECT_EQ (host.editor->getHeight(), 445);

    // Sizes the editor keeps as they are, on its aspect ratio; its scale is the width / 900.
    struct Case { const char* screenshot; int width, height; };
    const Case cases[] = {
        { "editor-scale-1", 900, 445 }, // first: the seams' reference
        { "editor-scale-2", 1800, 890 },
        { "editor-scale-0.5", 450, 222 },
        { "editor-scale-0.78", 702, 347 },
        { "editor-scale-1.3", 1169, 578 },
        { "editor-scale-1.5", 1349, 667 },
    };

    // The seams between and around the module panels hold the dark art they hold at scale 1,
    // give or take a few levels: no light line shows where a panel edge falls inside a pixel.
    const auto seams = panelSeams();
    std::array<juce::Range<float>, seams.size()> seamsAtScaleOne;
    constexpr auto seamTolerance = 8.0f / 255.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screenshot);
        host.resizeEditor (c.width, c.height);
        EXPECT_EQ (host.editor->getWidth(), c.width);
        EXPECT_NEAR (host.editor->getHeight(), c.height, 1); // the aspect ratio rounds
        host.settledScreen();
        const auto scale = (float) c.width / 900.0f;

        const auto at = [scale] (int x, int y, int w, int h)
        {
            return (juce::Rectangle<float> ((float) x, (float) y, (float) w, (float) h) * scale).toNearestInt();
        };

        // Not one flat colour; the product name lighter than the bar beside it and than the
        // background; the far corner drawn by the scaled window, not left black.
        struct Looks { int colours; float name, barBeside; juce::Colour farCorner; };
        const auto look = [&] (const juce::Image& screen) -> Looks
        {
            return { distinctColoursIn (screen, { c.width, c.height }), brightestIn (screen, at (45, 8, 140, 30)),
                     brightestIn (screen, at (200, 8, 90, 30)), screen.getPixelAt (c.width - 30, c.height - 30) };
        };
        const auto drawn = [] (const Looks& l)
        {
            return l.colours > 50 && l.name > l.barBeside + 0.3f
                && l.name > editorBackground.getPerceivedBrightness() + 0.3f && l.farCorner != juce::Colours::black;
        };

        // Other tests may open windows on the same X server for a moment: raise ours and
        // look again a few times before judging.
        Looks seen {};
        juce::Image screen;

        for (int attempt = 0; attempt < 8; ++attempt)
        {
            screen = grabScreen (c.screenshot);
            ASSERT_TRUE (screen.isValid());
            seen = look (screen);

            if (drawn (seen))
                break;

            host.toFront (false);
            letItDraw();
        }

        EXPECT_GT (seen.colours, 50);
        EXPECT_GT (seen.name, seen.barBeside + 0.3f);
        EXPECT_GT (seen.name, editorBackground.getPerceivedBrightness() + 0.3f);
        EXPECT_NE (seen.farCorner, juce::Colours::black);

        for (size_t i = 0; i < seams.size(); ++i)
        {
            const auto range = brightnessWithin (screen, seams[i], scale);

            if (scale == 1.0f)
                seamsAtScaleOne[i] = range;

            const auto& reference = seamsAtScaleOne[i];
            EXPECT_GE (range.getStart(), reference.getStart() - seamTolerance) << "seam " << i;
            EXPECT_LE (range.getEnd(), reference.getEnd() + seamTolerance) << "seam " << i;
        }
    }
}

TEST_F (Vst3Editor, OpensAndStepsWithPresetNamesThatAreNotUtf8)
{
    // What a zip made on another system unpacks: names in Latin-1, and worse.
    const std::string presets = std::string (std::getenv ("XDG_DATA_HOME")) + "/Ombrique/Presets/Ostravel";
    std::filesystem::create_directories (presets + "/Caf\xe9");

    for (const auto& name : { std::string ("Voil\xe0 - Ambient Pad 01.oqp"), "\x80" + std::string (200, 'A') + ".oqp",
                              "\xc0\x80" + std::string (200, 'A') + ".oqp", std::string ("Caf\xe9/Inside.oqp") })
        std::ofstream (presets + "/" + name) << "<Ostravel_SETTINGS MasterMix=\"0.75\"/>";

    std::ofstream (presets + "/Listed.oqp") << "<Ostravel_SETTINGS MasterMix=\"0.25\"/>";

    ASSERT_NE (instance, nullptr);
    auto* mix = findParameter (*instance, "Master Mix");
    ASSERT_NE (mix, nullptr);
    HostWindow host (*instance);
    host.settledScreen();

    ASSERT_TRUE (clickNextPreset());

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (mix->getValue() - 0.25f) < 1.0e-4f; }, 5000)) << mix->getValue();
}

// Without zenity or kdialog the save button opens a name box instead of JUCE's own file browser,
// whose folder listing overflows the heap on such names.
TEST_F (Vst3Editor, SavesThroughTheNameBoxWithNamesThatAreNotUtf8AroundIt)
{
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which", "xdotool", "import" };
    const std::string presets = std::string (std::getenv ("XDG_DATA_HOME")) + "/Ombrique/Presets/Ostravel";
    std::filesystem::create_directories (presets + "/User");

    for (const auto& name : { std::string ("Voil\xe0 - Ambient Pad 01.oqp"), std::string ("User/Caf\xe9.oqp"),
                              "User/\x80" + std::string (200, 'A') + ".oqp" })
        std::ofstream (presets + "/" + name) << "<Ostravel_SETTINGS MasterMix=\"0.75\"/>";

    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    // Real clicks on the save button; the box is centred on the editor and drawn at its scale.
    const auto openNameBox = [&host] { return clickSaveAndWaitFor (host, saveBoxTitle); };
    const juce::String boxTitle (saveBoxTitle);

    const auto boxAtScaleOne = openNameBox();
    ASSERT_FALSE (boxAtScaleOne.isEmpty());
    EXPECT_TRUE (host.getScreenBounds().contains (boxAtScaleOne.getCentre())) << boxAtScaleOne.toString();
    grabScreen ("save-name-box-scale-1");

    ASSERT_TRUE (xdotool ({ "type", "--delay", "20", "Typed Name" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));

    const auto saved = juce::File (juce::String (presets) + "/User/Typed Name.oqp");
    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }, 5000));
    EXPECT_TRUE (pumpUntil ([&] { return shownWindowTitled (boxTitle).isEmpty(); }, 5000));

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto xml = pluginStateIn (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Preset"), saved.getFullPathName());

    // Larger and odd scales: the box grows with the editor. Escape closes it and saves nothing.
    const auto userFiles = [&presets] { return entriesIn (presets + "/User"); };
    const auto userFilesBefore = userFiles();
    const auto savedAt = saved.getLastModificationTime();

    struct Case { const char* screenshot; int width, height; };
    const Case cases[] = { { "save-name-box-scale-2", 1800, 890 }, { "save-name-box-scale-1.5", 1349, 667 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screenshot);
        host.resizeEditor (c.width, c.height);
        const auto box = openNameBox();
        const auto scale = c.width / 900.0;
        EXPECT_NEAR (box.getWidth(), boxAtScaleOne.getWidth() * scale, 3.0) << box.toString();
        EXPECT_TRUE (host.getScreenBounds().contains (box.getCentre())) << box.toString();
        grabScreen (c.screenshot);

        ASSERT_TRUE (xdotool ({ "key", "Escape" }));
        EXPECT_TRUE (pumpUntil ([&] { return shownWindowTitled (boxTitle).isEmpty(); }, 5000));
        EXPECT_EQ (userFiles(), userFilesBefore);
        EXPECT_EQ (saved.getLastModificationTime(), savedAt);
    }
}

// The name field has the keyboard focus each time the box shows, also after the replace
// question was answered no; Return on that question answers no. Run on a bare X server and
// under a window manager, which hands each new window the focus after the box asked for it.
TEST_F (Vst3Editor, EverySaveThroughTheNameBoxTakesTheNameTypedIntoIt)
{
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which", "xdotool", "import" };
    const auto userFolder = juce::File (juce::String (std::getenv ("XDG_DATA_HOME")) + "/Ombrique/Presets/Ostravel/User");
    ASSERT_NE (instance, nullptr);
    auto* mix = findParameter (*instance, "Master Mix");
    ASSERT_NE (mix, nullptr);
    HostWindow host (*instance);
    userFolder.createDirectory();
    const auto filesBefore = entriesIn (userFolder.getFullPathName().toStdString());

    const auto savedMix = [&userFolder] (const char* name)
    {
        const auto xml = juce::XmlDocument::parse (userFolder.getChildFile (name));
        return xml != nullptr ? xml->getDoubleAttribute ("MasterMix", -1.0) : -1.0;
    };

    // From the second save on the box offers the current preset's name, selected.
    struct Save { float mix; juce::StringArray keysFirst; const char* typed; const char* file; };
    const Save saves[] = {
        { 0.125f, {}, "First", "First.oqp" },
        { 0.25f, {}, "Second", "Second.oqp" },
        { 0.375f, { "ctrl+a", "BackSpace" }, "Third", "Third.oqp" },
    };

    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.typed);
        mix->setValueNotifyingHost (save.mix);
        ASSERT_FALSE (clickSaveAndWaitFor (host, saveBoxTitle).isEmpty());

        if (! save.keysFirst.isEmpty())
        {
            juce::StringArray keys ("key");
            keys.addArray (save.keysFirst);
            ASSERT_TRUE (xdotool (keys));
        }

        ASSERT_TRUE (xdotool ({ "type", "--delay", "20", save.typed }));
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        ASSERT_TRUE (pumpUntil ([&] { return userFolder.getChildFile (save.file).existsAsFile(); }, 5000));
        EXPECT_TRUE (pumpUntil ([&] { return shownWindowTitled (saveBoxTitle).isEmpty(); }, 5000));
    }

    // Return on the offered name asks about replacing it; Return again answers no and the
    // name typed next is saved instead.
    mix->setValueNotifyingHost (0.5f);
    ASSERT_FALSE (clickSaveAndWaitFor (host, saveBoxTitle).isEmpty());
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return ! shownWindowTitled ("File already exists").isEmpty(); }, 5000));
    letItDraw();
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return shownWindowTitled ("File already exists").isEmpty(); }, 5000));
    letItDraw();
    ASSERT_TRUE (xdotool ({ "type", "--delay", "20", "Fourth" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return userFolder.getChildFile ("Fourth.oqp").existsAsFile(); }, 5000));

    EXPECT_EQ (entriesIn (userFolder.getFullPathName().toStdString()), filesBefore + 4);
    EXPECT_DOUBLE_EQ (savedMix ("First.oqp"), 0.125);
    EXPECT_DOUBLE_EQ (savedMix ("Second.oqp"), 0.25);
    EXPECT_DOUBLE_EQ (savedMix ("Third.oqp"), 0.375);
    EXPECT_DOUBLE_EQ (savedMix ("Fourth.oqp"), 0.5);
}

/** The X window of the plug-in's own editor, which JUCE's VST3 host window embeds in one of
    its own; 0 when there is none. */
juce::String pluginWindowIn (juce::Component& hostEditor)
{
    const std::function<juce::XEmbedComponent* (juce::Component&)> embedded = [&] (juce::Component& c) -> juce::XEmbedComponent*
    {
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&c))
            return embedding;

        for (auto* child : c.getChildren())
            if (auto* embedding = embedded (*child))
                return embedding;

        return nullptr;
    };

    auto* embedding = embedded (hostEditor);

    if (embedding == nullptr)
        return {};

    juce::ChildProcess query;

    if (! query.start (juce::StringArray { "xwininfo", "-children", "-id", juce::String (embedding->getHostWindowID()) }))
        return {};

    // "     1 child:", then "     0x40000c (has no name): ..."
    const auto lines = juce::StringArray::fromLines (query.readAllProcessOutput());

    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trim() == "1 child:")
            return lines[i + 1].trim().upToFirstOccurrenceOf (" ", false, false);

    return {};
}

// A host that puts the keyboard focus back into the plug-in's window once it hears of the
// click that opened the name box takes it from the box, which the window manager focused: the
// keys typed then still fill in the name, and Return saves it.
TEST_F (Vst3Editor, TheNameBoxTakesTheKeysAHostSendsToThePlugInWindowUnderAWindowManager)
{
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which", "xdotool", "import", "xwininfo" };
    const auto userFolder = juce::File (juce::String (std::getenv ("XDG_DATA_HOME")) + "/Ombrique/Presets/Ostravel/User");
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    host.settledScreen();
    const auto pluginWindow = pluginWindowIn (*host.editor);
    ASSERT_TRUE (pluginWindow.startsWith ("0x")) << pluginWindow;

    for (const auto* name : { "Refocused", "Again" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", pluginWindow }));
        ASSERT_FALSE (clickSaveAndWaitFor (host, saveBoxTitle).isEmpty());
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", pluginWindow }));
        ASSERT_TRUE (xdotool ({ "type", "--delay", "20", name }));
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        ASSERT_TRUE (pumpUntil ([&] { return userFolder.getChildFile (juce::String (name) + ".oqp").existsAsFile(); }, 5000));
        EXPECT_TRUE (pumpUntil ([&] { return shownWindowTitled (saveBoxTitle).isEmpty(); }, 5000));
    }
}

// Text pasted from the X clipboard reaches the name field as its bytes stand. A name that is
// not UTF-8 or holds a character no document can hold is refused, and the box stays open.
TEST_F (Vst3Editor, TheNameBoxRefusesPastedTextThatNoPresetCouldRecord)
{
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which", "xdotool", "import", "xclip" };
    const auto userFolder = juce::File (juce::String (std::getenv ("XDG_DATA_HOME")) + "/Ombrique/Presets/Ostravel/User");
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    userFolder.createDirectory();
    const auto filesBefore = entriesIn (userFolder.getFullPathName().toStdString());

    // Each pasted text ends in one character that the name box refuses; without it the name saves.
    struct Case { const char* typed; std::string pasted; const char* file; };
    const Case cases[] = {
        { "Malformed", "\xf8\x88\x80\x80", "Malformed.oqp" },
        { "Noncharacter", "\xef\xbf\xbe", "Noncharacter.oqp" },
        { "Last", "\xef\xbf\xbf", "Last.oqp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::ChildProcess clipboardOwner;
        const auto bytesFile = juce::File::createTempFile ("clip");
        ASSERT_TRUE (bytesFile.replaceWithData (c.pasted.data(), c.pasted.size()));
        ASSERT_TRUE (clipboardOwner.start (juce::StringArray { "xclip", "-quiet", "-selection", "clipboard", "-target", "UTF8_STRING",
                                                               bytesFile.getFullPathName() }))
            << "xclip missing";
        pumpMessages (300);

        ASSERT_FALSE (clickSaveAndWaitFor (host, saveBoxTitle).isEmpty());
        ASSERT_TRUE (xdotool ({ "key", "ctrl+a", "BackSpace" }));
        ASSERT_TRUE (xdotool ({ "type", "--delay", "20", c.typed }));
        ASSERT_TRUE (xdotool ({ "key", "ctrl+v", "Return" }));
        letItDraw();
        EXPECT_FALSE (shownWindowTitled (saveBoxTitle).isEmpty());
        grabScreen (juce::String ("save-name-pasted-") + c.typed);

        ASSERT_TRUE (xdotool ({ "key", "BackSpace", "Return" }));
        ASSERT_TRUE (pumpUntil ([&] { return userFolder.getChildFile (c.file).existsAsFile(); }, 5000));
        EXPECT_TRUE (pumpUntil ([&] { return shownWindowTitled (saveBoxTitle).isEmpty(); }, 5000));

        clipboardOwner.kill();
        bytesFile.deleteFile();
    }

    // Only the names without the pasted character were written.
    EXPECT_EQ (entriesIn (userFolder.getFullPathName().toStdString()), filesBefore + (long) std::size (cases));
}

TEST_F (Vst3Editor, ClosesAndReopensWithoutLeavingWindowsBehind)
{
    ASSERT_NE (instance, nullptr);
    const auto windowsBefore = countOwnWindows();
    {
        HostWindow host (*instance);
        host.settledScreen();
        const auto windowsOpen = countOwnWindows();
        EXPECT_GT (windowsOpen, windowsBefore);

        for (int i = 0; i < 20; ++i)
        {
            host.closeEditor();
            EXPECT_EQ (instance->getActiveEditor(), nullptr);
            pumpMessages (20);
            host.openEditor (*instance);
            ASSERT_NE (host.editor, nullptr);
            pumpMessages (i % 5 == 0 ? 300 : 20);
        }

        letItDraw();
        EXPECT_EQ (countOwnWindows(), windowsOpen);
        EXPECT_TRUE (grabScreen ("editor-reopened").isValid());
    }

    pumpMessages (300);
    EXPECT_EQ (countOwnWindows(), windowsBefore);
}
TEST_F (Vst3Editor, EachRealClickOnTheRandomizerWritesTheKnobsAsGesturesTheHostRecords)
{
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    host.settledScreen();

    // The plug-in's own 25 parameters (the wrapper may publish more of its own after them).
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 25);

    // A timer that follows the parameters can win against a late knob write now and then: a
    // run of clicks shows it. (No "--sync": it waits for good when the pointer already rests
    // on the button.)
    for (int click = 0; click < 10; ++click)
    {
        SCOPED_TRACE ("click " + std::to_string (click));
        std::vector<testing_randomizer::Observed> observed;

        for (int i = 0; i < 25; ++i)
            observed.push_back ({ parameters[i]->getName (100), parameters[i]->getValue() });

        HostGestures gestures (*instance);
        ASSERT_TRUE (clickRandomizer (host));
        pumpMessages (300);

        for (int i = 0; i < (int) observed.size(); ++i)
        {
            observed[(size_t) i].after = parameters[i]->getValue();
            observed[(size_t) i].gestureBegins = gestures.begins[i];
            observed[(size_t) i].gestureEnds = gestures.ends[i];
        }

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto xml = pluginStateIn (state);
        ASSERT_NE (xml, nullptr);
        testing_randomizer::expectOneRandomizerClick (observed, testing_randomizer::moduleOrderIn (*xml));

        pumpMessages (300); // the next click is no double click
    }

    grabScreen ("editor-randomized");
}

// A knob the editor writes (here the randomizer's) tells the host through JUCE's edit
// controller while the plug-in holds that parameter's listener lock, so the host's performEdit
// runs inside the lock. A block the host's audio thread runs right then, with a change of its
// own for the same parameter, must return while the host is still inside the edit: the audio
// thread waits for no lock the message thread holds.
TEST_F (Vst3Editor, ABlockWithAHostChangeNeverWaitsForTheEditTheHostIsBeingToldOf)
{
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    host.settledScreen();

    struct BlockInsideTheEdit : juce::AudioProcessorParameter::Listener
    {
        explicit BlockInsideTheEdit (juce::AudioPluginInstance& instanceToUse)
            : instance (instanceToUse), audio (&host_block::componentOf (instance))
        {
            for (auto* parameter : instance.getParameters())
                parameter->addListener (this);
        }

        ~BlockInsideTheEdit() override
        {
            for (auto* parameter : instance.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float newValue) override
        {
            if (block.valid())
                return;

            changes.emplace (std::vector<std::pair<Steinberg::Vst::ParamID, double>> {
                { host_block::vstIdOf (*instance.getParameters()[index]), newValue < 0.5f ? 0.9 : 0.1 } });
            block = std::async (std::launch::async, [this] {
                host_block::Block hostBlock (io, host_block::Layout::inPlace, &*changes);
                return hostBlock.runOn (*audio);
            });
            // Only a block that waits for the lock takes this long. The future is left for the
            // test to wait on once the edit has returned: waiting here would never end then.
            returnedInsideTheEdit = block.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioPluginInstance& instance;
        Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> audio;
        juce::AudioBuffer<float> io { 2, 256 };
        std::optional<host_block::ParameterChanges> changes;
        std::future<Steinberg::tresult> block;
        bool returnedInsideTheEdit = false;
    } watcher (*instance);

    watcher.io.clear();
    ASSERT_TRUE (clickRandomizer (host));
    ASSERT_TRUE (pumpUntil ([&] { return watcher.block.valid(); }, 5000)) << "the click told the host of no edit";
    EXPECT_TRUE (watcher.returnedInsideTheEdit);
    EXPECT_EQ (watcher.block.get(), Steinberg::kResultTrue);
}

TEST_F (Vst3Editor, APanelDraggedThroughTheXServerMovesTheChainTheHostSaves)
{
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);

    const auto savedOrder = [this]
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto xml = pluginStateIn (state);
        return xml != nullptr ? testing_randomizer::moduleOrderIn (*xml) : std::array<int, 6> {};
    };

    for (const auto scale : { 1.0, 1.5 })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        host.resizeEditor (juce::roundToInt (900 * scale), juce::roundToInt (445 * scale));
        host.settledScreen();

        const auto screen = [scale] (double x, double y)
        {
            const auto p = (juce::Point<double> (x, y) * scale).toInt();
            return juce::StringArray { juce::String (p.x), juce::String (p.y) };
        };

        // Pressed on the title of the panel in the first slot, which lets the press through to
        // the panel, and moved right past the threshold of the second slot (155 pixels).
        juce::StringArray press { "mousemove", "--sync" };
        press.addArray (screen (91, 419));
        press.add ("mousedown");
        press.add ("1");

        for (const auto dx : { 40, 80, 120, 160 })
        {
            press.add ("mousemove");
            press.addArray (screen (91 + dx, 419));
        }

        const auto before = savedOrder();
        ASSERT_TRUE (xdotool (press));
        pumpMessages (300);
        EXPECT_EQ (savedOrder(), before) << "the host hears of the order on release only";
        grabScreen ("editor-dragging-" + juce::String (scale));

        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
        pumpMessages (500);
        auto expected = before;
        std::swap (expected[0], expected[1]);
        EXPECT_EQ (savedOrder(), expected);
        grabScreen ("editor-dragged-" + juce::String (scale));
    }
}

TEST_F (Vst3Editor, StatesSavedAroundPresetNamesThatXmlCannotHoldReopenWithEveryValue)
{
    testing_presets::expectStatesAroundNamesThatXmlCannotHoldToReopen (openVst3Session);
}

TEST_F (Vst3Editor, SteppingOntoAPresetThatVanishedKeepsTheLoadedPresetAndItsName)
{
    testing_presets::expectASteppedToPresetThatVanishedToKeepTheLoadedOne (openVst3Session);
}

TEST_F (Vst3Editor, TheValueBoxTakesTheKeysRightAfterTheSystemSaveDialogUnderAWindowManager)
{
    testing_presets::expectTheValueBoxToTakeTheKeysRightAfterTheSystemSaveDialog (openVst3Session);
}

/** The smallest area, from the row `top` down, holding every pixel that differs between the two. */
juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after, int top)
{
    juce::Rectangle<int> area;

    for (int y = top; y < juce::jmin (before.getHeight(), after.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (before.getWidth(), after.getWidth()); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

// The maker-wide file as another of the maker's plug-ins leaves it: keys and elements that are
// not ours. First a copy the settings refuse (it declares a document type), then a good one.
TEST_F (Vst3Editor, LeftHandedMouseChosenInTheMenuKeepsTheMakerWideFileAndLeavesARefusedOne)
{
    using namespace testing_maker_settings;
    ASSERT_TRUE (makerFile().replaceWithText (refusedSettings, false, false, nullptr));

    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    host.settledScreen();

    // A real click on the options button (20 x 20 at (835, 13)), then the menu's own keys: six
    // steps down (Soft Clip, Swap Modules, Stereo Correlation, Clipboard, Receive News,
    // Left-Handed Mouse) and Return. The pointer stays on the button, off the menu: embedded
    // through JUCE's VST3 hosting on a bare X server, the menu shows no hover under the pointer
    // and takes no click on an item (the CLAP editor test clicks one with the pointer).
    const auto chooseLeftHandedMouse = [] (const juce::String& step)
    {
        // No "--sync": it waits for good when the pointer rests there already.
        EXPECT_TRUE (xdotool ({ "mousemove", "845", "23" }));
        letItDraw();
        const auto closed = grabScreen ("options-menu-closed-" + step);
        EXPECT_TRUE (xdotool ({ "click", "1" }));
        letItDraw();
        const auto menu = changedArea (closed, grabScreen ("options-menu-open-" + step), 33);
        EXPECT_GT (menu.getHeight(), 200) << "the menu did not open: " << menu.toString();
        EXPECT_TRUE (xdotool ({ "key", "--delay", "150", "Down", "Down", "Down", "Down", "Down", "Down" }));
        pumpMessages (300);
        grabScreen ("options-menu-chosen-" + step);
        EXPECT_TRUE (xdotool ({ "key", "Return" }));
        letItDraw();
    };

    // Refused: the file stays as it was, byte for byte.
    chooseLeftHandedMouse ("refused");
    EXPECT_EQ (makerFile().loadFileAsString(), refusedSettings);

    // The switch held in the instance meanwhile: the next choice turns it off, now in the file.
    ASSERT_TRUE (makerFile().replaceWithText (othersSettings, false, false, nullptr));
    chooseLeftHandedMouse ("off");
    expectOthersSettingsWithLeftHandedMouse ("0");
    chooseLeftHandedMouse ("on");
    expectOthersSettingsWithLeftHandedMouse ("1");
}
} // namespace
