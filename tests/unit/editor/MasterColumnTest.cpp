/*
 * Tests the master column of the editor window: its labels, gain and mix knobs, bypass button and
 * correlation bar. Each test works on the window that OpenEditorTest opens. Several tests call
 * rebuild, which reruns the window's two init steps, to check that a later build replaces the
 * column's controls and does not add to them. The knob test opens each knob's value bubble with a
 * wheel move and its entry box through the edit-value menu item. It then checks which component
 * owns them and where they sit.
 */
#include "PanelTestSupport.h"

using namespace paneltest;

namespace
{
class MasterColumn : public OpenEditorTest
{
protected:
    // Runs the top bar first, then the modules and master. Calling it twice in one test shows
    // whether the builds pile up.
    void rebuild()
    {
        // What a brightness or contrast change runs after the images are tinted again.
        window().initTopBar();
        window().initModulesAndMaster();
    }

    /** The window's own labels that show one of the master column's texts. */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> masterLabels()
    {
        // The eight texts match the count the first test asserts. A label with any other text is
        // ignored here.
        const juce::StringArray texts { "MASTER", "GAIN", "MIX", "CORRELATION", "-inf", "0dB", "0%", "100%" };
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> labels;

        // Only the window's direct children are searched, so labels that sit inside module panels
        // are not counted.
        for (auto* child : window().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && texts.contains (label->getText()))
                labels.emplace_back (label->getText(), label->getBounds());

        return labels;
    }
};

TEST_F (MasterColumn, RebuildingLeavesOneSetOfLabelsAndKnobs)
{
    const auto before = masterLabels();
    ASSERT_EQ (before.size(), 8u);

    // Two rebuilds, so that a build adding to the previous one would leave three sets of labels.
    rebuild();
    rebuild();

    // Text and bounds are compared in child order, so a moved or reordered label fails as well as
    // a duplicate.
    EXPECT_EQ (masterLabels(), before);
    EXPECT_EQ (window().knobs, (juce::Array<torsel::TorselKnob*> { &window().gainKnob, &window().mixKnob }));
    EXPECT_EQ (window().buttons, juce::Array<torsel::TorselButton*> { &window().bypassButton });
    EXPECT_FALSE (window().bypassButton.lockIcon.isVisible()) << "the bypass is locked for good and shows no badge";
}

TEST_F (MasterColumn, TheBarAndItsLabelShowExactlyWhileTheMeterIsOn)
{
    // On, off, on: the bar must hide and then show again after it has been hidden.
    for (const auto on : { true, false, true })
    {
        processor().setStereoCorrelationEnabled (on);
        rebuild();
        EXPECT_EQ (window().correlationBar.isVisible(), on);
        // The label pointer stays non-null while the meter is off; only its visibility follows the
        // setting.
        ASSERT_NE (window().correlationLabel, nullptr);
        EXPECT_EQ (window().correlationLabel->isVisible(), on);
        EXPECT_EQ (window().correlationLabel->getText(), "CORRELATION");
    }
}

TEST_F (MasterColumn, TheBarSitsUnderTheMixKnobAndItsLabelAboveIt)
{
    const auto mix = window().mixKnob.getBounds();
    const auto bar = window().correlationBar.getBounds();
    const auto label = window().correlationLabel->getBounds();

    EXPECT_GT (bar.getY(), mix.getBottom());
    EXPECT_EQ (bar.getCentreX(), mix.getCentreX());
    EXPECT_LT (label.getY(), bar.getY());
    // The label's top lies above the bar's top and its bottom below it, so the label overlaps the
    // bar's upper edge.
    EXPECT_GT (label.getBottom(), bar.getY()) << "the label hugs the bar";
}

// The master knobs open their value displays above themselves (below them sit the other
// controls); a module panel's open just below the knob, with a value-entry box 66 wide.
TEST_F (MasterColumn, KnobsOpenTheirValueDisplaysWhereTheirColumnLeavesRoom)
{
    struct Case { torsel::TorselKnob& knob; juce::Component& owner; juce::Rectangle<int> entryBox; };

    // Run once on the first build and once after a rebuild, so rebuilt knobs must keep the same
    // placement.
    for (const auto rebuilt : { false, true })
    {
        if (rebuilt)
            rebuild();

        // Fetched inside the loop, after any rebuild, rather than held across it.
        auto& contourHigh = *panel (0).knobs[0];
        const Case cases[] = {
            { window().gainKnob, window(), { 780, 42, 63, 28 } },
            { window().mixKnob, window(), { 780, 147, 63, 28 } },
            { contourHigh, panel (0), { 28, 94, 66, 28 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.knob.getTitle() + (rebuilt ? " after a rebuild" : ""));
            // All three knobs are 63 high, so the fixed y values of the entry boxes compare alike
            // across them.
            ASSERT_EQ (c.knob.getHeight(), 63);

            // A small wheel move opens the bubble. Its y must equal the entry box's y, e.g. 42 for
            // GAIN and 94 for the panel knob.
            c.knob.mouseWheelMove (mouseEvent (c.knob, {}), wheel (0.0f, 0.1f));
            ASSERT_NE (c.knob.valueBubble, nullptr);
            EXPECT_EQ (c.knob.valueBubble->getParentComponent(), &c.owner);
            EXPECT_EQ (c.knob.valueBubble->getY(), c.entryBox.getY());

            // The master boxes are 63 wide and the panel's 66, each parented to the component that
            // owns the knob.
            c.knob.handleMenuResult (torsel::editValueItem);
            ASSERT_NE (c.knob.valueEntryBox, nullptr);
            EXPECT_EQ (c.knob.valueEntryBox->getParentComponent(), &c.owner);
            EXPECT_EQ (c.knob.valueEntryBox->getBounds(), c.entryBox);
        }
    }
}
} // namespace
