/*
 * Hosts a CLAP plug-in built elsewhere through the harness's ClapModule and ClapInstance, and
 * skips when none of the listed candidates is installed. It loads the first candidate found,
 * checks that the factory and first descriptor carry a non-empty id and name, and reads the first
 * parameter and its text. It then activates, processes one block carrying a change of that
 * parameter to its midpoint, and reads the value back. When the plug-in offers state, it saves and
 * reloads it, and Ostravel must refuse that state.
 */
#include "ClapHost.h"

#include <clap/ext/audio-ports.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace clap_test;

namespace
{
/** The CLAP plug-ins that Debian's zam-plugins installs, with one main input and output port
    each (some others have a side-chain input, which this small harness does not feed). */
std::vector<std::string> thirdPartyPlugins()
{
    std::vector<std::string> found;
    const std::filesystem::path folder (THIRD_PARTY_CLAP_FOLDER);

    // Paths are kept in this order, and the test hosts only the first one that exists.
    for (const char* name : { "ZamEQ2.clap", "ZamTube.clap", "ZamDelay.clap" })
        if (std::filesystem::exists (folder / name))
            found.push_back ((folder / name).string());

    return found;
}

Channels buffersFor (const ClapInstance& instance, bool isInput, uint32_t frames)
{
    const auto& ports = instance.audioPorts();
    // Any port count other than one only fails the expectation; the code still reads port 0.
    EXPECT_EQ (ports.count (instance.get(), isInput), 1u);

    clap_audio_port_info_t info {};
    EXPECT_TRUE (ports.get (instance.get(), 0, isInput, &info));
    // Only the third argument differs between the two sides: 0.1 for the input and 0.0 for the
    // output.
    return Channels (info.channel_count, frames, isInput ? 0.1f : 0.0f);
}
} // namespace

TEST (ThirdPartyClap, TheHarnessHostsAPluginItDidNotBuild)
{
    const auto candidates = thirdPartyPlugins();

    if (candidates.empty())
        GTEST_SKIP() << "no third-party CLAP plug-in in " << THIRD_PARTY_CLAP_FOLDER << " (zam-plugins)";

    ClapModule module (candidates.front());
    ASSERT_TRUE (module.isOpen()) << module.getError();

    const auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_GE (factory->get_plugin_count (factory), 1u);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STRNE (descriptor->id, "");
    EXPECT_STRNE (descriptor->name, "");

    ClapInstance instance (module, descriptor->id);
    ASSERT_TRUE (instance.isValid());

    const auto& params = instance.params();
    const auto parameterCount = params.count (instance.get());
    ASSERT_GT (parameterCount, 0u);

    clap_param_info_t info {};
    ASSERT_TRUE (params.get_info (instance.get(), 0, &info));
    char text[CLAP_NAME_SIZE] {};
    EXPECT_TRUE (params.value_to_text (instance.get(), info.id, info.default_value, text, sizeof (text)));

    ASSERT_TRUE (instance.activate (48000.0, 1, 256));
    auto input = buffersFor (instance, true, 256);
    auto output = buffersFor (instance, false, 256);
    // For a range of 0 to 10 the midpoint is 5, and the next check allows 1e-4 of the range,
    // 0.001.
    const auto midpoint = (info.min_value + info.max_value) / 2;
    EXPECT_NE (instance.process (input, output, 256, { { CLAP_EVENT_PARAM_VALUE, info.id, midpoint, 64 } }), CLAP_PROCESS_ERROR);
    EXPECT_NEAR (instance.parameterValue (info.id), midpoint, 1.0e-4 * (info.max_value - info.min_value));

    // State is optional in CLAP, so the round trip only runs when the plug-in exposes it.
    if (instance.state() != nullptr)
    {
        std::vector<uint8_t> state;
        ASSERT_TRUE (instance.saveState (state));
        EXPECT_TRUE (instance.loadState (state));

        // Ours refuses that state, as it does any other plug-in's.
        EXPECT_FALSE (ClapInstance (ostravelModule(), "com.Ombrique.Ostravel").loadState (state));
    }
}
