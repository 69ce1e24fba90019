#include "HostBlock.h"
#include "PluginHost.h"
#include "support/StateChunk.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <random>
#include <thread>

using namespace plugin_host;
using testing_state::chunkAround;

namespace
{
/** JUCE's VST3 host keeps a plug-in's state as base64 children of one element; the
    "IComponent" child holds the bytes the plug-in itself wrote. */
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

/** The state's attribute names of the plug-in's own 25 parameters (the wrapper adds a bypass
    parameter of its own after them). */
juce::StringArray attributeNamesOf (const juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    const auto& parameters = instance.getParameters();

    for (int i = 0; i < juce::jmin (25, parameters.size()); ++i)
        names.add (parameters[i]->getName (100).removeCharacters (" "));

    return names;
}

TEST (Vst3State, StateWithModuleOrderRoundTripsIntoAFreshInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    const auto names = attributeNamesOf (*first);
    ASSERT_EQ (names.size(), 25);

    // The module order has no parameter, so it reaches the first instance in its own chunk.
    std::vector<float> values;
    juce::String chunkText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Ostravel_SETTINGS");

    for (int i = 0; i < names.size(); ++i)
    {
        values.push_back (0.0371f * (float) (i + 1));
        chunkText << " " << names[i] << "=\"" << juce::String ((double) values.back(), 17) << "\"";
    }

    const int order[] = { 5, 3, 1, 0, 2, 4 };

    for (int slot = 0; slot < 6; ++slot)
        chunkText << " Module" << slot << "=\"" << order[slot] << "\"";

    chunkText << " Preset=\"/presets/Ostravel/Wide.oqp\" ParameterLock=\"Vibe Rate|Master Bypass\" RandomLock=\"Contour Low\"/>";
    const auto seeded = hostStateAround (chunkAround (chunkText.toStdString()));
    first->setStateInformation (seeded.getData(), (int) seeded.getSize());

    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ (first->getParameters()[i]->getValue(), values[(size_t) i]) << names[i];

    // A host-side change after the restore travels too.
    findParameter (*first, "Vibe Rate")->setValueNotifyingHost (0.625f);
    values[4] = 0.625f;

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (second->getParameters()[i]->getValue(), values[(size_t) i]) << names[i];

    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    const auto state = pluginStateIn (resaved);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "Ostravel_SETTINGS");

    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (state->getIntAttribute ("Module" + juce::String (slot), -1), order[slot]) << slot;

    EXPECT_EQ (state->getStringAttribute ("Preset"), "/presets/Ostravel/Wide.oqp");
    EXPECT_EQ (state->getStringAttribute ("ParameterLock"), "Vibe Rate|Master Bypass");
    EXPECT_EQ (state->getStringAttribute ("RandomLock"), "Contour Low");
    EXPECT_EQ (state->getDoubleAttribute ("VibeRate"), 0.625);
}
} // namespace

// The host's message thread loads states with shuffled module orders and turns knobs while
// its audio thread processes: every output sample stays finite.
TEST (Vst3State, LoadsAndKnobsWhileProcessingNeverMakeTheOutputNonFinite)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto savedXml = pluginStateIn (saved);
    ASSERT_NE (savedXml, nullptr);

    std::mt19937 random (11);
    std::vector<juce::MemoryBlock> states;
    std::vector<std::array<int, 6>> orders;

    for (int i = 0; i < 8; ++i)
    {
        std::array<int, 6> order { 0, 1, 2, 3, 4, 5 };
        std::shuffle (order.begin(), order.end(), random);
        orders.push_back (order);
        juce::XmlElement xml (*savedXml);

        for (int slot = 0; slot < 6; ++slot)
            xml.setAttribute ("Module" + juce::String (slot), order[(size_t) slot]);

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (xml, chunk);
        states.push_back (hostStateAround (chunk));
    }

    std::atomic<bool> finished { false };
    std::atomic<int> nonFinite { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random noise (1);

        for (int block = 0; block < 1500; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, noise.nextFloat() - 0.5f);

            instance->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFinite;
        }

        finished = true;
    });

    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto& parameters = instance->getParameters();
    int loads = 0;

    while (! finished)
    {
        const auto& state = states[(size_t) loads++ % states.size()];
        instance->setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < 10; ++i)
            parameters[(loads * 10 + i) % 22]->setValueNotifyingHost (unit (random));
    }

    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (loads, 8);

    // The loads did reach the plug-in.
    instance->setStateInformation (states[3].getData(), (int) states[3].getSize());
    juce::MemoryBlock after;
    instance->getStateInformation (after);
    const auto loaded = pluginStateIn (after);
    ASSERT_NE (loaded, nullptr);

    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (loaded->getIntAttribute ("Module" + juce::String (slot)), orders[3][(size_t) slot]) << slot;
}

// A state load holds the plug-in's callback lock while it suspends and resumes processing. A
// block that meets it, on the direct path or on JUCE's own, returns and is silent; with the
// lock free the same block plays, which shows the lock held is the one the blocks try. The test
// holds the lock of the processor the component hands out, through the JUCE both are built with.
TEST (Vst3State, ABlockThatMeetsTheLockOfAStateLoadReturnsSilent)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    auto& component = host_block::componentOf (*instance);
    auto* processor = host_block::processorBehind (component);
    ASSERT_NE (processor, nullptr);
    const auto& callbackLock = processor->getCallbackLock();

    const std::pair<const char*, std::function<void (juce::AudioBuffer<float>&)>> paths[] {
        { "the direct path", [&] (auto& io) { juce::MidiBuffer midi; instance->processBlock (io, midi); } },
        { "JUCE's path", [&] (auto& io) {
             Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> audio (&component);
             host_block::Block block (io, host_block::Layout::crossed);
             EXPECT_EQ (block.runOn (*audio), Steinberg::kResultTrue);
         } },
    };

    for (const auto& [name, process] : paths)
    {
        const auto& run = process;
        juce::AudioBuffer<float> held (2, 256), free (2, 256);

        for (auto* io : { &held, &free })
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    io->setSample (c, i, 0.25f * std::sin (0.05f * (float) i));

        callbackLock.enter();
        auto block = std::async (std::launch::async, [&] { run (held); });
        // Only a block that waits for the lock takes this long; freeing the lock ends the wait.
        const auto returned = block.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        callbackLock.exit();
        block.wait();
        run (free);

        EXPECT_TRUE (returned) << name;
        EXPECT_EQ (held.getMagnitude (0, 256), 0.0f) << name;
        EXPECT_GT (free.getMagnitude (0, 256), 0.0f) << name;
    }
}
