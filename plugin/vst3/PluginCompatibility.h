#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/funknown.h>

namespace Steinberg
{
/** The interface a host asks a "Plugin Compatibility Class" for (its published definition). */
class IPluginCompatibility : public FUnknown
{
public:
    /** Writes a JSON array telling which older classes this module's classes replace. */
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
} // namespace Steinberg
