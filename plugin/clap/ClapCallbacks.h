#pragma once

#include <clap/plugin.h>

namespace ostravel::clap
{
class ClapPlugin;

/** The plug-in's C function table, each entry handing the call to owner. */
clap_plugin_t makePluginTable (ClapPlugin& owner) noexcept;
} // namespace ostravel::clap
