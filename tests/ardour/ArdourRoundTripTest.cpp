// Ostravel.vst3 in Debian's Ardour 7, headless: a session with the plug-in on a stereo track fed
// with noise, its state (several parameters, the module order, the preset name) written into
// the session, recorded while rolling, saved, closed and opened again.

#include "support/ProcessorStateHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
// Fixed install paths of Debian's Ardour 7; the test skips when the Lua runner or the VST3 scanner
// is missing, and the library folder goes into LD_LIBRARY_PATH so the runner finds Ardour's shared
// libraries.
const juce::File ardourLua ("/usr/bin/ardour7-lua");
const juce::File ardourLibraries ("/usr/lib/ardour7");
const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
// Two minutes for each child process; run kills one that takes longer and records a failure.
constexpr int ardourTimeoutMs = 120000;

/** A temporary home for Ardour (its caches, configuration and presets) and the session. */
struct ArdourHome
{
    // A folder that does not yet exist under the temp directory, so no two runs share a home; the
    // destructor removes it whole, also after a failed assertion.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ostravel-ardour", "");
    juce::File home = root.getChildFile ("home");
    juce::File session = root.getChildFile ("session");

    ArdourHome() { home.createDirectory(); }
    ~ArdourHome() { root.deleteRecursively(); }

    // The bundle goes under ~/.vst3 of the fake home, and presetFolder is where the test later
    // looks for the preset the roll step saves.
    juce::File bundle() const { return home.getChildFile (".vst3/Ostravel.vst3"); }
    juce::File presetFolder() const { return home.getChildFile (".vst3/presets/Ombrique/Ostravel"); }
    juce::File sessionFile() const { return session.getChildFile ("roundtrip.ardour"); }

    /** Runs a command with Ardour's environment; returns its output, or fails the test. */
    juce::String run (juce::StringArray command) const
    {
        // HOME and the three XDG variables all point inside the temporary home, so Ardour's
        // configuration, cache and data land there.
        const auto at = [this] (const char* sub) { return home.getChildFile (sub).getFullPathName(); };
        juce::StringArray line { "env",
                                 "HOME=" + home.getFullPathName(),
                                 "XDG_CONFIG_HOME=" + at (".config"),
                                 "XDG_CACHE_HOME=" + at (".cache"),
                                 "XDG_DATA_HOME=" + at (".local/share"),
                                 "LD_LIBRARY_PATH=" + ardourLibraries.getFullPathName() };
        line.addArray (command);

        juce::ChildProcess process;

        if (! process.start (line))
        {
            ADD_FAILURE() << "could not start " << command[0];
            return {};
        }

        // Reads until the child closes its output, then waits; on a timeout the process is killed,
        // yet the output read so far is returned, so the caller's contains() check shows it.
        const auto output = process.readAllProcessOutput();

        if (! process.waitForProcessToFinish (ardourTimeoutMs))
        {
            process.kill();
            ADD_FAILURE() << command[0] << " did not finish";
        }

        return output;
    }

    juce::String runScript (const juce::StringArray& arguments) const
    {
        // ARDOUR_SCRIPT comes from the build; the first argument after it names the step, create
        // or roll here.
        juce::StringArray command { ardourLua.getFullPathName(), ARDOUR_SCRIPT };
        command.addArray (arguments);
        return run (command);
    }
};

/** The state Ardour is to restore: several parameters away from their defaults, a module
    order of its own and a preset name. */
struct WantedState
{
    std::map<int, float> values { { ParameterIndex::vibeDepth, 0.75f },
                                  { ParameterIndex::slapbackLevel, 0.6f },
                                  { ParameterIndex::ambienceLevel, 0.8f },
                                  { ParameterIndex::ambienceSize, 0.9f },
                                  { ParameterIndex::masterMix, 1.0f },
                                  { ParameterIndex::masterGain, 0.55f } };
    std::array<int, 6> order { 3, 0, 5, 1, 4, 2 };
    juce::String presetName { "Ardour Round Trip" };

    /** All 25 values and the processor's own state bytes. */
    std::pair<std::vector<float>, juce::MemoryBlock> make() const
    {
        // A throwaway processor gives both the full list of values and the exact state bytes the
        // plug-in writes for these settings.
        OstravelProcessor processor;

        for (const auto& [index, value] : values)
            processor.parameters[(size_t) index]->setValueNotifyingHost (value);

        processor.setModuleOrder (order);
        processor.setCurrentPresetName (presetName);

        std::vector<float> all;

        // Every parameter in order, defaults included, so index i of the result is parameter i;
        // the test compares all of them, not just the six set.
        for (auto* parameter : processor.parameters)
            all.push_back (parameter->getValue());

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return { all, state };
    }
};

/** A .vstpreset file around a component state, as Ardour keeps one in its sessions. */
juce::MemoryBlock presetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    // Four bytes of magic, a 4-byte version, a 32-byte class id and the 8-byte offset of the chunk
    // list: 48 bytes, so the component data starts at 48.
    constexpr juce::int64 headerSize = 48;
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    // The list follows the data: for a 1000-byte state it starts at 1048, and the whole file is
    // 1048 + 4 + 4 + 4 + 8 + 8 = 1076 bytes.
    out.writeInt64 (headerSize + (juce::int64) componentState.getSize());
    out.write (componentState.getData(), componentState.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) componentState.getSize());
    return out.getMemoryBlock();
}

/** The processor's own state inside a .vstpreset's component chunk (after the headers JUCE's
    VST3 wrapper puts in front of it). */
juce::MemoryBlock processorStateIn (const juce::MemoryBlock& preset)
{
    const auto* bytes = static_cast<const char*> (preset.getData());
    const auto size = (int64_t) preset.getSize();

    // Anything shorter than the header or not starting with the magic gives an empty block, which
    // the test rejects with ASSERT_GT.
    if (size < 48 || std::memcmp (bytes, "VST3", 4) != 0)
        return {};

    juce::MemoryInputStream in (preset, false);
    // Byte 40 holds the 64-bit list offset, as presetFile writes it.
    in.setPosition (40);
    const auto list = in.readInt64();
    in.setPosition (list);

    char id[4] {};
    if (in.read (id, 4) != 4 || std::memcmp (id, "List", 4) != 0)
        return {};

    // Entries that are not "Comp", or whose offset and length reach past the file, are skipped;
    // the first valid "Comp" entry decides the result and later ones are never read.
    for (auto entries = in.readInt(); entries > 0; --entries)
    {
        in.read (id, 4);
        const auto offset = in.readInt64();
        const auto length = in.readInt64();

        if (std::memcmp (id, "Comp", 4) != 0 || offset < 0 || length < 0 || offset + length > size)
            continue;

        const auto* begin = bytes + offset;
        const auto* end = begin + length;
        const char magic[] = "VC2!";
        // Whatever precedes the processor's own data in the chunk is dropped by starting at the
        // first occurrence of the four magic bytes; a chunk without them gives an empty block.
        const auto* start = std::search (begin, end, magic, magic + 4);
        return start == end ? juce::MemoryBlock() : juce::MemoryBlock (start, (size_t) (end - start));
    }

    return {};
}

/** Writes the state into the session: the plug-in's chunk, and its parameter values where
    Ardour keeps its own copy of them. */
void writeStateIntoSession (const juce::File& sessionFile, const std::vector<float>& values, const juce::MemoryBlock& state)
{
    auto session = juce::XmlDocument::parse (sessionFile);
    ASSERT_NE (session, nullptr);

    juce::XmlElement* plugin = nullptr;

    // Every Processor of every route is checked and the last vst3 one named Ostravel is kept; a
    // session without one fails below.
    for (auto* route : session->getChildByName ("Routes")->getChildIterator())
        for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
            if (processor->getStringAttribute ("type") == "vst3" && processor->getStringAttribute ("name") == "Ostravel")
                plugin = processor;

    ASSERT_NE (plugin, nullptr) << "no Ostravel in the session";
    auto* vst3 = plugin->getChildByName ("vst3");
    ASSERT_NE (vst3, nullptr);
    auto* chunk = vst3->getChildByName ("chunk");
    ASSERT_NE (chunk, nullptr);

    // The chunk's old text is replaced by the base64 of a whole .vstpreset around the state, with
    // the processor's unique-id attribute as the class id.
    chunk->deleteAllTextElements();
    const auto file = presetFile (plugin->getStringAttribute ("unique-id"), state);
    chunk->addTextElement (juce::Base64::toBase64 (file.getData(), file.getSize()));

    // Port elements take the values in document order, one per parameter; any after the last value
    // are left alone.
    int port = 0;
    for (auto* element : vst3->getChildWithTagNameIterator ("Port"))
        if (port < (int) values.size())
            element->setAttribute ("value", values[(size_t) port++]);

    // A Controllable names its own parameter index, so it is matched by that attribute; one
    // without it (-1) or out of range is left untouched.
    for (auto* controllable : plugin->getChildWithTagNameIterator ("Controllable"))
        if (const auto index = controllable->getIntAttribute ("parameter", -1); index >= 0 && index < (int) values.size())
            controllable->setAttribute ("value", values[(size_t) index]);

    ASSERT_TRUE (session->writeTo (sessionFile));
}

std::map<int, double> printedValues (const juce::String& output)
{
    std::map<int, double> values;

    // Turns a line such as "value 3 0.75" into {3: 0.75}; tokens split on whitespace, and a later
    // line for the same index overwrites an earlier one.
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("value"))
        {
            const auto fields = juce::StringArray::fromTokens (line, true);
            values[fields[1].getIntValue()] = fields[2].getDoubleValue();
        }

    return values;
}

/** The samples of a mono WAV file of 32-bit floats, as Ardour records; empty for anything else. */
std::vector<float> readFloatWav (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    juce::MemoryInputStream in (bytes, false);

    char id[4] {};
    if (in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
        return {};

    // Skips the RIFF size and the form type without checking either.
    in.readInt();
    in.read (id, 4);
    bool isFloatMono = false;

    while (in.read (id, 4) == 4)
    {
        // Chunk sizes are unsigned 32-bit and chunks are padded to even length, so after a 13-byte
        // chunk the next id starts 14 bytes on.
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const auto next = in.getPosition() + size + (size & 1);

        if (std::memcmp (id, "fmt ", 4) == 0)
        {
            // Format tag 3 is IEEE float and 0xfffe the extensible form; the 10 skipped bytes are
            // sample rate, byte rate and block align, leaving bits per sample.
            const auto format = (juce::uint16) in.readShort();
            const auto channels = in.readShort();
            in.skipNextBytes (10);
            const auto bits = in.readShort();
            isFloatMono = (format == 3 || format == 0xfffe) && channels == 1 && bits == 32;
        }
        else if (std::memcmp (id, "data", 4) == 0 && isFloatMono)
        {
            // A data chunk counts only after a fmt chunk said 32-bit float mono; 400 bytes give
            // 100 samples.
            std::vector<float> samples ((size_t) (size / 4));

            for (auto& sample : samples)
                sample = in.readFloat();

            return samples;
        }

        in.setPosition (next);
    }

    return {};
}

/** Both channels of the take a track recorded (Ardour writes one file per channel). */
juce::AudioBuffer<float> recordedTake (const juce::File& sessionFolder, const juce::String& track)
{
    std::vector<std::vector<float>> channels;

    for (const auto* side : { "%L", "%R" })
    {
        // Each side is searched recursively under interchange by its %L or %R suffix; a side with
        // no file or several is dropped, so the channel count shows what was found.
        const auto files = sessionFolder.getChildFile ("interchange").findChildFiles (juce::File::findFiles, true, "*_" + track + "-*" + side + ".wav");

        if (files.size() == 1)
            channels.push_back (readFloatWav (files.getFirst()));
    }

    // Both channels are cut to the shorter one; with no files the buffer has no channels and no
    // samples.
    size_t length = channels.empty() ? 0 : channels.front().size();

    for (const auto& channel : channels)
        length = std::min (length, channel.size());

    juce::AudioBuffer<float> take ((int) channels.size(), (int) length);

    for (size_t channel = 0; channel < channels.size(); ++channel)
        take.copyFrom ((int) channel, 0, channels[channel].data(), (int) length);

    return take;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    // Only channels and samples both buffers have are compared; if either is empty the result is
    // 0.
    for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}
} // namespace

TEST (Ardour, RestoresTheStateAndProcessesNoiseAfterSaveCloseAndReopen)
{
    // Skipped rather than failed on machines without Ardour.
    if (! ardourLua.existsAsFile() || ! vst3Scanner.existsAsFile())
        GTEST_SKIP() << "Ardour 7 is not installed (Debian package ardour, with --no-install-recommends)";

    const ArdourHome ardour;
    ASSERT_TRUE (juce::File (OSTRAVEL_VST3_PATH).copyDirectoryTo (ardour.bundle()));

    // Ardour trusts its scan cache only when it is newer than the module, to the second.
    for (const auto& file : ardour.bundle().findChildFiles (juce::File::findFilesAndDirectories, true))
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));

    // Scans the copied bundle; the scanner's output is shown if it does not report the plug-in.
    const auto scan = ardour.run ({ vst3Scanner.getFullPathName(), "-f", ardour.bundle().getFullPathName() });
    ASSERT_TRUE (scan.contains ("Found Plugin: Ostravel")) << scan;

    // The create step makes the session file that writeStateIntoSession then edits; its output
    // must end up containing "done".
    const auto created = ardour.runScript ({ "create", ardour.session.getFullPathName(), "roundtrip" });
    ASSERT_TRUE (created.contains ("done")) << created;

    const WantedState wanted;
    const auto [values, state] = wanted.make();
    writeStateIntoSession (ardour.sessionFile(), values, state);

    // The roll step opens the edited session; the values it prints and the preset named "After
    // Reopen" checked below come from this run.
    const auto rolled = ardour.runScript ({ "roll", ardour.session.getFullPathName(), "roundtrip", "After Reopen", "2.5" });
    ASSERT_TRUE (rolled.contains ("done")) << rolled;

    // The values Ardour shows after reopening.
    const auto shown = printedValues (rolled);

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        // ASSERT so that a missing index stops the test before shown.at would throw.
        ASSERT_EQ (shown.count (index), 1u) << rolled;
        EXPECT_NEAR (shown.at (index), values[(size_t) index], 1.0e-6) << "parameter " << index;
    }

    // The state the plug-in gives Ardour after reopening: values, order and preset name.
    juce::MemoryBlock preset;
    ASSERT_TRUE (ardour.presetFolder().getChildFile ("After Reopen.vstpreset").loadFileAsData (preset));
    // Reads the plug-in's own state as Ardour saved it, not Ardour's copy of the values, so module
    // order and preset name are checked as well.
    const auto reopened = processorStateIn (preset);
    ASSERT_GT (reopened.getSize(), 0u);

    OstravelProcessor restored;
    restored.setStateInformation (reopened.getData(), (int) reopened.getSize());
    EXPECT_EQ (testing_state::moduleOrderOf (restored), wanted.order);
    EXPECT_EQ (restored.getCurrentPresetName(), wanted.presetName);

    for (int index = 0; index < ParameterIndex::count; ++index)
        EXPECT_EQ (testing_state::valueOf (restored, index), values[(size_t) index]) << "parameter " << index;

    // What the plug-in made of the noise while rolling.
    const auto input = recordedTake (ardour.session, "Noise");
    const auto output = recordedTake (ardour.session, "Processed");
    ASSERT_EQ (input.getNumChannels(), 2);
    ASSERT_EQ (output.getNumChannels(), 2);
    // At 48 kHz, 48000 samples is one second.
    ASSERT_GT (output.getNumSamples(), 48000) << "less than a second recorded";
    EXPECT_GT (input.getRMSLevel (0, 0, input.getNumSamples()), 0.01f) << "no noise came in";
    EXPECT_TRUE (allFinite (output));

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT (output.getRMSLevel (channel, 0, output.getNumSamples()), 0.01f) << "silent channel " << channel;

    // A pass-through would leave the difference near 0, so this proves the plug-in changed the
    // sound.
    EXPECT_GT (largestDifference (input, output), 0.05f) << "the output is the input unchanged";
}
