#pragma once

#include "PanelTable.h"
#include "TorselLabel.h"
#include "framework/ui/ControlBinding.h"
#include "framework/ui/TorselButton.h"
#include "framework/ui/TorselKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OstravelProcessor;

/** One module panel (120 x 398): its knobs, its ON switch, its labels and a grey shade shown
    while the module is off. It writes the user's gestures to the parameters, follows them every
    60 ms and relays its controls' lock messages to its listeners (the window). Dragging it along
    the chain is the PanelChain's, which hears its mouse. The six subclasses only name their
    module id, which picks their row of the panel table.

    The panel paints nothing of its own: its image covers it, and any fill beneath would show
    through the image's edge pixels wherever the window's scale puts a panel edge inside a pixel. */
class Module : public juce::Component,
               public juce::ChangeBroadcaster,
               public juce::Slider::Listener,
               public juce::Button::Listener,
               public juce::ActionListener,
               public juce::ActionBroadcaster,
               public juce::Timer
{
public:
    /** The shade over a switched-off module; transparent to the mouse, so the controls under
        it still work. */
    class ModuleDisabled : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
        void resized() override { repaint(); }
    };

    /** Where every panel sits vertically, and its size. */
    static constexpr int panelTop = 45;
    static constexpr int panelWidth = 120;
    static constexpr int panelHeight = 398;

    Module (OstravelProcessor& processorToUse, int moduleIdToShow);
    ~Module() override = default;

    /** The module the panel shows: its row of the panel table, and its slot in id order. */
    int getModuleId() const noexcept { return moduleId; }

    /** Builds or rebuilds the panel from its module's row; its size must be set first. */
    void initGUI();

    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    /** Gives the listed knobs and the switch the panel's look, listeners and lock flags. */
    void decorateControls();

    /** The knobs and the switch take their lock flags from the lock lists. */
    void takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks, bool unlockUnnamed);

    /** Shows the labels in their fonts and puts the shade over everything but the badges. */
    void styleLabels();

    /** The labels in creation order: title, knob names, switch texts, range and choice texts. */
    juce::Array<TorselLabel*> getLabels() const;

    /** Ends every running slide of this panel at once, at its target. */
    void finishAnimation();

    juce::ComponentAnimator animator;

private:
    OstravelProcessor& processor;
    const int moduleId;
    juce::ImageComponent panelImage { {} };

public:
    juce::Array<torsel::TorselKnob*> knobs;

private:
    torsel::TorselKnob firstKnob { {} };
    torsel::TorselKnob secondKnob { {} };
    torsel::TorselKnob thirdKnob { {} };

public:
    juce::Array<torsel::TorselButton*> switches;

private:
    torsel::TorselButton onSwitch;
    juce::OwnedArray<TorselLabel> rangeLabels;
    juce::OwnedArray<TorselLabel> switchLabels;
    juce::OwnedArray<TorselLabel> nameLabels;
    juce::OwnedArray<TorselLabel> titleLabels;

public:
    ModuleDisabled disabledShade;

private:
    void buildFrom (const PanelRow& row);
    void createLabels (const PanelRow& row);
    void addChoiceLabels (juce::Rectangle<int> knobBounds, int parameterIndex);

    torsel::ControlBinding controls { knobs, switches };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
};
