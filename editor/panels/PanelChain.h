#pragma once

#include "Indicator.h"
#include "Module.h"
#include "engine/ModuleOrderWord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OstravelProcessor;

/** The six module panels as the chain they stand for. It keeps each panel's slot, lets the
    user drag a panel sideways while the others slide aside, hands the order to the processor
    on release and follows the processor's order when it changes elsewhere. The processor's
    order is the chain's order; the one shown here differs from it only during a drag.

    It hears the panels' mouse events as their mouse listener, so a panel knows nothing of it. */
class PanelChain : public juce::MouseListener
{
public:
    using Order = ModuleOrderWord::Order;
    using Panels = std::array<Module*, DspEngine::numModules>;

    /** x of each chain slot, and of the master column behind the last one. */
    static constexpr std::array<int, DspEngine::numModules + 1> slotX { 31, 151, 271, 391, 511, 631, 751 };

    /** Where one panel stands: its slot, its slot at the previous layout step, and whether the
        mouse is dragging it. */
    struct Place
    {
        Module& panel;
        int slot = 0;
        int lastSlot = 0;
        bool dragging = false;
        juce::ComponentDragger dragger {};
    };

    /** The panels in module id order (Contour .. Stereo), and the outline that follows a drag. */
    PanelChain (OstravelProcessor& processorToUse, const Panels& panelsInIdOrder, Indicator& dropIndicator);
    ~PanelChain() override;

    // A drag of a panel: the press, each step and the release.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Puts every panel at once where the processor's order places it (when the panels are built). */
    void snapToProcessorOrder();

    /** Unless a panel is being dragged: when the processor's order differs from the one shown,
        the panels slide to it over durationMs. */
    void followProcessorOrder (int durationMs);

    /** Moves every panel not being dragged to its slot over durationMs, takes the order shown
        from the slots and, when asked, hands it to the processor. */
    void layoutModules (bool writeToProcessor, int durationMs);

    /** While locked (module moving switched off), presses and drags on the panels do nothing. */
    void setMoveLocked (bool shouldBeLocked) noexcept { moveLocked = shouldBeLocked; }
    bool isMoveLocked() const noexcept { return moveLocked; } // for tests

    /** The order shown: the module id at each slot; during a drag, the order a drop would give. */
    const Order& getModuleOrder() const noexcept { return moduleOrder; }

    const Place& getPlace (int moduleId) const { return places[(size_t) moduleId]; } // for tests

private:
    Place* placeOf (const juce::Component* panel);
    void placePanelsInProcessorOrder();
    void finishAnimations();
    void moveSlotAlongDrag (Place& dragged);
    void shiftOtherPanels (Place& dragged);
    void copyOrderFromPlaces();

    OstravelProcessor& processor;
    Indicator& indicator;
    std::array<Place, DspEngine::numModules> places;
    Order moduleOrder = DspEngine::idOrder();
    bool moveLocked = false;

    JUCE_DECLARE_NON_COPYABLE (PanelChain)
};
