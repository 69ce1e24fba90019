/*
 * Exports the CLAP entry point. Module init and deinit take and drop one reference on JUCE's
 * lifetime. The factory offers exactly one plug-in and creates a ClapPlugin only for a host whose
 * CLAP version is compatible and which asks for that plug-in's id.
 */
#include "ClapDescriptor.h"
#include "ClapPlugin.h"
#include "JuceLifetime.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace ostravel::clap
{
namespace
{
// A null id is refused before strcmp, which must not see null.
bool isOwnId (const char* pluginId) noexcept
{
    return pluginId != nullptr && std::strcmp (pluginId, ostravelDescriptor().id) == 0;
}

// The count is 1, so index 0 is the only descriptor; any other index gets nullptr.
const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &ostravelDescriptor() : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        // Any refusal returns nullptr, which the host takes as a failed creation.
        if (host == nullptr || ! clap_version_is_compatible (host->clap_version) || ! isOwnId (pluginId))
            return nullptr;

        // Owned by the host from here on; its destroy call deletes it.
        return (new ClapPlugin (*host))->getClapPlugin();
    },
};

bool initialise (const char*)
{
    // This reference belongs to the module. Each plug-in takes its own, so JUCE stays up until the
    // module and every instance have let go.
    JuceLifetime::acquire();
    return true;
}

void shutDown()
{
    JuceLifetime::release();
}

const void* getFactory (const char* factoryId)
{
    // Only the plug-in factory id is answered; other factory ids, or null, get nullptr.
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace
} // namespace ostravel::clap

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    ostravel::clap::declaredClapVersion,
    ostravel::clap::initialise,
    ostravel::clap::shutDown,
    ostravel::clap::getFactory,
};
