#pragma once

#include <array>

/** How a parameter's value reads as text and how a typed text reads back. */
enum class ValueTextKind
{
    decibels,
    moduleSwitch,
    cents,
    rate,
    percent,
    milliseconds,
    spread,
    damping,
    monoBass,
    gain,
    masterSwitch
};

struct ParameterSpec
{
    const char* name;
    float defaultValue;
    ValueTextKind kind;
};

namespace ParameterIndex
{
enum : int
{
    contourLow, contourHigh, contourBypass,
    vibeDepth, vibeRate, vibeSpread, vibeBypass,
    slapbackLevel, slapbackDelay, slapbackSpread, slapbackBypass,
    ambienceLevel, ambienceSize, ambienceDamping, ambienceBypass,
    ensembleAmount, ensembleDepth, ensembleSpread, ensembleBypass,
    stereoSideLevel, stereoMonoBass, stereoBypass,
    masterMix, masterGain, masterBypass,
    count
};
}

/** The 25 parameters in index order: the order hosts, the state and preset files use.
    "Stereo SideLevel" and "Stere Mono Bass" are spelled so on purpose: hosts show and automate
    the parameters by these names, and stored states and presets know them by them (as their
    attribute names and in the lock lists), so they stay as they are. */
inline constexpr std::array<ParameterSpec, ParameterIndex::count> parameterTable { {
    { "Contour Low", 0.28f, ValueTextKind::decibels },
    { "Contour High", 0.40f, ValueTextKind::decibels },
    { "Contour Bypass", 1.0f, ValueTextKind::moduleSwitch },
    { "Vibe Depth", 0.20f, ValueTextKind::cents },
    { "Vibe Rate", 0.09f, ValueTextKind::rate },
    { "Vibe Spread", 0.50f, ValueTextKind::percent },
    { "Vibe Bypass", 1.0f, ValueTextKind::moduleSwitch },
    { "Slapback Level", 0.30f, ValueTextKind::percent },
    { "Slapback Delay", 0.26f, ValueTextKind::milliseconds },
    { "Slapback Spread", 0.50f, ValueTextKind::spread },
    { "Slapback Bypass", 1.0f, ValueTextKind::moduleSwitch },
    { "Ambience Level", 0.50f, ValueTextKind::percent },
    { "Ambience Size", 0.50f, ValueTextKind::percent },
    { "Ambience Damping", 0.66f, ValueTextKind::damping },
    { "Ambience Bypass", 1.0f, ValueTextKind::moduleSwitch },
    { "Ensemble Amount", 0.25f, ValueTextKind::percent },
    { "Ensemble Depth", 0.30f, ValueTextKind::percent },
    { "Ensemble Spread", 0.50f, ValueTextKind::percent },
    { "Ensemble Bypass", 1.0f, ValueTextKind::moduleSwitch },
    { "Stereo SideLevel", 0.30f, ValueTextKind::decibels },
    { "Stere Mono Bass", 0.50f, ValueTextKind::monoBass },
    { "Stereo Bypass", 1.0f, ValueTextKind::moduleSwitch },
    { "Master Mix", 1.0f, ValueTextKind::percent },
    { "Master Gain", 0.71f, ValueTextKind::gain },
    { "Master Bypass", 0.0f, ValueTextKind::masterSwitch },
} };
