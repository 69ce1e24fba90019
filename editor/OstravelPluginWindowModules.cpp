#include "OstravelPluginWindow.h"

#include "editor/panels/ControlStyle.h"
#include "editor/panels/ModuleOrder.h"
#include "engine/OstravelProcessor.h"

namespace
{
constexpr int slotPositions[7] = { 31, 151, 271, 391, 511, 631, 751 };
constexpr int framesPerKnob = 129;

juce::Rectangle<int> panelBoundsAt (int x)
{
    return { x, Module::panelTop, Module::panelWidth, Module::panelHeight };
}
} // namespace

void OstravelPluginWindow::initModulesAndMaster()
{
    std::copy (std::begin (slotPositions), std::end (slotPositions), slotX);
    const auto processorOrder = repairedModuleOrder (processor.moduleOrder);
    std::copy (processorOrder.begin(), processorOrder.end(), moduleOrder);

    const auto prepare = [this] (Module& panel, int moduleId)
    {
        addAndMakeVisible (panel);
        panel.slot = panel.lastSlot = moduleId;
        panel.setBounds (panelBoundsAt (slotX[moduleId]));
        panel.addChangeListener (this);
        panel.addActionListener (this);
    };

    prepare (contourModule, 0);
    contourModule.initGUI();
    prepare (vibeModule, 1);
    vibeModule.initGUI();
    prepare (slapbackModule, 2);
    slapbackModule.initGUI();
    prepare (ambienceModule, 3);
    ambienceModule.initGUI();
    prepare (ensembleModule, 4);
    ensembleModule.initGUI();
    prepare (stereoModule, 5);
    stereoModule.initGUI();

    addChildComponent (indicator);
    indicator.setAlwaysOnTop (true);

    placePanelsInProcessorOrder();

    for (auto* panel : getModules())
        panel->finishAnimation();

    for (auto* panel : getModules())
        panel->setBounds (panelBoundsAt (slotX[panel->slot]));

    copyOrderFromPanels();

    initMasterColumn();
    startTimer (lockRestoreTimer, 1000);
    createMasterLabels();
}

void OstravelPluginWindow::initMasterColumn()
{
    const auto& filmstrip = processor.sharedData->knobBlack;
    const auto sliderStyle = juce::Slider::RotaryHorizontalVerticalDrag;
    auto knobStyle = ControlStyle::knobStyle (*this);

    // The bubble and the value entry open above the knob: below it sit the other controls.
    const auto knobHeight = filmstrip.getHeight() / framesPerKnob / knobStyle.imageScale;
    knobStyle.popupOffsetY = -32.0f - (float) knobHeight;

    knobs.addIfNotAlreadyThere (&gainKnob);
    addAndMakeVisible (gainKnob);
    gainKnob.init (processor.parameters[ParameterIndex::masterGain], filmstrip, framesPerKnob, 779, 69,
                   sliderStyle, knobStyle);

    knobs.addIfNotAlreadyThere (&mixKnob);
    addAndMakeVisible (mixKnob);
    mixKnob.init (processor.parameters[ParameterIndex::masterMix], filmstrip, framesPerKnob,
                  gainKnob.getX(), gainKnob.getY() + 105, sliderStyle, knobStyle);

    addAndMakeVisible (correlationBar);
    correlationBar.setBounds (mixKnob.getX() - 19, mixKnob.getY() + 100, 100, 30);
    correlationBar.setVisible (processor.stereoCorrelationEnabled);

    for (auto* knob : knobs)
        ControlStyle::connectKnob (*knob, *this, *this);

    for (auto* button : buttons)
    {
        button->addListeners (this, this);
        button->setImageScale (2);

        // Locked for good (the bypass): laying it out again must not bring its badge back.
        if (! button->lockEnabled)
            button->lockIcon.setVisible (false);
    }
}

void OstravelPluginWindow::createMasterLabels()
{
    for (auto* list : { &titleLabels, &nameLabels, &switchLabels, &rangeLabels })
        list->clear();

    const auto add = [] (juce::OwnedArray<juce::Label>& list, const juce::String& text, juce::Rectangle<int> bounds)
    {
        auto* label = list.add (std::make_unique<juce::Label> (juce::String(), text));
        label->setBounds (bounds);
        return label;
    };

    const auto gain = gainKnob.getBounds();
    const auto mix = mixKnob.getBounds();
    const auto bar = correlationBar.getBounds();

    add (titleLabels, "MASTER", { 750, getHeight() - 37, 122, 22 });
    add (nameLabels, "GAIN", { gain.getX() - 10, gain.getY() - 20, gain.getWidth() + 20, 22 });
    add (rangeLabels, "-inf", { gain.getX() - 12, gain.getBottom() - 10, 40, 20 });
    add (rangeLabels, "0dB", { gain.getRight() - 25, gain.getBottom() - 10, 40, 20 });
    add (nameLabels, "MIX", { mix.getX() - 10, mix.getY() - 20, mix.getWidth() + 20, 22 });
    correlationLabel = add (nameLabels, "CORRELATION", { bar.getX() - 10, bar.getY() - 13, bar.getWidth() + 20, 22 });
    add (rangeLabels, "0%", { mix.getX() - 12, mix.getBottom() - 10, 40, 20 });
    add (rangeLabels, "100%", { mix.getRight() - 25, mix.getBottom() - 10, 40, 20 });

    ControlStyle::styleLabelLists (*this, titleLabels, nameLabels, switchLabels, rangeLabels);

    correlationLabel->setVisible (processor.stereoCorrelationEnabled);
}

void OstravelPluginWindow::placePanelsInProcessorOrder()
{
    const auto order = repairedModuleOrder (processor.moduleOrder);
    const auto panels = getModules();

    for (int s = 0; s < 6; ++s)
    {
        auto* panel = panels[(size_t) order[(size_t) s]];
        panel->slot = panel->lastSlot = s;
    }
}

void OstravelPluginWindow::copyOrderFromPanels()
{
    const auto panels = getModules();

    for (size_t id = 0; id < panels.size(); ++id)
        if (juce::isPositiveAndBelow (panels[id]->slot, 6))
            moduleOrder[panels[id]->slot] = (int) id;
}

void OstravelPluginWindow::layoutModules (bool writeToProcessor, int durationMs)
{
    // A slide draws each panel into an image of its own as it starts, outside our paint.
    processor.sharedData->waitForImages();

    for (auto* panel : getModules())
    {
        if (panel->dragging)
            continue;

        panel->finishAnimation();
        panel->animator.animateComponent (panel, panelBoundsAt (slotX[juce::jlimit (0, 5, panel->slot)]), 1.0f,
                                          durationMs, true, 1.0, 1.0);
    }

    copyOrderFromPanels();

    // The processor only ever receives a full permutation, through its race-free hand-over.
    if (writeToProcessor && isValidModuleOrder (moduleOrder))
    {
        ModuleOrder order;
        std::copy (std::begin (moduleOrder), std::end (moduleOrder), order.begin());
        processor.setModuleOrder (order);
    }
}
