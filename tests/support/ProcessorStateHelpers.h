/*
 * Helpers for state tests that set a processor to known values and record everything a state load
 * may change. ProcessorSnapshot reads all float parameters, the module order, the preset name and
 * the lock texts and names. Two snapshots taken around a load compare equal only when all of these
 * match, with parameters compared bit for bit. runningModuleOrder reports the order the engine
 * uses, which it only takes up during processBlock.
 */
#pragma once

#include "StateChunk.h"

#include "engine/OstravelProcessor.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace testing_state
{
// Copies the float's bytes rather than converting it, so comparing bits tells 0.0f from -0.0f and
// makes a NaN equal to itself, which == on floats would not.
inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** Everything a state load may change, to compare a processor before and after. Values are
    compared by their bits. */
struct ProcessorSnapshot
{
    std::array<std::uint32_t, ParameterIndex::count> valueBits {};
    std::array<int, 6> moduleOrder {};
    std::string presetName, parameterLockText, randomLockText;
    std::string parameterLockNames, randomLockNames; // joined with ","

    explicit ProcessorSnapshot (const OstravelProcessor& p)
        : presetName (p.getCurrentPresetName().toStdString()),
          parameterLockText (p.getParameterLockText().toStdString()),
          randomLockText (p.getRandomLockText().toStdString()),
          parameterLockNames (p.getParameterLockNames().joinIntoString (",").toStdString()),
          randomLockNames (p.getRandomLockNames().joinIntoString (",").toStdString())
    {
        // Parameters are read by index from 0 to ParameterIndex::count - 1, matching the size of
        // valueBits.
        for (size_t i = 0; i < valueBits.size(); ++i)
            valueBits[i] = bitsOf (p.getFloatParameter ((int) i)->getValue());

        moduleOrder = p.getModuleOrder();
    }

    bool operator== (const ProcessorSnapshot& other) const
    {
        return valueBits == other.valueBits && moduleOrder == other.moduleOrder && presetName == other.presetName
            && parameterLockText == other.parameterLockText && randomLockText == other.randomLockText
            && parameterLockNames == other.parameterLockNames && randomLockNames == other.randomLockNames;
    }

    friend std::ostream& operator<< (std::ostream& out, const ProcessorSnapshot& s)
    {
        out << "order";
        for (auto id : s.moduleOrder)
            out << ' ' << id;
        out << ", preset \"" << s.presetName << "\", locks \"" << s.parameterLockText << "\" / \"" << s.randomLockText << "\", values";
        for (auto bits : s.valueBits)
            out << ' ' << std::hex << bits << std::dec;
        return out;
    }
};

inline std::array<int, 6> moduleOrderOf (const OstravelProcessor& p)
{
    return p.getModuleOrder();
}

/** The order the engine runs: it takes the processor's order at the start of a block. */
inline std::array<int, 6> runningModuleOrder (OstravelProcessor& p)
{
    // Two channels of zero samples let processBlock run its start-of-block step, which moves the
    // processor's order into the engine, without producing any audio.
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (noSamples, midi);

    std::array<int, 6> order {};
    const auto& running = p.getEngine().moduleOrder;
    std::copy (std::begin (running), std::end (running), order.begin());
    return order;
}

inline float valueOf (const OstravelProcessor& p, int index)
{
    return p.getFloatParameter (index)->getValue();
}

/** Gives every parameter a value from a short cycle, and a fixed module order. */
inline void setDistinctState (OstravelProcessor& p)
{
    // Index i gets (i % 5) * 0.25, so the values cycle 0, 0.25, 0.5, 0.75, 1.0 and then start
    // again; index 7, for example, gets 0.5.
    for (int i = 0; i < ParameterIndex::count; ++i)
        p.getFloatParameter (i)->setValueNotifyingHost ((float) (i % 5) * 0.25f);

    p.setModuleOrder ({ 3, 0, 5, 1, 4, 2 });
}
} // namespace testing_state
