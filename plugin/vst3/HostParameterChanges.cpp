#include "HostParameterChanges.h"

#include <algorithm>

using namespace Steinberg;

namespace
{
// JUCE's VST3 wrapper names a parameter without an id of its own (as all of ours are) by the
// hash of its index written out, without the sign bit (its default, for Studio One). Hosts
// store these ids in their projects, so JUCE keeps them.
Vst::ParamID publishedId (const juce::AudioProcessorParameter& parameter)
{
    return (Vst::ParamID) juce::String (parameter.getParameterIndex()).hashCode() & 0x7fffffffu;
}
} // namespace

HostParameterChanges::HostParameterChanges (const juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parametersById.emplace_back (publishedId (*parameter), parameter);

    std::sort (parametersById.begin(), parametersById.end());
}

juce::AudioProcessorParameter* HostParameterChanges::find (Vst::ParamID id) const noexcept
{
    const auto found = std::lower_bound (parametersById.begin(), parametersById.end(), id,
                                         [] (const auto& entry, Vst::ParamID wanted) { return entry.first < wanted; });
    return found != parametersById.end() && found->first == id ? found->second : nullptr;
}

void HostParameterChanges::apply (Vst::IParameterChanges& changes) const noexcept
{
    for (int32 i = 0, count = changes.getParameterCount(); i < count; ++i)
    {
        auto* queue = changes.getParameterData (i);
        auto* parameter = queue != nullptr ? find (queue->getParameterId()) : nullptr;
        int32 offset = 0;
        Vst::ParamValue value = 0.0;

        if (parameter != nullptr && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue
            && parameter->getValue() != (float) value)
            parameter->setValue ((float) value);
    }
}
