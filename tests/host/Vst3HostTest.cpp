/*
 * Exercises the built VST3 bundle the way a host meets it: mostly through JUCE's hosting layer,
 * and for the factory checks by loading the module's shared library with dlopen and walking its
 * class factory directly. withComponentInterface reaches the raw component behind a JUCE instance,
 * so SDK interfaces such as IUnitInfo and IAudioProcessor can be queried without the wrapper.
 * switchModulesOffAtDoubleGain puts an instance into a known transfer, output equal to twice the
 * input, so processing tests can check output samples against input samples. Tests that change the
 * bus layout first call releaseResources, then setBusesLayout, then prepareToPlay again.
 */
#include "PluginHost.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <plugin/vst3/PluginCompatibility.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <limits>

using namespace plugin_host;

namespace Steinberg
{
// Defines the storage for the IPluginCompatibility interface id in this file, so the iid used in
// askForCompatibility has a definition to link against.
DEF_CLASS_IID (IPluginCompatibility)
}

namespace
{
// Parameter names in index order 0 to 24; the loops below run over exactly these 25 entries and
// print them as labels when a value differs.
const char* const expectedNames[] = {
    "Contour Low", "Contour High", "Contour Bypass", "Vibe Depth", "Vibe Rate", "Vibe Spread", "Vibe Bypass",
    "Slapback Level", "Slapback Delay", "Slapback Spread", "Slapback Bypass", "Ambience Level", "Ambience Size",
    "Ambience Damping", "Ambience Bypass", "Ensemble Amount", "Ensemble Depth", "Ensemble Spread", "Ensemble Bypass",
    "Stereo SideLevel", "Stere Mono Bass", "Stereo Bypass", "Master Mix", "Master Gain", "Master Bypass",
};

/** The 16 bytes of a class identifier written as 32 hexadecimal digits. */
std::array<unsigned char, 16> bytesOf (const char* hex)
{
    // Each of the 16 bytes is overwritten below, so the input must hold at least 32 hex
    // characters.
    std::array<unsigned char, 16> bytes {};

    // Byte i comes from characters 2i and 2i+1; for example, i = 3 reads characters 6 and 7, and
    // "A0" there gives 160.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char) juce::String (hex + 2 * i, 2).getHexValue32();

    return bytes;
}

/** The factory's classes, read straight from the module's entry point. */
struct ModuleClasses
{
    // Taken from the factory info; it stays empty if the library fails to load or its entry points
    // are missing.
    juce::String vendor;
    // Every class in the factory's own index order, filled only when the factory offers
    // IPluginFactory2.
    std::vector<Steinberg::PClassInfo2> classes;
    // Empty when no class has the compatibility category, and "no instance" when that class cannot
    // be created.
    std::string compatibilityJson;
};

/** Collects what a class writes into a stream. */
struct StringStream : Steinberg::IBStream
{
    // Holds every write in order; read, seek and tell all refuse, so the stream only grows
    // forward.
    std::string text;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    // The counts are constant and nothing is ever deleted: the stream lives on the caller's stack,
    // and the plug-in must not own it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64*) override { return Steinberg::kResultFalse; }

    // Appends all numBytes bytes and reports them all as written, so a writer never sees a short
    // write.
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* written) override
    {
        text.append (static_cast<const char*> (buffer), (size_t) numBytes);

        if (written != nullptr)
            *written = numBytes;

        return Steinberg::kResultOk;
    }
};

// Asks the factory for the compatibility interface directly, lets it write its JSON into a
// StringStream, then drops the reference; the result of getCompatibilityJSON is not checked, so a
// refusal shows up later as empty text failing the parse.
std::string askForCompatibility (Steinberg::IPluginFactory& factory, const Steinberg::TUID classId)
{
    void* object = nullptr;

    if (factory.createInstance (classId, Steinberg::IPluginCompatibility::iid, &object) != Steinberg::kResultOk)
        return "no instance";

    auto* compatibility = static_cast<Steinberg::IPluginCompatibility*> (object);
    StringStream stream;
    compatibility->getCompatibilityJSON (&stream);
    compatibility->release();
    return stream.text;
}

ModuleClasses readModuleClasses()
{
    // The path is fixed; if no library is there, dlopen returns null and an empty result comes
    // back, which the caller's size assertion reports.
    const auto library = builtVst3Bundle().getChildFile ("Contents/x86_64-linux/Ostravel.so");
    ModuleClasses result;
    // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here; RTLD_LOCAL
    // keeps the module's symbols out of the global namespace.
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return result;

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = Steinberg::IPluginFactory* (*)();
    // ModuleEntry receives the handle and must return true before the factory is touched;
    // ModuleExit is called only once that call has succeeded.
    auto moduleEntry = (EntryFunction) dlsym (handle, "ModuleEntry");
    auto getFactory = (FactoryFunction) dlsym (handle, "GetPluginFactory");

    if (moduleEntry != nullptr && getFactory != nullptr && moduleEntry (handle))
    {
        if (auto* factory = getFactory())
        {
            Steinberg::PFactoryInfo info;
            factory->getFactoryInfo (&info);
            result.vendor = info.vendor;

            void* factory2 = nullptr;

            // Categories, sub-categories and versions come only from IPluginFactory2; without it,
            // classes stays empty.
            if (factory->queryInterface (Steinberg::IPluginFactory2::iid, &factory2) == Steinberg::kResultOk)
            {
                auto* withInfo2 = static_cast<Steinberg::IPluginFactory2*> (factory2);

                for (Steinberg::int32 i = 0; i < withInfo2->countClasses(); ++i)
                {
                    Steinberg::PClassInfo2 classInfo;
                    withInfo2->getClassInfo2 (i, &classInfo);
                    result.classes.push_back (classInfo);

                    // The compatibility class is created while the factory is still held, before
                    // the factory is released further down.
                    if (juce::String (classInfo.category) == "Plugin Compatibility Class")
                        result.compatibilityJson = askForCompatibility (*factory, classInfo.cid);
                }

                // Releases happen in reverse order of acquisition: the IPluginFactory2 reference,
                // then the factory, then ModuleExit, then dlclose. The library has to stay loaded
                // until every object taken from it has been released.
                withInfo2->release();
            }

            factory->release();
        }

        if (auto moduleExit = (bool (*)()) dlsym (handle, "ModuleExit"))
            moduleExit();
    }

    // Runs on every path past a successful dlopen, including the one where an entry point is
    // missing.
    dlclose (handle);
    return result;
}

// Accepts exactly 32 upper-case hex digits, so a 31-digit id or one containing 'a' is refused.
bool isClassIdText (const juce::var& text)
{
    return text.isString() && text.toString().length() == 32 && text.toString().containsOnly ("0123456789ABCDEF");
}

/** What the SDK's reader takes: an array of objects, each with the new class id and a
    non-empty array of old ones, all as 32 upper-case hexadecimal digits. The component
    replaces a VST2 plug-in of its code, whose id in VST3 hosts is its own. */
void expectCompatibilityAnswer (const std::string& json, const juce::String& componentId)
{
    // Text that fails to parse gives a var that is not an array, so the first assertion fails and
    // prints the raw JSON.
    const auto parsed = juce::JSON::parse (juce::String (json));
    ASSERT_TRUE (parsed.isArray()) << json;
    // Exactly one entry: one new class with its list of old ids.
    ASSERT_EQ (parsed.size(), 1) << json;

    const auto& entry = parsed[0];
    EXPECT_EQ (entry["New"].toString(), componentId) << json;

    const auto& old = entry["Old"];
    ASSERT_TRUE (old.isArray()) << json;
    ASSERT_GE (old.size(), 1) << "the SDK refuses an empty list of old ids: " << json;

    for (int i = 0; i < old.size(); ++i)
        EXPECT_TRUE (isClassIdText (old[i])) << json;

    // Compares each element as a var against the string, so the component's own id must appear
    // verbatim in the old list.
    EXPECT_TRUE (old.getArray()->contains (componentId)) << json;
}

/** Calls use with an interface of the plug-in's audio component, as the host holds it. */
template <typename Interface, typename Use>
void withComponentInterface (juce::AudioPluginInstance& instance, Use&& use)
{
    // The wrapper calls visitVST3Client only for a hosted VST3 plug-in. For any other format, use
    // is never called, and the callers' collected results stay empty.
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (Use& u) : useInterface (u) {}

        void visitVST3Client (const VST3Client& client) override
        {
            void* found = nullptr;
            auto* component = client.getIComponentPtr();

            // If the component is missing or lacks the interface, use is skipped without any
            // failure being recorded; a successful query adds a reference, which the release below
            // balances.
            if (component == nullptr || component->queryInterface (Interface::iid, &found) != Steinberg::kResultOk)
                return;

            auto* asked = static_cast<Interface*> (found);
            useInterface (*asked);
            asked->release();
        }

        // Held by reference, which is enough because the caller's callable outlives the
        // synchronous getExtensions call.
        Use& useInterface;
    } visitor { use };

    instance.getExtensions (visitor);
}

const Steinberg::PClassInfo2* findClass (const ModuleClasses& module, const char* category)
{
    for (const auto& c : module.classes)
        if (juce::String (c.category) == category)
            return &c;

    return nullptr;
}
/** Every module off and the master gain at +6 dB: the output is twice the input. */
void switchModulesOffAtDoubleGain (juce::AudioPluginInstance& instance)
{
    // Sets each of the six module bypass parameters to normalised 0 and leaves Master Bypass
    // untouched.
    for (const auto* name : { "Contour Bypass", "Vibe Bypass", "Slapback Bypass", "Ambience Bypass", "Ensemble Bypass", "Stereo Bypass" })
        findParameter (instance, name)->setValueNotifyingHost (0.0f);

    // Normalised 1.0 is the top of Master Gain, which the parameter test reads back as "+6.0dB".
    findParameter (instance, "Master Gain")->setValueNotifyingHost (1.0f);
}
} // namespace

TEST (Vst3Host, FindsExactlyOnePluginWithTheProductIdentity)
{
    const auto found = describeBuiltPlugin();
    // The scan of the built bundle must yield a single description, and the bundle path is printed
    // when it does not.
    ASSERT_EQ (found.size(), 1) << builtVst3Bundle().getFullPathName();

    const auto& description = *found.getFirst();
    EXPECT_EQ (description.name, "Ostravel");
    EXPECT_EQ (description.manufacturerName, "Ombrique");
    EXPECT_EQ (description.version, "1.3.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.startsWith ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Vst3Host, FactoryClassesCarryTheVst2DerivedIdentifiers)
{
    const auto module = readModuleClasses();
    EXPECT_EQ (module.vendor, "Ombrique");
    // The bundle must expose three classes: component, controller and compatibility class, each
    // found by its category below.
    ASSERT_EQ (module.classes.size(), 3u);

    const auto* component = findClass (module, "Audio Module Class");
    const auto* controller = findClass (module, "Component Controller Class");
    const auto* compatibility = findClass (module, "Plugin Compatibility Class");
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    ASSERT_NE (compatibility, nullptr);
    EXPECT_STREQ (component->subCategories, "Fx");
    EXPECT_STREQ (controller->subCategories, "Fx");
    // Only the compatibility class carries no sub-category.
    EXPECT_STREQ (compatibility->subCategories, "");

    // "VST" / "VSE", the code 'Osvl', then "ostravel" in lower case and a zero for the 9th letter.
    const auto componentId = bytesOf ("5653544F73766C6F737472617665" "6C00");
    const auto controllerId = bytesOf ("5653454F73766C6F737472617665" "6C00");
    // Compares the raw 16 bytes, so any change in how the ids are derived fails here.
    EXPECT_EQ (0, std::memcmp (component->cid, componentId.data(), 16));
    EXPECT_EQ (0, std::memcmp (controller->cid, controllerId.data(), 16));

    for (const auto& c : module.classes)
    {
        EXPECT_STREQ (c.name, "Ostravel");
        EXPECT_STREQ (c.vendor, "Ombrique");
        EXPECT_STREQ (c.version, "1.3.0");
        EXPECT_EQ (c.cardinality, Steinberg::PClassInfo::kManyInstances);
    }

    // The same 32 digits as the component id above, here in text form.
    expectCompatibilityAnswer (module.compatibilityJson, "5653544F73766C6F7374726176656C00");
}

TEST (Vst3Host, NamesItsOneProgram)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // The program list as a host reads it from the component.
    juce::StringArray names;

    withComponentInterface<Steinberg::Vst::IUnitInfo> (*instance, [&names] (Steinberg::Vst::IUnitInfo& units) {
        Steinberg::Vst::ProgramListInfo list {};

        // Only a single program list is read; a missing IUnitInfo or any other list count leaves
        // names empty, and the comparison fails.
        if (units.getProgramListCount() == 1 && units.getProgramListInfo (0, list) == Steinberg::kResultOk)
        {
            for (Steinberg::int32 i = 0; i < list.programCount; ++i)
            {
                // Zeroed, so a name the plug-in leaves unwritten reads as an empty string.
                Steinberg::Vst::String128 name {};
                units.getProgramName (list.id, i, name);
                // String128 holds UTF-16 code units, which are reinterpreted as JUCE's UTF-16
                // type.
                names.add (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)));
            }
        }
    });

    EXPECT_EQ (names, juce::StringArray ("Default"));
}

TEST (Vst3Host, PublishesTheParametersInIndexOrder)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // At least 25 parameters are required, but only the first 25 are checked by name.
    ASSERT_GE (parameters.size(), 25);

    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (parameters[i]->getName (100), expectedNames[i]) << "index " << i;

    auto* lowShelf = parameters[0];
    // Parameter 0 starts at normalised 0.28, which is shown as "0.9dB".
    EXPECT_FLOAT_EQ (lowShelf->getValue(), 0.28f);
    EXPECT_EQ (lowShelf->getText (0.28f, 100), "0.9dB");
    EXPECT_EQ (findParameter (*instance, "Master Gain")->getText (1.0f, 100), "+6.0dB");
}

TEST (Vst3Host, ProcessesAudioThroughTheMasterSection)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    switchModulesOffAtDoubleGain (*instance);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float lastIn = 0.0f, lastOut = 0.0f;

    // The sine's phase runs on across blocks (block * 256 + i). Only the final sample of the 20th
    // block, 5119 samples in, is compared.
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (block * 256 + i)));

        lastIn = buffer.getSample (0, 255);
        instance->processBlock (buffer, midi);
        lastOut = buffer.getSample (0, 255);
    }

    // With an input amplitude of 0.25 the output peaks at 0.5, and each sample must be within 1e-5
    // of twice its input.
    EXPECT_NEAR (lastOut, 2.0f * lastIn, 1e-5f);
}

TEST (Vst3Host, MonoInputReachesEveryOutputChannel)
{
    for (const auto& output : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        auto instance = createInstance (48000.0, 64);
        ASSERT_NE (instance, nullptr);
        // The layout is changed between releaseResources and a fresh prepareToPlay at the same
        // rate and block size.
        instance->releaseResources();
        ASSERT_TRUE (instance->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { output } }));
        instance->prepareToPlay (48000.0, 64);
        switchModulesOffAtDoubleGain (*instance);

        juce::AudioBuffer<float> buffer (output.size(), 64);
        juce::MidiBuffer midi;
        float lastIn = 0.0f;

        for (int block = 0; block < 40; ++block)
        {
            // Clearing the buffer leaves every channel but 0 silent, so anything on channel 1 in
            // the stereo case came from the plug-in.
            buffer.clear();
            for (int i = 0; i < 64; ++i)
                buffer.setSample (0, i, 0.25f * std::sin (0.05f * (float) (block * 64 + i)));

            lastIn = buffer.getSample (0, 63);
            instance->processBlock (buffer, midi);
        }

        // Every output channel's last sample must equal twice the last mono input sample.
        for (int channel = 0; channel < output.size(); ++channel)
            EXPECT_NEAR (buffer.getSample (channel, 63), 2.0f * lastIn, 1e-5f) << output.getDescription() << ", channel " << channel;
    }
}

TEST (Vst3Host, StateRoundTripsIntoAFreshInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);

    findParameter (*first, "Ambience Size")->setValueNotifyingHost (0.83f);
    findParameter (*first, "Slapback Spread")->setValueNotifyingHost (0.1f);
    findParameter (*first, "Master Mix")->setValueNotifyingHost (0.37f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    // More than 160 bytes, the size the wrapper's bank alone takes up.
    EXPECT_GT (state.getSize(), 160u);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // Exact float equality across all 25 parameters, including the three changed above and the
    // defaults.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue()) << expectedNames[i];
}

TEST (Vst3Host, HostBypassIsMasterBypassAndCrossFades)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    // No parameter of the wrapper's own besides the product's 25.
    EXPECT_EQ (instance->getParameters().size(), 25);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The host's bypass is the plug-in's own Master Bypass parameter, not one added by the
    // wrapper.
    EXPECT_EQ (bypass->getName (100), "Master Bypass");

    // The processed signal is silent, so a hard switch would jump by the sine's full level.
    findParameter (*instance, "Master Gain")->setValueNotifyingHost (0.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float largestInputStep = 0.0f, largestOutputStep = 0.0f, lastIn = 0.0f, lastOut = 0.0f, loudest = 0.0f;
    int frame = 0;

    for (int block = 0; block < 16; ++block)
    {
        // Bypass turns on at block 4 (frame 1024) and off at block 10 (frame 2560).
        if (block == 4 || block == 10)
            bypass->setValueNotifyingHost (block == 4 ? 1.0f : 0.0f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) (frame + i) / 48000.0f));

        std::vector<float> input (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        instance->processBlock (buffer, midi);

        for (int i = 0; i < 256; ++i, ++frame)
        {
            // The first sample is skipped because lastIn and lastOut start at 0.
            if (frame > 0)
            {
                largestInputStep = std::max (largestInputStep, std::abs (input[(size_t) i] - lastIn));
                largestOutputStep = std::max (largestOutputStep, std::abs (buffer.getSample (0, i) - lastOut));
            }

            lastIn = input[(size_t) i];
            lastOut = buffer.getSample (0, i);
            loudest = std::max (loudest, std::abs (lastOut));
        }
    }

    EXPECT_GT (loudest, 0.45f); // the bypass did let the sine through
    // The output may move per sample at most 1% more than the input does, so a hard switch from
    // silence to the sine, a jump of up to 0.5, fails.
    EXPECT_LE (largestOutputStep, largestInputStep * 1.01f);
}

TEST (Vst3Host, SetupRefusesSampleRatesOutsideOneKilohertzToOneMegahertz)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->releaseResources(); // setup comes while the component is inactive

    std::vector<std::pair<double, Steinberg::tresult>> results;

    withComponentInterface<Steinberg::Vst::IAudioProcessor> (*instance, [&results] (Steinberg::Vst::IAudioProcessor& processor) {
        // Five rates out of range (too low, just over 1 MHz, far over, NaN) and three inside it,
        // including both ends.
        for (const auto rate : { 5.0, 999.0, 1.000001e6, 1.0e9, std::numeric_limits<double>::quiet_NaN(), 1000.0, 1.0e6, 48000.0 })
        {
            // Fields in order: process mode, sample size, maximum samples per block, sample rate.
            Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, rate };
            results.emplace_back (rate, processor.setupProcessing (setup));
        }
    });

    ASSERT_EQ (results.size(), 8u);

    for (const auto& [rate, result] : results)
    {
        // Every comparison with NaN is false, so NaN counts as out of range and must be refused.
        const auto inRange = rate >= 1000.0 && rate <= 1.0e6;
        // In the SDK kResultTrue has the same value as kResultOk; either counts as acceptance.
        EXPECT_EQ (result == Steinberg::kResultOk || result == Steinberg::kResultTrue, inRange) << rate << " Hz";
    }

    // The instance still plays at a supported rate.
    instance->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    // A silent block after the refused setups must give a finite magnitude.
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
}

TEST (Vst3Host, ProcessingAllocatesNothingAtAnyBlockSize)
{
    if (! testing_memory::AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer owns malloc in this build";

    struct Case
    {
        int inputs, outputs, blockSize;
    };

    // Stereo at two block sizes, mono into stereo, and mono into mono.
    for (const auto [inputs, outputs, blockSize] : { Case { 2, 2, 16 }, Case { 2, 2, 256 }, Case { 1, 2, 16 }, Case { 1, 1, 32 } })
    {
        auto instance = createInstance (48000.0, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->releaseResources();
        ASSERT_TRUE (instance->setBusesLayout ({ { juce::AudioChannelSet::canonicalChannelSet (inputs) },
                                                 { juce::AudioChannelSet::canonicalChannelSet (outputs) } }));
        instance->prepareToPlay (48000.0, blockSize);

        auto* gain = findParameter (*instance, "Master Gain");
        juce::AudioBuffer<float> buffer (outputs, blockSize);
        juce::MidiBuffer midi;
        buffer.clear();
        // A block is processed before counting starts, so allocations made by a first block stay
        // out of the count.
        instance->processBlock (buffer, midi);

        {
            // Making a text allocates inside the module: the counter must see that.
            const testing_memory::AllocationCounter probe;
            // Proves the counter sees allocations made inside the loaded module; without this, a
            // zero count below would prove nothing.
            EXPECT_FALSE (gain->getText (0.3f, 100).isEmpty());
            ASSERT_GT (probe.count(), 0u);
        }

        const testing_memory::AllocationCounter allocations;

        for (int block = 0; block < 32; ++block)
        {
            // A host block with a parameter change in it now and then, and one shorter block.
            if (block % 8 == 0)
                gain->setValueNotifyingHost (0.3f + 0.01f * (float) block);

            // Wraps the same channel pointers without copying them; block 5 uses half the block
            // size, for example 8 of 16 samples.
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), outputs, block == 5 ? blockSize / 2 : blockSize);
            instance->processBlock (part, midi);
        }

        // Allocations are counted from the counter's construction, so this covers all 32 blocks
        // and their parameter changes.
        EXPECT_EQ (allocations.count(), 0u) << inputs << " in, " << outputs << " out, " << blockSize << "-sample blocks";
    }
}
