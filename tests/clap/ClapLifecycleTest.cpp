/*
 * Drives one Ostravel instance through activation, reset, destruction, extension queries and timer
 * callbacks, and reads its audio ports and port configurations. Most tests build their instance
 * with createOstravel, which registers the host's record. One test instead creates the plug-in
 * from the module's factory with a zero-initialised host, so no host callbacks exist. Activation
 * limits are checked first, and then the DSP is run at both ends of the accepted sample-rate
 * range.
 */
#include "ClapTestSupport.h"
#include "plugin/clap/ClapAudioPortsConfig.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/timer-support.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace clap_test;

namespace
{
struct PortInfo
{
    uint32_t channels;
    std::string type;
    clap_id inPlacePair;
};

// Reads port 0 on the chosen side and checks that it is the main port with id 0. EXPECT lets a
// failed get still return the zero-initialised info.
PortInfo portOf (const ClapInstance& instance, bool isInput)
{
    clap_audio_port_info_t info {};
    EXPECT_TRUE (instance.audioPorts().get (instance.get(), 0, isInput, &info));
    EXPECT_EQ (info.id, 0u);
    EXPECT_EQ (info.flags, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
    return { info.channel_count, info.port_type, info.in_place_pair };
}
} // namespace

TEST (ClapLifecycle, ActivationRefusesImpossibleSettings)
{
    // The accepted range these cases fence is 1000 Hz to 1 MHz inclusive, so 999 Hz and 1.000001
    // MHz fall just outside it; frame counts must be nonzero with the minimum not above the
    // maximum.
    const std::vector<std::tuple<const char*, double, uint32_t, uint32_t>> cases {
        { "zero sample rate", 0.0, 1, 512 },
        { "negative sample rate", -44100.0, 1, 512 },
        { "sample rate not a number", std::numeric_limits<double>::quiet_NaN(), 1, 512 },
        { "infinite sample rate", std::numeric_limits<double>::infinity(), 1, 512 },
        { "absurd sample rate", 1.0e9, 1, 512 },
        { "sample rate just above 1 MHz", 1.000001e6, 1, 512 },
        { "sample rate just below 1 kHz", 999.0, 1, 512 },
        { "sample rate of 5 Hz", 5.0, 1, 512 },
        { "no frames", 48000.0, 0, 0 },
        { "minimum above maximum", 48000.0, 600, 512 },
    };

    auto ostravel = createOstravel();

    for (const auto& [name, rate, minFrames, maxFrames] : cases)
        EXPECT_FALSE (ostravel->activate (rate, minFrames, maxFrames)) << name;

    ASSERT_TRUE (ostravel->activate (48000.0, 32, 512));
    // Calls the plug-in directly rather than through ClapInstance, so that the plug-in itself has
    // to refuse a second activation.
    EXPECT_FALSE (ostravel->get()->activate (ostravel->get(), 48000.0, 32, 512)) << "already active";

    ostravel->deactivate();
    // After deactivate a different rate and a wider frame range are accepted again.
    EXPECT_TRUE (ostravel->activate (96000.0, 1, 4096));

    // Each end of the range is run for 50 blocks of 512 frames, processed in place because io is
    // both input and output.
    for (const auto rangeEnd : { 1000.0, 1.0e6 })
    {
        ostravel->deactivate();
        ASSERT_TRUE (ostravel->activate (rangeEnd, 1, 512)) << rangeEnd;

        // The DSP holds up at both ends.
        for (int block = 0; block < 50; ++block)
        {
            auto io = noise (2, 512, block);
            ASSERT_EQ (ostravel->process (io, io, 512), CLAP_PROCESS_CONTINUE);

            // Every output sample must be finite and below 10 in magnitude.
            for (const auto& channel : io.data)
                ASSERT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float s) { return std::isfinite (s) && std::abs (s) < 10.0f; }))
                    << rangeEnd << " Hz, block " << block;
        }
    }
}

TEST (ClapLifecycle, ResetAndRestartKeepProcessing)
{
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (48000.0, 1, 128));

    auto io = noise (2, 128);
    ASSERT_EQ (ostravel->process (io, io, 128), CLAP_PROCESS_CONTINUE);

    const auto* plugin = ostravel->get();
    // reset, stop_processing and start_processing on an active instance, in this order, must still
    // leave process returning CONTINUE.
    plugin->reset (plugin);
    plugin->stop_processing (plugin);
    ASSERT_TRUE (plugin->start_processing (plugin));
    EXPECT_EQ (ostravel->process (io, io, 128), CLAP_PROCESS_CONTINUE);
}

TEST (ClapLifecycle, DestroyingAnActiveInstanceIsSafe)
{
    const auto& module = ostravelModule();
    const auto* factory = module.getFactory();
    // Every callback pointer is null and get_extension is absent, so the plug-in gets no host
    // extension. The test passes if destroy returns without deactivate having been called first.
    clap_host_t host {};
    host.clap_version = CLAP_VERSION;
    host.name = "bare host";
    host.version = "0";

    // A host with no extensions at all, that forgets to deactivate.
    const auto* plugin = factory->create_plugin (factory, &host, ostravelId);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->init (plugin));
    ASSERT_TRUE (plugin->activate (plugin, 44100.0, 1, 256));
    plugin->destroy (plugin);
}

TEST (ClapLifecycle, OffersItsExtensionsAndNoEditorYet)
{
    auto ostravel = createOstravel();

    for (const char* id : { CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_PARAMS, CLAP_EXT_STATE,
                            CLAP_EXT_LATENCY, CLAP_EXT_TIMER_SUPPORT })
        EXPECT_NE (ostravel->extension<void> (id), nullptr) << id;

    // No GUI or note-ports extension is offered, and a null id yields null rather than failing.
    EXPECT_EQ (ostravel->extension<void> (CLAP_EXT_GUI), nullptr);
    EXPECT_EQ (ostravel->extension<void> ("clap.note-ports"), nullptr);
    EXPECT_EQ (ostravel->extension<void> (nullptr), nullptr);

    const auto* latency = ostravel->extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    EXPECT_EQ (latency->get (ostravel->get()), 0u);
}

TEST (ClapLifecycle, PumpsJuceMessagesFromAHostTimer)
{
    auto ostravel = createOstravel();
    // Creation leaves exactly one timer registered, id 0 because timerPeriods is indexed by id,
    // with a period of at most 33 ms.
    ASSERT_EQ (ostravel->record().timerPeriods.size(), 1u);
    EXPECT_LE (ostravel->record().timerPeriods[0], 33u);

    const auto* timers = ostravel->extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    timers->on_timer (ostravel->get(), 0);
    // 12345 was never registered; the test only requires that the callback returns.
    timers->on_timer (ostravel->get(), 12345);
}

TEST (ClapAudioPorts, StereoInAndOutByDefault)
{
    auto ostravel = createOstravel();
    const auto& ports = ostravel->audioPorts();

    EXPECT_EQ (ports.count (ostravel->get(), true), 1u);
    EXPECT_EQ (ports.count (ostravel->get(), false), 1u);

    const auto in = portOf (*ostravel, true);
    const auto out = portOf (*ostravel, false);
    EXPECT_EQ (in.channels, 2u);
    EXPECT_EQ (in.type, CLAP_PORT_STEREO);
    EXPECT_EQ (out.channels, 2u);
    EXPECT_EQ (out.type, CLAP_PORT_STEREO);
    // An in-place pair of 0 names output port 0, which lets the host process in place.
    EXPECT_EQ (in.inPlacePair, 0u);

    clap_audio_port_info_t info {};
    // Index 1 is past the single port, and a null info pointer is refused.
    EXPECT_FALSE (ports.get (ostravel->get(), 1, true, &info));
    EXPECT_FALSE (ports.get (ostravel->get(), 0, false, nullptr));
}

TEST (ClapAudioPorts, ConfigurationsSelectTheProcessorsLayouts)
{
    struct Expected
    {
        clap_id id;
        const char* name;
        uint32_t inputs, outputs;
        clap_id inPlacePair;
    };

    // Only "Mono to Stereo" has no in-place pair, because its input and output channel counts
    // differ.
    const std::vector<Expected> table { { 0, "Stereo", 2, 2, 0 }, { 1, "Mono", 1, 1, 0 }, { 2, "Mono to Stereo", 1, 2, CLAP_INVALID_ID } };

    auto ostravel = createOstravel();
    const auto* configs = ostravel->extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_EQ (configs->count (ostravel->get()), table.size());

    for (uint32_t index = 0; index < table.size(); ++index)
    {
        const auto& expected = table[index];
        clap_audio_ports_config_t config {};
        ASSERT_TRUE (configs->get (ostravel->get(), index, &config));
        EXPECT_EQ (config.id, expected.id);
        EXPECT_STREQ (config.name, expected.name);
        EXPECT_EQ (config.input_port_count, 1u);
        EXPECT_EQ (config.output_port_count, 1u);
        EXPECT_TRUE (config.has_main_input && config.has_main_output);
        EXPECT_EQ (config.main_input_channel_count, expected.inputs);
        EXPECT_EQ (config.main_output_channel_count, expected.outputs);

        // After select, the audio-ports extension must report the chosen layout's channel counts.
        ASSERT_TRUE (configs->select (ostravel->get(), expected.id)) << expected.name;
        const auto in = portOf (*ostravel, true);
        const auto out = portOf (*ostravel, false);
        EXPECT_EQ (in.channels, expected.inputs) << expected.name;
        EXPECT_EQ (out.channels, expected.outputs) << expected.name;
        EXPECT_EQ (out.type, expected.outputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO) << expected.name;
        EXPECT_EQ (in.inPlacePair, expected.inPlacePair) << expected.name;
    }

    clap_audio_ports_config_t config {};
    // An index equal to the count is out of range, and id 3 names no configuration.
    EXPECT_FALSE (configs->get (ostravel->get(), (uint32_t) table.size(), &config));
    EXPECT_FALSE (configs->select (ostravel->get(), 3));

    ASSERT_TRUE (ostravel->activate (48000.0, 1, 64));
    // The loop last selected "Mono to Stereo", whose output has two channels, and the refused
    // select leaves that layout in place.
    EXPECT_FALSE (configs->select (ostravel->get(), 0)) << "layouts stay fixed while active";
    EXPECT_EQ (portOf (*ostravel, false).channels, 2u);
}
