#include "PanelTestSupport.h"

using namespace paneltest;

namespace
{
/** The brightest pixel of the area. */
float brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    auto maximum = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            maximum = juce::jmax (maximum, image.getPixelAt (x, y).getBrightness());

    return maximum;
}

class EditorScreenshot : public OpenEditorTest
{
};

// Written into the test folder for a look by eye; the assertions only check that the
// switched-off module's title reads greyed out beside its neighbours'.
TEST_F (EditorScreenshot, AfterAReorderWithOneModuleOffAndTheMeterOn)
{
    processor().setStereoCorrelationEnabled (true);
    window().initModulesAndMaster();
    window().correlationBar.value = 0.62f;

    PanelDrag drag (panel (3)); // Ambience to the front
    drag.moveBy (-340.0f);
    drag.release();
    finishSlides();

    processor().getFloatParameter (ParameterIndex::vibeBypass)->setValueNotifyingHost (0.0f);
    window().vibeModule.disabledShade.setVisible (true); // as the sync timer shows it
    window().vibeModule.timerCallback();                   // the switch follows on the panel's tick

    ASSERT_EQ (processor().getModuleOrder(), (ModuleOrder { 3, 0, 1, 2, 4, 5 }));

    for (const auto scale : { 1.0f, 2.0f })
    {
        EXPECT_TRUE (writeSnapshotPng (window(), "editor-reordered-x" + juce::String ((int) scale) + ".png", scale));
        const auto image = window().createComponentSnapshot (window().getLocalBounds(), true, scale);

        const auto titleArea = [scale] (int slot)
        {
            return (juce::Rectangle<float> (31.0f + 120.0f * (float) slot, 408.0f, 120.0f, 22.0f) * scale).toNearestInt();
        };

        const auto vibeTitle = brightest (image, titleArea (2));
        EXPECT_LT (vibeTitle, brightest (image, titleArea (1)) - 0.1f);
        EXPECT_LT (vibeTitle, brightest (image, titleArea (3)) - 0.1f);
    }
}
} // namespace
