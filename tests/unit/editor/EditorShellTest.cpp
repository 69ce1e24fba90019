#include "EditorFixture.h"
#include "support/DataFolderSandbox.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using testing_data::writeBytes;
using testsupport::pumpMessages;
using testsupport::pumpUntil;

namespace
{
const juce::Colour editorBackground (0xff2c2c2d);

/** Whether the X server shows the component's window, so that clicks reach it. */
bool isViewable (const juce::Component& window)
{
    const auto id = juce::String ((juce::uint64) (juce::pointer_sized_uint) window.getWindowHandle());
    return std::system (("xwininfo -id " + id + " | grep -q IsViewable").toRawUTF8()) == 0;
}

/** The largest difference of a colour component between two pictures of the same size. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    }

    return largest;
}

const char* const productKeys[] = { "WindowSize", "AllowModulesToMove", "Limiting",
                                    "StereoCorrelation", "Brightness", "Contrast" };

/** The editor shell and the product settings file it reads and writes. */
class EditorShell : public editortest::EditorFixture
{
protected:
    juce::File productSettingsFile() const { return sandbox.settingsFolder().getChildFile ("Ostravel.oqs"); }

    void storeProductSettings (const std::string& attributes)
    {
        writeBytes (productSettingsFile(),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ostravel_GLOBAL_SETTINGS " + attributes + "/>\n");
    }

    /** The product settings as written, or null while the editor has written nothing:
        opening the processor leaves at most an empty file. */
    std::unique_ptr<juce::XmlElement> writtenSettings() const
    {
        auto xml = juce::parseXML (productSettingsFile());
        return xml != nullptr && xml->hasAttribute ("WindowSize") ? std::move (xml) : nullptr;
    }

    bool settingsWritten() const { return writtenSettings() != nullptr; }

    /** Forgets a write, so that the next one shows. */
    void forgetWrite() const { productSettingsFile().deleteFile(); }

    juce::Image snapshot() { return editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f); }
};

TEST_F (EditorShell, OpensAtTheStoredScaleWithTheWindowScaledToFill)
{
    struct Case { const char* stored; int width, height; double scale; };
    const Case cases[] = {
        { "0.5", 450, 222, 0.5 },  { "0.75", 675, 333, 0.75 }, { "1", 900, 445, 1.0 },
        { "1.25", 1125, 556, 1.25 }, { "2", 1800, 890, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeProductSettings (std::string ("WindowSize=\"") + c.stored + "\"");
        unloadPlugin();
        auto& opened = openEditor();

        EXPECT_EQ (opened.getWidth(), c.width);
        EXPECT_EQ (opened.getHeight(), c.height);
        EXPECT_EQ (processor().getPreferences().getWindowScale(), c.scale);

        auto* window = opened.getWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 900, 445));
        const auto shown = window->getBoundsInParent();
        EXPECT_EQ (shown.getX(), 0);
        EXPECT_EQ (shown.getY(), 0);
        EXPECT_NEAR (shown.getWidth(), c.width, 1);
        EXPECT_NEAR (shown.getHeight(), c.height, 1);
        closeEditor();
    }
}

TEST_F (EditorShell, TheFirstEditorsFirstPaintShowsItWhole)
{
    // The first editor of the process decodes the shared images while it builds itself; its
    // first paint must not show them unfinished.
    const auto first = openEditor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
    processor().getSharedData()->ensureImagesLoaded();
    const auto settled = snapshot();

    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            ASSERT_EQ (first.getPixelAt (x, y), settled.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (EditorShell, PanelsThatSlideBeforeTheImagesAreDecodedSlideWhole)
{
    // A host changes the module order as soon as the first editor of the process opens, while
    // the shared images are still being decoded. The slide draws each panel into an image of
    // its own when it starts, outside the window's paint; its first frame shows the old order.
    auto& window = *openEditor().getWindow();
    processor().setModuleOrder ({ 5, 4, 3, 2, 1, 0 });
    window.timerCallback (OstravelPluginWindow::guiSyncTimer);
    const auto slideStart = snapshot();

    editortest::PluginInstance inTheOldOrder;
    auto& settled = inTheOldOrder.openEditor();
    const auto expected = settled.createComponentSnapshot (settled.getLocalBounds(), true, 1.0f);

    // Drawing a panel through its image rounds a colour by a level at most; an image still
    // being decoded leaves knobs and backgrounds out.
    EXPECT_LE (largestDifference (slideStart, expected), 1);
}

TEST_F (EditorShell, HostResizesStayWithinLimitsAtTheFixedAspectRatio)
{
    auto& opened = openEditor();
    auto* constrainer = opened.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (opened.isResizable());
    ASSERT_NE (opened.resizableCorner, nullptr);

    struct Case { juce::Rectangle<int> asked; int width, height; };
    const Case cases[] = {
        { { 0, 0, 3000, 1483 }, 1800, 890 },
        { { 0, 0, 100, 49 }, 450, 222 },
        { { 0, 0, 1350, 668 }, 1350, 667 },
    };

    for (const auto& c : cases)
    {
        opened.setBoundsConstrained (c.asked);
        EXPECT_NEAR (opened.getWidth(), c.width, 1);
        EXPECT_NEAR (opened.getHeight(), c.height, 1);
        EXPECT_NEAR (opened.getWidth() / (double) opened.getHeight(), 900.0 / 445.0, 0.01);
    }
}

TEST_F (EditorShell, ASizeBeyondTheLimitsClampsTheScaleAndShowsTheBackgroundAround)
{
    auto& opened = openEditor();
    opened.setSize (2000, 989);
    EXPECT_EQ (processor().getPreferences().getWindowScale(), 2.0);
    auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (1900, 500), editorBackground);
    EXPECT_EQ (image.getPixelAt (1000, 950), editorBackground);
    EXPECT_NE (image.getPixelAt (1700, 800), editorBackground); // the window's own picture

    opened.setSize (300, 500);
    EXPECT_EQ (processor().getPreferences().getWindowScale(), 0.5);
    image = snapshot();
    EXPECT_EQ (image.getPixelAt (150, 400), editorBackground);
}

TEST_F (EditorShell, OpeningWritesAllSixSettingsOnceAfterTheDelay)
{
    storeProductSettings ("WindowSize=\"0.75\" Limiting=\"1\" Brightness=\"0.25\"");
    processor();
    // Written by someone else after the processor read the file: the write keeps it.
    storeProductSettings ("SomeoneElse=\"kept\"");
    openEditor();

    pumpMessages (1200);
    EXPECT_FALSE (settingsWritten());
    ASSERT_TRUE (pumpUntil ([this] { return settingsWritten(); }, 1000));

    const auto written = writtenSettings();
    for (auto* key : productKeys)
        EXPECT_TRUE (written->hasAttribute (key)) << key;

    EXPECT_EQ (written->getDoubleAttribute ("WindowSize"), 0.75);
    EXPECT_EQ (written->getIntAttribute ("AllowModulesToMove"), 1);
    EXPECT_EQ (written->getIntAttribute ("Limiting"), 1);
    EXPECT_EQ (written->getIntAttribute ("StereoCorrelation"), 0);
    EXPECT_EQ (written->getDoubleAttribute ("Brightness"), 0.25);
    EXPECT_EQ (written->getDoubleAttribute ("Contrast"), 0.0);
    EXPECT_EQ (written->getStringAttribute ("SomeoneElse"), "kept");

    forgetWrite();
    pumpMessages (2000);
    EXPECT_FALSE (settingsWritten());
}

TEST_F (EditorShell, AResizeInsideTheCountdownDoesNotPostponeTheWrite)
{
    auto& opened = openEditor();
    pumpMessages (1000);
    opened.setSize (1125, 556);

    // A restarted countdown would write 1.5 s after this resize.
    ASSERT_TRUE (pumpUntil ([this] { return settingsWritten(); }, 900));
    EXPECT_EQ (writtenSettings()->getDoubleAttribute ("WindowSize"), 1.25);

    forgetWrite();
    opened.setSize (675, 333);
    pumpMessages (1200);
    EXPECT_FALSE (settingsWritten());
    ASSERT_TRUE (pumpUntil ([this] { return settingsWritten(); }, 1000));
    EXPECT_EQ (writtenSettings()->getDoubleAttribute ("WindowSize"), 0.75);
}

TEST_F (EditorShell, ClosingInsideTheCountdownWritesNothingAndTheNextOpeningKeepsTheSize)
{
    openEditor().setSize (1125, 556);
    pumpMessages (500);
    closeEditor();
    pumpMessages (1500);
    EXPECT_FALSE (settingsWritten());
    EXPECT_EQ (processor().getPreferences().getWindowScale(), 1.25);

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getWidth(), 1125);
    EXPECT_EQ (reopened.getHeight(), 556);
    ASSERT_TRUE (pumpUntil ([this] { return settingsWritten(); }, 2000));
    EXPECT_EQ (writtenSettings()->getDoubleAttribute ("WindowSize"), 1.25);
}

/** The editor in a window of its own on the X display, clicked through the X server. */
class EditorOnScreen : public EditorShell
{
protected:
    static constexpr int left = 60, top = 50;

    OstravelEditor& showEditor (int width, int height)
    {
        auto& opened = openEditor();
        opened.setSize (width, height);
        opened.setTopLeftPosition (left, top);
        opened.addToDesktop (0);
        opened.setVisible (true);
        pumpUntil ([&opened] { return opened.isShowing() && isViewable (opened); }, 10000);
        return opened;
    }

    /** Clicks with the left button at a point of the editor, `clicks` times in quick succession.
        Returns once the server has sent the clicks' events: xdotool's last question is answered
        after it has handled the clicks. */
    void click (juce::Point<int> point, int clicks)
    {
        const auto screen = editor().localPointToGlobal (point);
        const auto command = "xdotool mousemove " + juce::String (screen.x) + " " + juce::String (screen.y)
                           + " click --repeat " + juce::String (clicks) + " --delay 60 1 getmouselocation >/dev/null";
        ASSERT_EQ (std::system (command.toRawUTF8()), 0);
    }

    juce::Point<int> corner() { return { editor().getWidth() - 6, editor().getHeight() - 6 }; }
};

TEST_F (EditorOnScreen, ADoubleClickOnTheCornerResetsTheSizeAndWritesOnce)
{
    auto& opened = showEditor (1350, 667);
    click (corner(), 2);

    // The size is written with the reset, not after the opening's countdown.
    ASSERT_TRUE (pumpUntil ([&opened] { return opened.getWidth() == 900; }, 5000));
    EXPECT_EQ (opened.getHeight(), 445);
    EXPECT_EQ (processor().getPreferences().getWindowScale(), 1.0);
    ASSERT_TRUE (settingsWritten());
    EXPECT_EQ (writtenSettings()->getDoubleAttribute ("WindowSize"), 1.0);

    forgetWrite();
    pumpMessages (2000);
    EXPECT_FALSE (settingsWritten());
}

TEST_F (EditorOnScreen, ClicksThatXlibReadAheadAreHandledThoughTheServerSendsNothingMore)
{
    // Once the opening's repaints are over, the server sends nothing of its own: only handling
    // the clicks would make it send more (the repaints at the new size).
    auto& opened = showEditor (1350, 667);
    pumpMessages (1500);
    click (corner(), 2);

    // Asking where the mouse is waits for the server's answer, and Xlib reads the events that
    // came meanwhile into its queue, off the socket. JUCE asks such questions outside its X
    // handler too (looking for the end of a repaint, from a timer).
    juce::ModifierKeys::getCurrentModifiersRealtime();

    EXPECT_TRUE (pumpUntil ([&opened] { return opened.getWidth() == 900; }, 5000));
}

TEST_F (EditorOnScreen, SingleClicksOnTheCornerOrElsewhereKeepTheSize)
{
    auto& opened = showEditor (1350, 667);
    click (corner(), 1);
    click ({ 600, 300 }, 2);
    pumpMessages (400);

    EXPECT_EQ (opened.getWidth(), 1350);
    EXPECT_EQ (processor().getPreferences().getWindowScale(), 1.5);
}
} // namespace
