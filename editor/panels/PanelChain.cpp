/*
 * Lets the user reorder the module panels by dragging them, and keeps the panels in step with the
 * processor's module order. Each Place, indexed by module id, holds a panel, its target slot, the
 * slot it last settled in, a dragger and a dragging flag. During a drag the panel's x picks a gap,
 * shiftOtherPanels moves the panels in between by one, and layoutModules slides the other panels
 * into place. On mouse-up the same steps run once more and write the order to the processor.
 * moduleOrder caches the order shown on screen.
 */
#include "PanelChain.h"

#include "engine/OstravelProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int slotWidth = 120;
// Gaps run from 0 to 6: one in front of each of the six slots, plus one behind the last.
constexpr int lastGap = DspEngine::numModules;
constexpr int dragLayoutMs = 90;

juce::Rectangle<int> boundsAtSlot (int slot)
{
    return { PanelChain::slotX[(size_t) slot], Module::panelTop, Module::panelWidth, Module::panelHeight };
}

/** The gap in front of which a panel at x would drop: 0 before the first slot, lastGap behind
    the last. Half a slot counts away from zero. */
int insertionGap (int x)
{
    // E.g. x 186 gives 180 / 120 = 1.5, which rounds away from zero to gap 2; x -60 gives -0.55,
    // which rounds to -1 and is clamped to 0.
    const auto f = (float) (x - 6) / (float) slotWidth;
    const auto rounded = f >= 0.0f ? std::floor (f + 0.5f) : std::ceil (f - 0.5f);
    return juce::jlimit (0, lastGap, (int) rounded);
}
} // namespace

PanelChain::PanelChain (OstravelProcessor& processorToUse, const Panels& panelsInIdOrder,
                        Indicator& dropIndicator)
    : processor (processorToUse),
      indicator (dropIndicator),
      places { { { *panelsInIdOrder[0] }, { *panelsInIdOrder[1] }, { *panelsInIdOrder[2] },
                 { *panelsInIdOrder[3] }, { *panelsInIdOrder[4] }, { *panelsInIdOrder[5] } } }
{
    // With false the chain hears only events on the panel itself; clicks on a knob stay with the
    // knob, while the image and labels, which ignore the mouse, let clicks reach the panel.
    for (auto& place : places)
        place.panel.addMouseListener (this, false);
}

PanelChain::~PanelChain()
{
    for (auto& place : places)
        place.panel.removeMouseListener (this);
}

PanelChain::Place* PanelChain::placeOf (const juce::Component* panel)
{
    const auto found = std::find_if (places.begin(), places.end(), [panel] (const Place& p) { return &p.panel == panel; });
    return found != places.end() ? &*found : nullptr;
}

//==============================================================================
void PanelChain::mouseDown (const juce::MouseEvent& e)
{
    auto* dragged = placeOf (e.eventComponent);

    // moveLocked stops a drag before it starts, and each later handler checks it again.
    if (dragged == nullptr || moveLocked)
        return;

    auto& panel = dragged->panel;
    dragged->dragger.startDraggingComponent (&panel, e);

    // The indicator is raised first and the panel after it, so the dragged panel ends up above its
    // outline.
    if (panel.getParentComponent() != nullptr)
        indicator.toFront (false);

    panel.toFront (true);
    dragged->dragging = true;
}

void PanelChain::mouseDrag (const juce::MouseEvent& e)
{
    auto* dragged = placeOf (e.eventComponent);

    if (dragged == nullptr || moveLocked)
        return;

    // Only sideways: the panel may leave the window's area.
    auto& panel = dragged->panel;
    dragged->dragger.dragComponent (&panel, e, nullptr);
    panel.setBounds (panel.getX(), Module::panelTop, panel.getWidth(), Module::panelHeight);
    dragged->dragging = true;
    moveSlotAlongDrag (*dragged);

    // A panel with no parent still updates its slot, but nothing is laid out or shown.
    if (panel.getParentComponent() == nullptr)
        return;

    // Running slides are ended first, so the shift and the new slides start from the targets.
    finishAnimations();
    shiftOtherPanels (*dragged);
    layoutModules (false, dragLayoutMs);
    indicator.setBounds (panel.getBounds());
    indicator.setVisible (true);
}

void PanelChain::mouseUp (const juce::MouseEvent& e)
{
    auto* dragged = placeOf (e.eventComponent);

    if (dragged == nullptr || moveLocked)
        return;

    // The flag is cleared before layout, so layoutModules slides the dropped panel into its slot
    // as well.
    dragged->dragging = false;

    if (dragged->panel.getParentComponent() == nullptr)
        return;

    finishAnimations();
    shiftOtherPanels (*dragged);
    layoutModules (true, dragLayoutMs);
    indicator.setVisible (false);
}

void PanelChain::moveSlotAlongDrag (Place& dragged)
{
    // For a moment slot holds a gap (0 to 6); shiftOtherPanels turns it back into a slot (0 to 5).
    auto gap = insertionGap (dragged.panel.getX());

    // The gap just behind the panel is its own place.
    if (gap == dragged.lastSlot + 1)
        gap = dragged.lastSlot;

    dragged.slot = gap;
}

void PanelChain::shiftOtherPanels (Place& dragged)
{
    // The panels are found by the order shown after the previous step.
    const auto placeAtSlot = [this] (int slot) -> Place& { return places[(size_t) moduleOrder[(size_t) slot]]; };
    const auto gap = dragged.slot;
    const auto current = dragged.lastSlot;

    // Moving right: gap g puts the panel at slot g - 1, and each panel in between moves one slot
    // left; e.g. current 1 and gap 4 put the panel at 3, and the panels at 3 and 2 move to 2 and
    // 1.
    if (gap > current)
    {
        dragged.slot = dragged.lastSlot = gap - 1;

        for (int s = gap - 1; s > current; --s)
        {
            auto& other = placeAtSlot (s);
            other.slot = other.lastSlot = s - 1;
        }
    }
    else if (gap < current)
    {
        // Moving left: each panel from the gap up to current - 1 moves one slot right.
        for (int s = gap; s < current; ++s)
        {
            auto& other = placeAtSlot (s);
            other.slot = other.lastSlot = s + 1;
        }

        // slot already equals the gap, so only lastSlot needs setting.
        dragged.lastSlot = gap;
    }
}

//==============================================================================
void PanelChain::snapToProcessorOrder()
{
    // The panels jump to their bounds without sliding; finishAnimations runs first so no running
    // slide moves a panel afterwards.
    placePanelsInProcessorOrder();
    finishAnimations();

    for (auto& place : places)
        place.panel.setBounds (boundsAtSlot (place.slot));

    copyOrderFromPlaces();
}

void PanelChain::followProcessorOrder (int durationMs)
{
    // A drag owns the order until it ends.
    if (std::any_of (places.begin(), places.end(), [] (const Place& p) { return p.dragging; }))
        return;

    if (moduleOrder == processor.getModuleOrder())
        return;

    // Not written back: a host may restore yet another order meanwhile, on its own thread.
    placePanelsInProcessorOrder();
    layoutModules (false, durationMs);
}

void PanelChain::layoutModules (bool writeToProcessor, int durationMs)
{
    // A slide draws each panel into an image of its own as it starts, outside our paint.
    processor.getSharedData()->waitForImages();

    for (auto& place : places)
    {
        // The dragged panel stays under the mouse and is not slid.
        if (place.dragging)
            continue;

        place.panel.finishAnimation();
        place.panel.animator.animateComponent (&place.panel, boundsAtSlot (place.slot), 1.0f, durationMs, true, 1.0, 1.0);
    }

    // Runs after every layout so moduleOrder names the panel at each slot, which shiftOtherPanels
    // reads on the next drag step.
    copyOrderFromPlaces();

    if (writeToProcessor)
        processor.setModuleOrder (moduleOrder);
}

void PanelChain::placePanelsInProcessorOrder()
{
    const auto order = processor.getModuleOrder();

    for (int s = 0; s < (int) order.size(); ++s)
    {
        auto& place = places[(size_t) order[(size_t) s]];
        // slot and lastSlot both start at the processor's slot, so the next drag measures from
        // there.
        place.slot = place.lastSlot = s;
    }
}

void PanelChain::finishAnimations()
{
    for (auto& place : places)
        place.panel.finishAnimation();
}

void PanelChain::copyOrderFromPlaces()
{
    // Inverts the places (id to slot) into moduleOrder (slot to id); each slot from 0 to 5 must
    // belong to exactly one place.
    for (size_t id = 0; id < places.size(); ++id)
        moduleOrder[(size_t) places[id].slot] = (int) id;
}
