#pragma once

#include "engine/ParameterTable.h"
#include "framework/images/SharedData.h"

#include <array>

/** What a panel shows under a knob: its minimum and maximum, or the Slapback spread's three
    clickable choices. */
enum class KnobLabels { range, choices };

struct PanelKnob
{
    int parameterIndex;
    const char* name;
    const char* minimum;
    const char* maximum;
    juce::Image SharedData::* filmstrip;
    int frames;
    KnobLabels labels = KnobLabels::range;
};

/** One module panel: its title, its knobs from top to bottom and its ON parameter. */
struct PanelRow
{
    const char* title;
    int numKnobs;
    std::array<PanelKnob, 3> knobs;
    int onParameter;
};

namespace PanelTable
{
using namespace ParameterIndex;

inline constexpr int fullRange = 129;
inline constexpr PanelKnob noKnob { -1, "", "", "", nullptr, 0 };

/** The six panels by module id: Contour, Vibe, Slapback, Ambience, Ensemble, Stereo. Contour
    puts its High knob above its Low knob; the others follow parameter order. */
inline const std::array<PanelRow, 6> rows { {
    { "CONTOUR", 2, { { { contourHigh, "HIGH", "0dB", "12dB", &SharedData::knobBlue, fullRange },
                        { contourLow, "LOW", "0dB", "12dB", &SharedData::knobBlue, fullRange },
                        noKnob } }, contourBypass },
    { "VIBE", 3, { { { vibeDepth, "DEPTH", "\xc2\xb1" "0", "\xc2\xb1" "50", &SharedData::knobGreen, fullRange },
                     { vibeRate, "RATE", "0.05Hz", "10Hz", &SharedData::knobGreen, fullRange },
                     { vibeSpread, "SPREAD", "0%", "100%", &SharedData::knobGreen, fullRange } } }, vibeBypass },
    { "SLAPBACK", 3, { { { slapbackLevel, "LEVEL", "0%", "100%", &SharedData::knobOrange, fullRange },
                         { slapbackDelay, "DELAY", "30ms", "300ms", &SharedData::knobOrange, fullRange },
                         { slapbackSpread, "SPREAD", "", "", &SharedData::knob3, 3, KnobLabels::choices } } },
      slapbackBypass },
    { "AMBIENCE", 3, { { { ambienceLevel, "LEVEL", "0%", "100%", &SharedData::knobPurple, fullRange },
                         { ambienceSize, "SIZE", "0%", "100%", &SharedData::knobPurple, fullRange },
                         { ambienceDamping, "DAMPING", "500Hz", "20kHz", &SharedData::knobPurple, fullRange } } },
      ambienceBypass },
    { "ENSEMBLE", 3, { { { ensembleAmount, "AMOUNT", "0%", "100%", &SharedData::knobYellow, fullRange },
                         { ensembleDepth, "DEPTH", "0%", "100%", &SharedData::knobYellow, fullRange },
                         { ensembleSpread, "SPREAD", "0%", "100%", &SharedData::knobYellow, fullRange } } },
      ensembleBypass },
    { "STEREO", 2, { { { stereoSideLevel, "SIDE LEVEL", "0db", "12dB", &SharedData::knobRed, fullRange },
                       { stereoMonoBass, "MONO BASS", "20Hz", "500Hz", &SharedData::knobRed, fullRange },
                       noKnob } }, stereoBypass },
} };
} // namespace PanelTable
