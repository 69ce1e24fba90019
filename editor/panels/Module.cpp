/*
 * Builds one module panel from its panel-table row and routes its controls' events into the
 * ControlBinding. initGUI hands the row to buildFrom, which sets up the background image, the
 * row's knobs and the ON switch. It then runs decorateControls, createLabels and styleLabels in
 * that order, because the labels are placed from the controls' bounds and are styled only once
 * they exist. Slider and button callbacks go to controls, the timer refreshes controls from the
 * parameters, and lock messages from the knobs are rebroadcast to the panel's own action
 * listeners.
 */
#include "Module.h"

#include "ControlStyle.h"
#include "engine/OstravelProcessor.h"
#include "engine/ParameterText.h"
#include "framework/processor/ParameterGesture.h"

namespace
{
constexpr int knobX = 28;
// The top edge for the first, second and third knob, indexed by the knob's position in the row.
constexpr std::array<int, 3> knobY { 24, 129, 234 };
constexpr int switchX = 43;
constexpr int switchY = 340;
constexpr int refreshMilliseconds = 60;

/** A clickable text under the Slapback spread knob: where it sits relative to the knob's
    bottom-left or bottom-right corner, and the value it sets. */
struct Choice
{
    const char* text;
    bool fromRight;
    int dx;
    int dy;
    float value;
};

constexpr std::array<Choice, 3> spreadChoices { {
    { "wide", false, -19, -17, 0.0f },
    { "stereo", false, 12, -6, 0.5001f },
    { "mono", true, -21, -17, 1.0f },
} };
} // namespace

//==============================================================================
void Module::ModuleDisabled::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff999ca1).darker (0.95f).withAlpha (0.32f));
}

//==============================================================================
Module::Module (OstravelProcessor& processorToUse, int moduleIdToShow)
    : processor (processorToUse), moduleId (moduleIdToShow)
{
    // Buffered to an image, the shade's flat fill is rendered once and then reused.
    disabledShade.setBufferedToImage (true);
    // The timer starts before initGUI, so the first refreshes may run while knobs and switches are
    // still empty.
    startTimer (refreshMilliseconds);
}

//==============================================================================
void Module::initGUI()
{
    // moduleId must be a valid index into PanelTable::rows.
    buildFrom (PanelTable::rows[(size_t) moduleId]);
}

void Module::buildFrom (const PanelRow& row)
{
    auto& images = *processor.getSharedData();

    addAndMakeVisible (panelImage);
    panelImage.setImage (images.panelBackground);
    panelImage.setBounds (getLocalBounds());
    panelImage.setInterceptsMouseClicks (false, false);

    // Clearing the lists lets a rebuild re-add the same three knob members instead of adding them
    // a second time.
    knobs.clear();
    switches.clear();
    const std::array<torsel::TorselKnob*, 3> knobControls { &firstKnob, &secondKnob, &thirdKnob };
    const auto knobStyle = ControlStyle::panelKnobStyle (*this);

    // numKnobs must not exceed 3, the number of knob members and of knobY entries.
    for (int i = 0; i < row.numKnobs; ++i)
    {
        const auto& spec = row.knobs[(size_t) i];
        auto& knob = *knobControls[(size_t) i];
        knobs.add (&knob);
        addAndMakeVisible (knob);
        // images.*spec.filmstrip reads the image member that the row points at, so each row picks
        // its own filmstrip.
        knob.init (processor.getFloatParameter (spec.parameterIndex), images.*spec.filmstrip, spec.frames,
                   knobX, knobY[(size_t) i], juce::Slider::RotaryHorizontalVerticalDrag, knobStyle);

        // Three resting places: frames 0, 1 and 2 of its filmstrip.
        if (spec.labels == KnobLabels::choices)
            knob.setRange (0.0, 1.0, 0.5);
    }

    switches.add (&onSwitch);
    addAndMakeVisible (onSwitch);
    onSwitch.initWithParameter (processor.getFloatParameter (row.onParameter), images.switchOff, images.switchOn,
                                switchX, switchY);

    // The labels are created after the controls because createLabels places them from the knobs'
    // and the switch's bounds.
    decorateControls();
    createLabels (row);
    styleLabels();
}

void Module::decorateControls()
{
    for (auto* knob : knobs)
        ControlStyle::connectKnob (*knob, *this, *this);

    for (auto* button : switches)
    {
        button->addListeners (this, this);
        button->setImageScale (2);
    }

    // Lock flags come from the processor's current lists at build time, with unlockUnnamed false.
    takeLockLists (processor.getParameterLockNames(), processor.getRandomLockNames(), false);
}

void Module::takeLockLists (const juce::StringArray& parameterLocks, const juce::StringArray& randomLocks, bool unlockUnnamed)
{
    controls.takeLockLists (parameterLocks, randomLocks, unlockUnnamed);
}

void Module::createLabels (const PanelRow& row)
{
    // The OwnedArrays delete their old labels here, so a rebuild does not stack duplicates.
    titleLabels.clear();
    nameLabels.clear();
    switchLabels.clear();
    rangeLabels.clear();

    const auto add = [] (juce::OwnedArray<TorselLabel>& list, const juce::String& text, juce::Rectangle<int> bounds)
    {
        auto* label = list.add (std::make_unique<TorselLabel> (text));
        label->setBounds (bounds);
        return label;
    };

    // The title sits 35 px above the panel's bottom edge, which is why the size must be set before
    // initGUI.
    add (titleLabels, row.title, { 0, getHeight() - 35, getWidth(), 22 });

    for (int i = 0; i < knobs.size(); ++i)
    {
        const auto& spec = row.knobs[(size_t) i];
        const auto k = knobs[i]->getBounds();
        // Each name label is 20 px wider than its knob, centred on it, with its top 20 px above
        // the knob's top.
        add (nameLabels, spec.name, { k.getX() - 10, k.getY() - 20, k.getWidth() + 20, 22 });

        if (spec.labels == KnobLabels::choices)
        {
            addChoiceLabels (k, spec.parameterIndex);
            // A choice knob gets clickable texts instead of the minimum and maximum range pair.
            continue;
        }

        const auto kind = parameterTable[(size_t) spec.parameterIndex].kind;
        // When the row gives a minimumSpelling, it replaces the formatted text at normalised 0;
        // the maximum text is always formatted at 1.
        const auto minimum = spec.minimumSpelling != nullptr ? juce::String (spec.minimumSpelling)
                                                             : ParameterText::rangeLabel (kind, 0.0f);
        add (rangeLabels, minimum, { k.getX() - 12, k.getBottom() - 9, 40, 20 });
        add (rangeLabels, ParameterText::rangeLabel (kind, 1.0f), { k.getRight() - 25, k.getBottom() - 9, 40, 20 });
    }

    const auto b = onSwitch.getBounds();
    // OFF sits 30 px left of the switch and ON 28 px right of it, on the same line.
    add (switchLabels, "OFF", { b.getX() - 30, b.getY() - 3, b.getWidth(), 20 });
    add (switchLabels, "ON", { b.getX() + 28, b.getY() - 3, b.getWidth(), 20 });
}

void Module::addChoiceLabels (juce::Rectangle<int> knobBounds, int parameterIndex)
{
    auto* parameter = processor.getFloatParameter (parameterIndex);

    for (const auto& choice : spreadChoices)
    {
        auto* label = rangeLabels.add (std::make_unique<TorselLabel> (choice.text));
        // For a knob spanning x 28 to 92, mono sits at 92 - 21 = 71 and wide at 28 - 19 = 9.
        const auto x = (choice.fromRight ? knobBounds.getRight() : knobBounds.getX()) + choice.dx;
        label->setBounds (x, knobBounds.getBottom() + choice.dy, 40, 20);
        // The lambda captures the parameter pointer and the value, so a click writes that value as
        // one complete gesture.
        label->onClick = [parameter, value = choice.value] { torsel::setAsGesture (*parameter, value); };
    }
}

void Module::styleLabels()
{
    ControlStyle::styleLabelLists (*this, titleLabels, nameLabels, switchLabels, rangeLabels);

    // In the shown code only the choice texts have an onClick; they take the mouse back after
    // styleLabel turned it off.
    for (auto* label : getLabels())
        if (label->onClick)
            label->setInterceptsMouseClicks (true, true);

    // The shade is added without being made visible; whoever holds the public disabledShade
    // decides when it shows.
    addChildComponent (disabledShade);
    disabledShade.setBounds (getLocalBounds());
    disabledShade.setInterceptsMouseClicks (false, false);
    // A rebuild adds new labels above the shade; a switched-off module must still look off.
    disabledShade.toFront (false);
}

juce::Array<TorselLabel*> Module::getLabels() const
{
    juce::Array<TorselLabel*> labels;

    for (const auto* list : { &titleLabels, &nameLabels, &switchLabels, &rangeLabels })
        labels.addArray (*list);

    return labels;
}

//==============================================================================
void Module::timerCallback()
{
    // Every 60 ms the knobs and the switch are brought in line with the parameters, so changes
    // made outside the panel appear on it.
    controls.refreshFromParameters();
}

void Module::sliderValueChanged (juce::Slider* slider)
{
    controls.setFromKnob (slider);
}

void Module::sliderDragStarted (juce::Slider* slider)
{
    // The drag's start and end bracket the value changes between them as one gesture on the bound
    // parameter.
    controls.beginGesture (slider);
}

void Module::sliderDragEnded (juce::Slider* slider)
{
    controls.endGesture (slider);
}

void Module::buttonClicked (juce::Button* button)
{
    // A bare value, without a gesture: a click on an ON switch, or the randomizer's toggle of
    // it, reaches the host as one value change, which is how hosts record these switches.
    controls.setFromButton (button, torsel::ControlBinding::ClickWrite::withoutGesture);
}

void Module::actionListenerCallback (const juce::String& message)
{
    // connectKnob registers the panel as each knob's action listener, and this passes those
    // messages on unchanged.
    sendActionMessage (message);
}

//==============================================================================
void Module::finishAnimation()
{
    // cancelAllAnimations (true) moves each component to its final bounds, so the next slide
    // starts from the target and not from midway.
    if (animator.isAnimating())
        animator.cancelAllAnimations (true);
}
