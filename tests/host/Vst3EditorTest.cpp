#include "PluginHost.h"
#include "../support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

using namespace plugin_host;
using testsupport::pumpMessages;
using testsupport::pumpUntil;

namespace
{
const juce::Colour editorBackground (0xff2c2c2d);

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

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The screen as the X server shows it, saved into the build folder. */
juce::Image grabScreen (const juce::String& name)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".png");
    juce::ChildProcess grab;

    if (! grab.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() })
        || ! grab.waitForProcessToFinish (20000) || grab.getExitCode() != 0)
        return {};

    return juce::ImageFileFormat::loadFrom (file);
}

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

/** Runs the message loop long enough for the editor's window to be drawn. */
void letItDraw() { pumpMessages (700); }

class Vst3Editor : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> instance = createInstance();
};

TEST_F (Vst3Editor, DrawsItsWindowAtEachScale)
{
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    EXPECT_EQ (host.editor->getWidth(), 900);
    EXPECT_EQ (host.editor->getHeight(), 445);

    struct Case { const char* screenshot; int width, height; float scale; };
    const Case cases[] = {
        { "editor-scale-1", 900, 445, 1.0f },
        { "editor-scale-2", 1800, 890, 2.0f },
        { "editor-scale-0.5", 450, 222, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screenshot);
        host.resizeEditor (c.width, c.height);
        EXPECT_EQ (host.editor->getWidth(), c.width);
        EXPECT_NEAR (host.editor->getHeight(), c.height, 1); // the aspect ratio rounds
        letItDraw();

        const auto at = [&c] (int x, int y, int w, int h)
        {
            return (juce::Rectangle<float> ((float) x, (float) y, (float) w, (float) h) * c.scale).toNearestInt();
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

        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const auto screen = grabScreen (c.screenshot);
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
    letItDraw();

    // A real click on the next-preset button, through the X server.
    juce::ChildProcess click;
    ASSERT_TRUE (click.start (juce::StringArray { "xdotool", "mousemove", "--sync", "311", "30", "click", "1" })) << "xdotool missing";
    ASSERT_TRUE (pumpUntil ([&] { return ! click.isRunning(); }, 10000));

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (mix->getValue() - 0.25f) < 1.0e-4f; }, 5000)) << mix->getValue();
}

TEST_F (Vst3Editor, ClosesAndReopensWithoutLeavingWindowsBehind)
{
    ASSERT_NE (instance, nullptr);
    const auto windowsBefore = countOwnWindows();
    {
        HostWindow host (*instance);
        letItDraw();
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
} // namespace
