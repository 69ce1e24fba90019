#include "PanelTestSupport.h"

#include <algorithm>
#include <tuple>

using namespace paneltest;

namespace
{
/** The order with the module at slot `from` taken out and put back in at slot `to`. */
ModuleOrder moved (ModuleOrder order, int from, int to)
{
    const auto at = [&order] (int slot) { return order.begin() + slot; };

    if (from < to)
        std::rotate (at (from), at (from + 1), at (to + 1));
    else
        std::rotate (at (to), at (from), at (from + 1));

    return order;
}

/** A drag of the panel in one slot to every slot, with module moving on or off. */
class PanelChainDrag : public OpenEditorTest, public testing::WithParamInterface<std::tuple<int, bool>>
{
};

TEST_P (PanelChainDrag, ToEachSlotGivesThatOrderOnlyWhileModulesMayMove)
{
    const auto [from, allowed] = GetParam();
    // No module stands in the slot of its id, so that a slot taken for an id shows.
    const ModuleOrder start { 3, 5, 0, 4, 1, 2 };
    processor().setAllowModulesToMove (allowed);

    for (int to = 0; to < 6; ++to)
    {
        SCOPED_TRACE ("to slot " + std::to_string (to));
        processor().setModuleOrder (start);
        window().timerCallback (OstravelPluginWindow::guiSyncTimer); // takes the order and the moving switch
        finishSlides();
        auto& dragged = panel (start[(size_t) from]);
        const auto before = dragged.getBounds();

        // A hand's steps of 40 pixels; going right, the panel must pass the gap behind its target.
        const auto distance = 120.0f * (float) (to - from) + (to > from ? 60.0f : 0.0f);
        const auto step = distance < 0.0f ? -40.0f : 40.0f;
        PanelDrag drag (dragged);

        for (auto dx = step; std::abs (dx) < std::abs (distance) + std::abs (step); dx += step)
        {
            drag.moveBy (std::abs (dx) < std::abs (distance) ? dx : distance);

            if (! allowed)
            {
                EXPECT_FALSE (window().indicator.isVisible());
                EXPECT_EQ (dragged.getBounds(), before);
            }
        }

        drag.release();
        finishSlides();

        const auto expected = allowed ? moved (start, from, to) : start;
        EXPECT_EQ (window().panelChain.getModuleOrder(), expected);
        EXPECT_EQ (engineOrder(), expected);

        for (int s = 0; s < 6; ++s)
            EXPECT_EQ (panel (expected[(size_t) s]).getX(), PanelChain::slotX[(size_t) s]) << "slot " << s;
    }
}

INSTANTIATE_TEST_SUITE_P (FromEachSlot, PanelChainDrag, testing::Combine (testing::Range (0, 6), testing::Bool()),
                          [] (const auto& info)
                          {
                              return "Slot" + std::to_string (std::get<0> (info.param))
                                   + (std::get<1> (info.param) ? "MovingAllowed" : "MovingOff");
                          });
} // namespace
