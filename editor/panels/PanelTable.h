#pragma once

#include "engine/ParameterTable.h"
#include "engine/dsp/DspEngine.h"
#include "framework/images/SharedData.h"
#include "resources/KnobFilmstrip.h"

#include <array>

/** What a panel shows under a knob: the texts of its curve's two ends, or the Slapback spread's
    three clickable choices. */
enum class KnobLabels { range, choices };

struct PanelKnob
{
    int parameterIndex;
    const char* name;
    juce::Image SharedData::* filmstrip;
    int frames;
    KnobLabels labels = KnobLabels::range;
    /** The minimum's label where the panel's own spelling differs from the curve's text. */
    const char* minimumSpelling = nullptr;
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

inline constexpr int fullRange = KnobFilmstrip::frames;
inline constexpr PanelKnob noKnob { -1, "", nullptr, 0 };

/** The six panels by module id: Contour, Vibe, Slapback, Ambience, Ensemble, Stereo. Contour
    puts its High knob above its Low knob; the others follow parameter order. */
inline const std::array<PanelRow, DspEngine::numModules> rows { {
    { "CONTOUR", 2, { { { contourHigh, "HIGH", &SharedData::knobBlue, fullRange },
                        { contourLow, "LOW", &SharedData::knobBlue, fullRange },
                        noKnob } }, contourBypass },
    { "VIBE", 3, { { { vibeDepth, "DEPTH", &SharedData::knobGreen, fullRange },
                     { vibeRate, "RATE", &SharedData::knobGreen, fullRange },
                     { vibeSpread, "SPREAD", &SharedData::knobGreen, fullRange } } }, vibeBypass },
    { "SLAPBACK", 3, { { { slapbackLevel, "LEVEL", &SharedData::knobOrange, fullRange },
                         { slapbackDelay, "DELAY", &SharedData::knobOrange, fullRange },
                         { slapbackSpread, "SPREAD", &SharedData::knob3, KnobFilmstrip::selectorFrames, KnobLabels::choices } } },
      slapbackBypass },
    { "AMBIENCE", 3, { { { ambienceLevel, "LEVEL", &SharedData::knobPurple, fullRange },
                         { ambienceSize, "SIZE", &SharedData::knobPurple, fullRange },
                         { ambienceDamping, "DAMPING", &SharedData::knobPurple, fullRange } } },
      ambienceBypass },
    { "ENSEMBLE", 3, { { { ensembleAmount, "AMOUNT", &SharedData::knobYellow, fullRange },
                         { ensembleDepth, "DEPTH", &SharedData::knobYellow, fullRange },
                         { ensembleSpread, "SPREAD", &SharedData::knobYellow, fullRange } } },
      ensembleBypass },
    { "STEREO", 2, { { { stereoSideLevel, "SIDE LEVEL", &SharedData::knobRed, fullRange, KnobLabels::range, "0db" },
                       { stereoMonoBass, "MONO BASS", &SharedData::knobRed, fullRange },
                       noKnob } }, stereoBypass },
} };
} // namespace PanelTable
