/*
 * Holds the one static CLAP descriptor, filled from the product constants, and hands it out by
 * reference, so its strings and feature list stay valid for as long as the module is loaded.
 */
#include "ClapDescriptor.h"

#include "engine/ProductInfo.h"

namespace ostravel::clap
{
namespace
{
// CLAP reads features up to a null entry, so the list must end with nullptr.
const char* features[] = { ProductInfo::clapFeature, nullptr };

const clap_plugin_descriptor_t descriptor {
    declaredClapVersion,
    ProductInfo::clapId,
    ProductInfo::productName,
    ProductInfo::makerName,
    "",                        // url
    ProductInfo::makerWebsite, // manual url
    ProductInfo::makerWebsite, // support url
    ProductInfo::version,
    "",                        // description
    features
};
} // namespace

const clap_plugin_descriptor_t& ostravelDescriptor() noexcept
{
    return descriptor;
}
} // namespace ostravel::clap
