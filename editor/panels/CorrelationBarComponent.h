#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The stereo correlation meter of the master column: a groove with a bar that grows from the
    centre towards the measured value (red at -1, green at +1) and a marker at the value. */
class CorrelationBarComponent : public juce::Component
{
public:
    ~CorrelationBarComponent() override = default;

    void paint (juce::Graphics& g) override;

    /** The correlation shown, -1 to +1; written by the window's GUI timer. */
    float value = 0.0f;
    /** The GUI timer smooths the shown value while this is above 0. */
    float smoothingGate = 60.0f;
    /** The share of the distance to the measured value the shown value moves per tick. */
    float smoothingFactor = 1.0f;
};
