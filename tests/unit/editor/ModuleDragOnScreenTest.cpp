#include "PanelTestSupport.h"

#include <cstdlib>

using namespace paneltest;

namespace
{
/** The editor in a window of its own on the X display, dragged through the X server. */
class ModuleDragOnScreen : public OpenEditorTest, public testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        const auto scale = GetParam();
        editor().setSize (juce::roundToInt (900 * scale), juce::roundToInt (445 * scale));
        editor().setTopLeftPosition (60, 50);
        editor().addToDesktop (0);
        editor().setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return editor().isShowing(); }, 2000));
        pumpMessages (300);
    }

    static void run (const juce::String& xdotoolArguments)
    {
        ASSERT_EQ (std::system (("xdotool " + xdotoolArguments).toRawUTF8()), 0);
        pumpMessages (200);
    }

    /** A window point on the screen, through the editor's scale. */
    juce::String screenPosition (juce::Point<int> inWindow)
    {
        const auto screen = window().localPointToGlobal (inWindow);
        return juce::String (screen.x) + " " + juce::String (screen.y);
    }
};

TEST_P (ModuleDragOnScreen, APressOnATitleDragsThePanelAndTheOrderLandsOnRelease)
{
    // On the Contour panel's title, which lets the press through to the panel. One xdotool
    // call for the whole gesture, so that no other test's pointer can come in between.
    const juce::Point<int> press { 91, 419 };
    juce::String gesture = "mousemove " + screenPosition (press) + " mousedown 1";

    for (const auto dx : { 40, 80, 120, 160 })
        gesture << " mousemove " << screenPosition (press + juce::Point<int> (dx, 0));

    run (gesture + " mouseup 1");

    const ModuleOrder contourSecond { 1, 0, 2, 3, 4, 5 };
    EXPECT_EQ (window().panelChain.getModuleOrder(), contourSecond);
    EXPECT_EQ (processor().getModuleOrder(), contourSecond);
    EXPECT_EQ (engineOrder(), contourSecond);
    EXPECT_FALSE (window().indicator.isVisible());

    EXPECT_TRUE (pumpUntil ([this] { return window().contourModule.isVisible()
                                            && window().contourModule.getX() == PanelChain::slotX[1]
                                            && window().vibeModule.isVisible()
                                            && window().vibeModule.getX() == PanelChain::slotX[0]; }, 2000));
}

INSTANTIATE_TEST_SUITE_P (EditorScales, ModuleDragOnScreen, testing::Values (1.0f, 2.0f));
} // namespace
