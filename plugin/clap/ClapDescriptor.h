#pragma once

#include <clap/plugin.h>

namespace ostravel::clap
{
/** The CLAP version the module declares for its entry and its plug-in. */
inline constexpr clap_version_t declaredClapVersion { 1, 2, 0 };

/** The one plug-in the factory offers. */
const clap_plugin_descriptor_t& ostravelDescriptor() noexcept;
} // namespace ostravel::clap
