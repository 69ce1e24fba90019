/*
 * Drives a panel drag in an open editor through PanelDrag and compares three module orders: the
 * window's panel chain, the processor's and the engine's. While the drag lasts, only the window
 * order follows the pointer. Processor and engine take the new order on release.
 * expectPanelsAtRestIn first ends any running slide, then checks each slot's place record and
 * pixel bounds, so it can be called straight after a release. Further cases cover the move lock,
 * the indicator's stacking and hit testing, audio output, a rebuild during a slide, a refused
 * stored order and a press without movement.
 */
#include "PanelTestSupport.h"
#include "support/AudioTestHelpers.h"

using namespace paneltest;

namespace
{
class ModuleReorder : public OpenEditorTest
{
protected:
    // This is the order shown by the panel chain, which changes during a drag; the processor order
    // below changes only on release.
    ModuleOrder windowOrder() { return window().panelChain.getModuleOrder(); }
    ModuleOrder processorOrder() { return processor().getModuleOrder(); }

    /** Every panel at rest where its slot says, and the slots matching the window's order. */
    void expectPanelsAtRestIn (const ModuleOrder& order)
    {
        // Slides started by a release are ended first, so the bounds read below are final
        // positions and not points along a slide.
        finishSlides();

        // There are six slots, each 120 pixels wide from x = 31: slot 0 spans 31 to 151, slot 2
        // starts at 271 and slot 5 at 631.
        for (int s = 0; s < 6; ++s)
        {
            auto& p = panel (order[(size_t) s]);
            const auto& place = window().panelChain.getPlace (order[(size_t) s]);
            // slot and lastSlot both equal s, and dragging is false, only once nothing is in
            // motion.
            EXPECT_EQ (place.slot, s);
            EXPECT_EQ (place.lastSlot, s);
            EXPECT_FALSE (place.dragging);
            EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (31 + 120 * s, 45, 120, 398)) << "module " << order[(size_t) s];
            EXPECT_TRUE (p.isVisible());
        }
    }
};

// Each case gives the module pressed, its horizontal offset from the press point, and the window
// order expected both before and after release; name becomes the test's name.
struct DragCase
{
    const char* name;
    int moduleId;
    float dx;
    ModuleOrder expected;
};

class DragThresholds : public ModuleReorder, public testing::WithParamInterface<DragCase>
{
};

// Before release, the window order changes while processor and engine keep the default order and
// the indicator covers the dragged panel; after release all three agree and the indicator is
// hidden.
TEST_P (DragThresholds, WindowFollowsAtOnceProcessorAndEngineOnlyOnRelease)
{
    const auto& c = GetParam();
    PanelDrag drag (panel (c.moduleId));
    drag.moveBy (c.dx);

    EXPECT_EQ (windowOrder(), c.expected);
    EXPECT_EQ (processorOrder(), defaultOrder);
    EXPECT_EQ (engineOrder(), defaultOrder);
    EXPECT_TRUE (window().indicator.isVisible());
    EXPECT_EQ (window().indicator.getBounds(), panel (c.moduleId).getBounds());

    drag.release();

    EXPECT_EQ (windowOrder(), c.expected);
    EXPECT_EQ (processorOrder(), c.expected);
    EXPECT_EQ (engineOrder(), c.expected);
    EXPECT_FALSE (window().indicator.isVisible());
    expectPanelsAtRestIn (c.expected);
}

// Pairs of cases bracket the swap thresholds: module 0 moving right takes slot 1 at 155 pixels but
// not at 154, and module 1 moving left takes slot 0 at 86 but not at 85. The 2000-pixel cases show
// that large offsets stop at the end slots.
INSTANTIATE_TEST_SUITE_P (Drags, DragThresholds, testing::Values (
    DragCase { "ContourRight155TakesSlot1", 0, 155.0f, { 1, 0, 2, 3, 4, 5 } },
    DragCase { "ContourRight154StaysInPlace", 0, 154.0f, defaultOrder },
    DragCase { "VibeLeft86TakesSlot0", 1, -86.0f, { 1, 0, 2, 3, 4, 5 } },
    DragCase { "VibeLeft85StaysInPlace", 1, -85.0f, defaultOrder },
    DragCase { "ContourRight395PassesTwoPanels", 0, 395.0f, { 1, 2, 3, 0, 4, 5 } },
    DragCase { "ContourFarRightLandsInSlot5", 0, 2000.0f, { 1, 2, 3, 4, 5, 0 } },
    DragCase { "StereoFarLeftLandsInSlot0", 5, -2000.0f, { 5, 0, 1, 2, 3, 4 } },
    DragCase { "AmbienceRightIntoTheLastSlot", 3, 275.0f, { 0, 1, 2, 4, 5, 3 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ModuleReorder, DraggingBackBeforeReleaseLeavesTheOrder)
{
    PanelDrag drag (panel (1));

    // Offsets are measured from the press point, not added up: ending at 0.0f puts the panel back
    // in its own slot, so this sweep leaves the default order.
    for (const auto dx : { 100.0f, 200.0f, 300.0f, 400.0f, 300.0f, 150.0f, 40.0f, 0.0f })
        drag.moveBy (dx);

    EXPECT_EQ (windowOrder(), defaultOrder);
    drag.release();

    EXPECT_EQ (processorOrder(), defaultOrder);
    EXPECT_EQ (engineOrder(), defaultOrder);
    expectPanelsAtRestIn (defaultOrder);
}

TEST_F (ModuleReorder, StepByStepTheOthersSlideAside)
{
    PanelDrag drag (panel (0));
    // Each step gives where module 0 stands at that offset: 280 puts it in slot 2 and 400 in slot
    // 3, and going back to 250 and then 30 returns the passed panels to their slots.
    const std::pair<float, ModuleOrder> steps[] {
        { 160.0f, { 1, 0, 2, 3, 4, 5 } },
        { 280.0f, { 1, 2, 0, 3, 4, 5 } },
        { 400.0f, { 1, 2, 3, 0, 4, 5 } },
        { 250.0f, { 1, 2, 0, 3, 4, 5 } },
        { 30.0f, { 0, 1, 2, 3, 4, 5 } },
        { 160.0f, { 1, 0, 2, 3, 4, 5 } },
    };

    for (const auto& [dx, expected] : steps)
    {
        drag.moveBy (dx);
        EXPECT_EQ (windowOrder(), expected) << "at " << dx;
        EXPECT_EQ (processorOrder(), defaultOrder);
    }

    // Only the order shown at release, after the final step of 160, reaches the processor.
    drag.release();
    EXPECT_EQ (processorOrder(), (ModuleOrder { 1, 0, 2, 3, 4, 5 }));
}

TEST_F (ModuleReorder, WithModuleMovingOffNothingMovesAndNoIndicatorShows)
{
    window().panelChain.setMoveLocked (true); // as the sync timer sets it while "Swap Modules" is off

    // These are the bounds before the press, used to show the locked panel never moves.
    const auto before = panel (0).getBounds();
    PanelDrag drag (panel (0));

    for (const auto dx : { 50.0f, 155.0f, 400.0f })
    {
        drag.moveBy (dx);
        EXPECT_FALSE (window().indicator.isVisible());
        EXPECT_EQ (panel (0).getBounds(), before);
        EXPECT_FALSE (window().panelChain.getPlace (0).dragging);
    }

    drag.release();
    EXPECT_EQ (windowOrder(), defaultOrder);
    EXPECT_EQ (processorOrder(), defaultOrder);
    EXPECT_FALSE (window().indicator.isVisible());
}

TEST_F (ModuleReorder, TheIndicatorLiesAbovePanelsAndTakesNoClicks)
{
    PanelDrag drag (panel (2));
    drag.moveBy (-200.0f);

    // JUCE paints children in list order, so an index below the indicator's means that panel is
    // painted beneath the indicator.
    const auto& children = window().getChildren();
    const auto indicatorIndex = children.indexOf (&window().indicator);

    for (auto* p : window().getModules())
        EXPECT_LT (children.indexOf (p), indicatorIndex);

    const auto centre = window().indicator.getBounds().getCentre();
    // The component found at the indicator's centre must be something beneath it, so clicks pass
    // through the indicator.
    EXPECT_NE (window().getComponentAt (centre), &window().indicator);
    drag.release();
}

TEST_F (ModuleReorder, AudioFollowsTheDraggedOrder)
{
    using namespace testing_audio;
    const auto input = noise (2, 8192, 0.25f, 7);

    // Every processor gets the same seed, rate and block size, then the caller's order change,
    // then the same input in 512-sample slices, so only the order can differ.
    const auto render = [&input] (OstravelProcessor& p, auto&& beforeProcessing)
    {
        // The Ambience's random walks start from the C library's generator when the modules
        // are built: a rate other than the one they were built for makes prepare rebuild them.
        std::srand (11);
        p.prepareToPlay (48000.0, 512);
        beforeProcessing();
        auto buffer = input;
        processInSlices (p, buffer, { 512 });
        return buffer;
    };

    const auto dragged = render (processor(), [this]
    {
        PanelDrag drag (panel (0));
        drag.moveBy (155.0f);
        drag.release();
    });

    OstravelProcessor direct;
    const auto givenDirectly = render (direct, [&direct] { direct.setModuleOrder ({ 1, 0, 2, 3, 4, 5 }); });

    OstravelProcessor unchanged;
    const auto inDefaultOrder = render (unchanged, [] {});

    // The dragged result must match a direct setModuleOrder bit for bit and must differ from the
    // default order, which shows the reorder changes the sound.
    EXPECT_TRUE (identical (dragged, givenDirectly));
    EXPECT_FALSE (identical (dragged, inDefaultOrder));
}

TEST_F (ModuleReorder, ARebuildSnapsSlidingPanelsToTheProcessorsOrder)
{
    PanelDrag drag (panel (0));
    drag.moveBy (400.0f);
    drag.release(); // the panels are still sliding

    // A new processor order plus a rebuild while slides still run: the rebuild must stop every
    // animator and place the panels by the processor order, not by the slide targets.
    processor().setModuleOrder ({ 4, 2, 0, 5, 3, 1 });
    window().initModulesAndMaster();

    for (auto* p : window().getModules())
        EXPECT_FALSE (p->animator.isAnimating());

    expectPanelsAtRestIn ({ 4, 2, 0, 5, 3, 1 });
    EXPECT_EQ (windowOrder(), (ModuleOrder { 4, 2, 0, 5, 3, 1 }));
}

TEST_F (ModuleReorder, AnOrderThatIsNoPermutationNeverReachesThePanels)
{
    const ModuleOrder present { 3, 1, 2, 4, 0, 5 };
    ASSERT_TRUE (processor().setModuleOrder (present));

    // A project saved with a broken order: its values load, its order is refused.
    auto state = processor().createStateXml();
    // Slots 0 and 2 both hold 3, and 9 and -1 lie outside 0 to 5, so this is no permutation of the
    // six modules.
    const int broken[6] = { 3, 9, 3, -1, 0, 5 };

    for (int slot = 0; slot < 6; ++slot)
        state->setAttribute ("Module" + juce::String (slot), broken[slot]);

    processor().setStateFromXml (state.get(), false);
    window().initModulesAndMaster();
    EXPECT_EQ (windowOrder(), present);
    expectPanelsAtRestIn (present);

    // A sync tick after the refused load must not push any order other than the kept one into the
    // processor or the engine.
    window().timerCallback (OstravelPluginWindow::guiSyncTimer);
    EXPECT_EQ (processorOrder(), present);
    EXPECT_EQ (engineOrder(), present);
    expectPanelsAtRestIn (present);
}

TEST_F (ModuleReorder, APressWithoutMovementWritesTheUnchangedOrder)
{
    processor().setModuleOrder ({ 1, 0, 2, 3, 4, 5 });
    window().initModulesAndMaster();

    // Another order the sync tick has not followed yet: the press writes the one shown.
    processor().setModuleOrder (defaultOrder);
    // A press and release with no movement: the window still shows { 1, 0, 2, 3, 4, 5 }, and that
    // order reaches the engine instead of the processor's default order.
    PanelDrag drag (panel (3));
    drag.release();

    EXPECT_EQ (engineOrder(), (ModuleOrder { 1, 0, 2, 3, 4, 5 }));
}
} // namespace
