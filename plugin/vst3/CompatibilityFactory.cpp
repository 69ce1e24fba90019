// The module's VST3 factory: JUCE's factory (audio component and edit controller), plus the
// "Plugin Compatibility Class" that JUCE's own wrapper of this version does not offer.
// JUCE's entry point is compiled under the name juceGetPluginFactory; this file exports the
// real GetPluginFactory.

#include "PluginCompatibility.h"
#include "RateCheckingComponent.h"
#include "RefCounted.h"
#include "framework/ui/WindowManagerAtoms.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Steinberg
{
// Defines the storage of the interface id that queryInterface calls compare against.
DEF_CLASS_IID (IPluginCompatibility)
}

// JUCE's factory entry point under its compiled-in name, so that GetPluginFactory below can wrap
// it.
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
using namespace Steinberg;

constexpr auto compatibilityCategory = "Plugin Compatibility Class";

// Formed from two fixed words and the plug-in's manufacturer and plug-in codes; createInstance
// tells this class apart from JUCE's by comparing against it.
const FUID compatibilityClassId (0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

// Compares all 16 bytes of two class ids, the size of a TUID.
bool sameId (const char* a, const char* b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

// Renders the 16 id bytes as 32 uppercase hex digits in byte order: bytes 0x0A, 0xFF start the
// text as "0AFF".
std::string hexOf (const TUID id)
{
    std::string text;
    char pair[3];

    for (int i = 0; i < 16; ++i)
    {
        std::snprintf (pair, sizeof pair, "%02X", (unsigned char) id[i]);
        text += pair;
    }

    return text;
}

/** Tells hosts which older class the audio component replaces: a VST2 plug-in of the same
    code and name, whose class identifier in VST3 hosts is the component's own. */
class Compatibility final : public RefCounted<IPluginCompatibility>
{
public:
    explicit Compatibility (std::string componentId) : componentHex (std::move (componentId)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override { return answer (iid, obj, IPluginCompatibility::iid); }

    tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;

        // The component lists its own id as both New and Old, so a host maps the older class with
        // that identifier onto the component.
        const auto json = "[{\"New\":\"" + componentHex + "\",\"Old\":[\"" + componentHex + "\"]}]";
        int32 written = 0;
        return stream->write ((void*) json.data(), (int32) json.size(), &written);
    }

private:
    const std::string componentHex;
};

class CompatibilityFactory;
// The one factory GetPluginFactory hands out; its destructor clears this so a later call builds a
// fresh one.
CompatibilityFactory* liveFactory = nullptr;

class CompatibilityFactory final : public RefCounted<IPluginFactory3>
{
public:
    explicit CompatibilityFactory (IPluginFactory* juceFactory) : inner (juceFactory)
    {
        void* asFactory3 = nullptr;

        // inner3 keeps the reference queryInterface gave and is released in the destructor; when
        // JUCE's factory lacks IPluginFactory3 it stays null and the version 2 and 3 methods
        // answer kInvalidArgument or kNotImplemented.
        if (inner->queryInterface (IPluginFactory3::iid, &asFactory3) == kResultOk)
            inner3 = static_cast<IPluginFactory3*> (asFactory3);
    }

    ~CompatibilityFactory() override
    {
        if (liveFactory == this)
            liveFactory = nullptr;

        if (inner3 != nullptr)
            inner3->release();

        // The reference taken from juceGetPluginFactory is released last, after the
        // IPluginFactory3 one.
        inner->release();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // Each factory interface level is answered as itself by this one object; any other id goes
        // to answer with FUnknown's id.
        for (const auto* known : { &IPluginFactory3::iid, &IPluginFactory2::iid, &IPluginFactory::iid })
            if (FUnknownPrivate::iidEqual (iid, *known))
                return answer (iid, obj, *known);

        return answer (iid, obj, FUnknown::iid);
    }

    // The vendor information is JUCE's, passed through unchanged.
    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }

    // One class more than JUCE's: the compatibility class always sits last, at index innerCount().
    int32 PLUGIN_API countClasses() override { return innerCount() + 1; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (info == nullptr || ! isValidIndex (index))
            return kInvalidArgument;

        // With JUCE's two classes, component and controller, indexes 0 and 1 go to JUCE and index
        // 2 is the compatibility class.
        if (index < innerCount())
            return inner->getClassInfo (index, info);

        *info = PClassInfo (compatibilityTuid(), PClassInfo::kManyInstances, compatibilityCategory, JucePlugin_Name);
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (info == nullptr || ! isValidIndex (index) || inner3 == nullptr)
            return kInvalidArgument;

        if (index < innerCount())
            return inner3->getClassInfo2 (index, info);

        *info = compatibilityInfo();
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        if (info == nullptr || ! isValidIndex (index) || inner3 == nullptr)
            return kInvalidArgument;

        if (index < innerCount())
            return inner3->getClassInfoUnicode (index, info);

        // The Unicode variant reuses the same ASCII description, widened by fromAscii.
        info->fromAscii (compatibilityInfo());
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
    {
        if (cid == nullptr || iid == nullptr || obj == nullptr)
            return kInvalidArgument;

        // Any class id other than the compatibility one is created by JUCE through the
        // rate-checking wrapper.
        if (! sameId (cid, compatibilityTuid()))
        {
            // JUCE's first instance starts its plug-in message thread and, with it, its window
            // system, which must find these atoms.
            const torsel::ScopedWindowManagerAtoms windowManagerAtoms;
            return createRateCheckingInstance (*inner, cid, iid, obj);
        }

        // The release after queryInterface drops the creating reference, leaving the object to
        // whatever reference queryInterface handed the caller.
        auto* compatibility = new Compatibility (componentIdHex());
        const auto result = compatibility->queryInterface (iid, obj);
        compatibility->release();
        return result;
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
    }

private:
    IPluginFactory* const inner;
    IPluginFactory3* inner3 = nullptr;

    int32 innerCount() { return inner->countClasses(); }
    // Index innerCount() is valid on purpose: it is the compatibility class.
    bool isValidIndex (int32 index) { return index >= 0 && index <= innerCount(); }

    // The id is converted into a function-local buffer so callers get a pointer that outlives the
    // call; each call rewrites the same 16 bytes.
    static const char* compatibilityTuid()
    {
        static TUID id;
        compatibilityClassId.toTUID (id);
        return id;
    }

    static PClassInfo2 compatibilityInfo()
    {
        // Arguments in order: id, cardinality, category, name, no class flags, empty
        // subcategories, then vendor, version and SDK version strings.
        return PClassInfo2 (compatibilityTuid(), PClassInfo::kManyInstances, compatibilityCategory, JucePlugin_Name,
                            0, "", JucePlugin_Manufacturer, JucePlugin_VersionString, kVstVersionString);
    }

    // Finds JUCE's audio component by its category and returns its id in hex, the id the
    // compatibility JSON names.
    std::string componentIdHex()
    {
        for (int32 i = 0; i < innerCount(); ++i)
        {
            PClassInfo info;

            if (inner->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                return hexOf (info.cid);
        }

        return {};
    }
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // Hosts may ask repeatedly; each call hands out one more reference to the same factory,
    // which deletes itself (and JUCE's) when the last one is released.
    if (liveFactory == nullptr)
        liveFactory = new CompatibilityFactory (juceGetPluginFactory());
    else
        liveFactory->addRef();

    return liveFactory;
}
