/*
 * Builds the area below the top bar: the six module panels, the indicator, and the master column
 * with its gain and mix knobs, correlation bar and labels. initModulesAndMaster runs the steps in
 * a fixed order. Each panel is added, placed at the slot for its own id, wired to this window as
 * change and action listener, and built. The chain then moves the panels into the processor's
 * order. The master column and its labels come last, because the labels are placed from the knobs'
 * and the bar's bounds. Every run also restarts the one-shot lock-restore timer.
 */
#include "OstravelPluginWindow.h"

#include "editor/panels/ControlStyle.h"
#include "engine/OstravelProcessor.h"
#include "engine/ParameterCurves.h"
#include "engine/ParameterText.h"
#include "resources/KnobFilmstrip.h"

void OstravelPluginWindow::initModulesAndMaster()
{
    // A panel builds itself at its size; the chain then puts it in its slot.
    for (auto* panel : getModules())
    {
        addAndMakeVisible (*panel);
        panel->setBounds (PanelChain::slotX[(size_t) panel->getModuleId()], Module::panelTop, Module::panelWidth, Module::panelHeight);
        panel->addChangeListener (this);
        panel->addActionListener (this);
        panel->initGUI();
    }

    // Added hidden, and kept above the panels.
    addChildComponent (indicator);
    indicator.setAlwaysOnTop (true);

    // Each panel first sits at its own id's slot, and this step moves them to match the
    // processor's current order.
    panelChain.snapToProcessorOrder();

    initMasterColumn();
    // Restarted on every rebuild; restoreParameterLocks stops it when it fires, so it runs once
    // per build.
    startTimer (lockRestoreTimer, 1000);
    createMasterLabels();
}

void OstravelPluginWindow::initMasterColumn()
{
    const auto& filmstrip = processor.getSharedData()->knobBlack;
    const auto sliderStyle = juce::Slider::RotaryHorizontalVerticalDrag;
    auto knobStyle = ControlStyle::knobStyle (*this);

    // The bubble and the value entry open above the knob: below it sit the other controls.
    const auto knobHeight = filmstrip.getHeight() / KnobFilmstrip::frames / knobStyle.imageScale;
    knobStyle.popupOffsetY = -32.0f - (float) knobHeight;

    // addIfNotAlreadyThere keeps the list from holding the knob twice when a graphics update
    // rebuilds the area.
    knobs.addIfNotAlreadyThere (&gainKnob);
    addAndMakeVisible (gainKnob);
    gainKnob.init (processor.getFloatParameter (ParameterIndex::masterGain), filmstrip, KnobFilmstrip::frames, 779, 69,
                   sliderStyle, knobStyle);

    knobs.addIfNotAlreadyThere (&mixKnob);
    addAndMakeVisible (mixKnob);
    // The mix knob shares the gain knob's x and sits 105 pixels below it.
    mixKnob.init (processor.getFloatParameter (ParameterIndex::masterMix), filmstrip, KnobFilmstrip::frames,
                  gainKnob.getX(), gainKnob.getY() + 105, sliderStyle, knobStyle);

    addAndMakeVisible (correlationBar);
    // Positioned relative to the mix knob: 19 pixels to its left and 100 pixels below it.
    correlationBar.setBounds (mixKnob.getX() - 19, mixKnob.getY() + 100, 100, 30);
    correlationBar.setVisible (processor.isStereoCorrelationEnabled());

    // Every window knob is connected again on each build, including those added on earlier builds.
    for (auto* knob : knobs)
        ControlStyle::connectKnob (*knob, *this, *this);

    for (auto* button : buttons)
    {
        button->addListeners (this, this);
        // Image scale 2 shows the button at half its image size.
        button->setImageScale (2);

        // Locked for good (the bypass): laying it out again must not bring its badge back.
        if (! button->lockEnabled)
            button->lockIcon.setVisible (false);
    }
}

void OstravelPluginWindow::createMasterLabels()
{
    // OwnedArray::clear deletes the labels of an earlier build, so a rebuild replaces them rather
    // than stacking new ones.
    for (auto* list : { &titleLabels, &nameLabels, &switchLabels, &rangeLabels })
        list->clear();

    const auto add = [] (juce::OwnedArray<juce::Label>& list, const juce::String& text, juce::Rectangle<int> bounds)
    {
        // Each label gets an empty component name, and the given text is what it shows.
        auto* label = list.add (std::make_unique<juce::Label> (juce::String(), text));
        label->setBounds (bounds);
        return label;
    };

    const auto gain = gainKnob.getBounds();
    const auto mix = mixKnob.getBounds();
    const auto bar = correlationBar.getBounds();
    const auto gainKind = parameterTable[ParameterIndex::masterGain].kind;
    const auto mixKind = parameterTable[ParameterIndex::masterMix].kind;

    add (titleLabels, "MASTER", { 750, getHeight() - 37, 122, 22 });
    add (nameLabels, "GAIN", { gain.getX() - 10, gain.getY() - 20, gain.getWidth() + 20, 22 });
    add (rangeLabels, ParameterText::rangeLabel (gainKind, 0.0f), { gain.getX() - 12, gain.getBottom() - 10, 40, 20 });
    // The right label marks unity gain, at the curve's knee: the knob turns on to twice the level.
    add (rangeLabels, ParameterText::rangeLabel (gainKind, ParameterCurves::masterGain.knee),
         { gain.getRight() - 25, gain.getBottom() - 10, 40, 20 });
    add (nameLabels, "MIX", { mix.getX() - 10, mix.getY() - 20, mix.getWidth() + 20, 22 });
    // correlationLabel points into nameLabels and is reassigned on every build, because the clear
    // above deletes the old label.
    correlationLabel = add (nameLabels, "CORRELATION", { bar.getX() - 10, bar.getY() - 13, bar.getWidth() + 20, 22 });
    add (rangeLabels, ParameterText::rangeLabel (mixKind, 0.0f), { mix.getX() - 12, mix.getBottom() - 10, 40, 20 });
    add (rangeLabels, ParameterText::rangeLabel (mixKind, 1.0f), { mix.getRight() - 25, mix.getBottom() - 10, 40, 20 });

    ControlStyle::styleLabelLists (*this, titleLabels, nameLabels, switchLabels, rangeLabels);

    // The label's visibility follows the same setting as the bar's, as in setCorrelationShown.
    correlationLabel->setVisible (processor.isStereoCorrelationEnabled());
}
