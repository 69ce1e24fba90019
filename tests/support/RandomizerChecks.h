#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

/** What one click on the editor's randomizer must do, judged from the host's side of a plug-in. */
namespace testing_randomizer
{
/** One parameter as the host saw it around a click. */
struct Observed
{
    juce::String name;
    float before = 0.0f;
    float after = 0.0f;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

/** The module ON switches and the master bypass are the parameters named "... Bypass"; the rest
    are knobs. */
inline bool isSwitch (const juce::String& name)
{
    return name.endsWith (" Bypass");
}

/** Most knobs move, each to a whole hundredth (Slapback Spread to one of its three places) inside
    a gesture of its own; the module switches rest on off or on; the master bypass stays; the
    module order is a permutation. */
inline void expectOneRandomizerClick (const std::vector<Observed>& parameters, std::array<int, 6> order)
{
    int knobs = 0;
    int movedKnobs = 0;

    for (const auto& p : parameters)
    {
        SCOPED_TRACE (p.name.toStdString());

        if (p.name == "Master Bypass")
        {
            EXPECT_EQ (p.after, p.before);
        }
        else if (isSwitch (p.name))
        {
            EXPECT_TRUE (p.after == 0.0f || p.after == 1.0f) << p.after;
        }
        else
        {
            ++knobs;

            if (p.after == p.before)
                continue;

            ++movedKnobs;
            EXPECT_EQ (p.gestureBegins, 1) << "the host records one gesture per knob";
            EXPECT_EQ (p.gestureEnds, 1);

            if (p.name == "Slapback Spread")
            {
                EXPECT_TRUE (p.after == 0.0f || p.after == 0.5f || p.after == 1.0f) << p.after;
            }
            else
            {
                const auto hundredths = std::round (100.0 * p.after);
                EXPECT_NEAR (100.0 * p.after, hundredths, 1.0e-3);
                EXPECT_TRUE (hundredths >= 0.0 && hundredths <= 99.0) << p.after;
            }
        }
    }

    EXPECT_EQ (knobs, 18);
    EXPECT_GE (movedKnobs, 12) << "of 18 knobs";

    std::sort (order.begin(), order.end());
    EXPECT_EQ (order, (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
}

/** The module order in a state element ("Module0" to "Module5"). */
inline std::array<int, 6> moduleOrderIn (const juce::XmlElement& state)
{
    std::array<int, 6> order {};

    for (int slot = 0; slot < 6; ++slot)
        order[(size_t) slot] = state.getIntAttribute ("Module" + juce::String (slot), -1);

    return order;
}
} // namespace testing_randomizer
