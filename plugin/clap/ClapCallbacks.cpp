/*
 * Builds the C function tables that a CLAP host calls into, each entry a captureless lambda that
 * turns the host's plugin pointer back into its ClapPlugin and forwards to the matching method.
 * makePluginTable fills the main table with the descriptor and the owner. Its get_extension entry
 * hands out one of the static extension tables, chosen by id string. The GUI entries go through
 * onGui, so before the instance has a gui they answer false instead of calling into it. The
 * destroy entry deletes the owner, so no entry may be called for that pointer afterwards.
 */
#include "ClapCallbacks.h"

#include "ClapDescriptor.h"
#include "ClapPlugin.h"

#include <clap/ext/latency.h>
#include <clap/ext/state.h>

#include <cstring>

namespace ostravel::clap
{
namespace
{
// Every table below holds no state of its own and is shared by all instances; this lookup is what
// ties a call to one instance.
ClapPlugin& self (const clap_plugin_t* plugin) noexcept
{
    return ClapPlugin::from (plugin);
}

// Aggregate initialisation is positional, so the lambdas must follow the field order of the CLAP
// struct: count first, then get.
const clap_plugin_audio_ports_t audioPorts {
    [] (const clap_plugin_t* p, bool isInput) { return self (p).countAudioPorts (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) { return self (p).getAudioPort (index, isInput, info); },
};

// Entries are count, get and select; select is passed straight on, and whether the plug-in is
// deactivated is left to selectPortConfig.
const clap_plugin_audio_ports_config_t audioPortsConfig {
    [] (const clap_plugin_t* p) { return self (p).countPortConfigs(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config) { return self (p).getPortConfig (index, config); },
    [] (const clap_plugin_t* p, clap_id configId) { return self (p).selectPortConfig (configId); },
};

// Positional order: count, get_info, get_value, value_to_text, text_to_value, flush.
const clap_plugin_params_t params {
    [] (const clap_plugin_t* p) { return self (p).countParams(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) { return self (p).getParamInfo (index, info); },
    [] (const clap_plugin_t* p, clap_id id, double* value) { return self (p).getParamValue (id, value); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size) { return self (p).paramValueToText (id, value, display, size); },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value) { return self (p).paramTextToValue (id, display, value); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) { self (p).flushParams (in, out); },
};

const clap_plugin_state_t state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return self (p).saveState (stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return self (p).loadState (stream); },
};

const clap_plugin_latency_t latency {
    [] (const clap_plugin_t* p) { return self (p).getLatency(); },
};

// The host passes back the id of a timer it registered, and onTimer tells the timers apart by that
// id.
const clap_plugin_timer_support_t timerSupport {
    [] (const clap_plugin_t* p, clap_id timerId) { self (p).onTimer (timerId); },
};

// The event flags are dropped, so onFd gets the same call whether the descriptor is readable,
// writable or in error.
const clap_plugin_posix_fd_support_t posixFdSupport {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) { self (p).onFd (fd); },
};

/** Runs call on the instance's gui, or answers fallback before init. */
template <typename Call>
auto onGui (const clap_plugin_t* p, Call&& call, decltype (call (std::declval<ClapGui&>())) fallback)
{
    // The fallback has the call's return type, so each caller passes a literal of that type, false
    // in every table below.
    auto* gui = self (p).getGui();
    return gui != nullptr ? call (*gui) : fallback;
}

// The first two entries are static and answer without an instance. destroy's lambda returns true
// only to satisfy onGui's type, and the result is discarded. set_transient answers false, and
// suggest_title does nothing.
const clap_plugin_gui_t gui {
    [] (const clap_plugin_t*, const char* api, bool isFloating) { return ClapGui::isApiSupported (api, isFloating); },
    [] (const clap_plugin_t*, const char** api, bool* isFloating) { return ClapGui::getPreferredApi (api, isFloating); },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return onGui (p, [&] (ClapGui& g) { return g.create (api, isFloating); }, false); },
    [] (const clap_plugin_t* p) { onGui (p, [] (ClapGui& g) { g.destroy(); return true; }, false); },
    [] (const clap_plugin_t* p, double scale) { return onGui (p, [&] (ClapGui& g) { return g.setScale (scale); }, false); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return onGui (p, [&] (ClapGui& g) { return g.getSize (width, height); }, false); },
    [] (const clap_plugin_t* p) { return onGui (p, [] (ClapGui& g) { return g.canResize(); }, false); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) { return onGui (p, [&] (ClapGui& g) { return g.getResizeHints (hints); }, false); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return onGui (p, [&] (ClapGui& g) { return g.adjustSize (width, height); }, false); },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) { return onGui (p, [&] (ClapGui& g) { return g.setSize (width, height); }, false); },
    [] (const clap_plugin_t* p, const clap_window_t* window) { return onGui (p, [&] (ClapGui& g) { return g.setParent (window); }, false); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; }, // no floating window to keep above
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return onGui (p, [] (ClapGui& g) { return g.show(); }, false); },
    [] (const clap_plugin_t* p) { return onGui (p, [] (ClapGui& g) { return g.hide(); }, false); },
};

const void* findExtension (const char* id) noexcept
{
    // Returning early keeps a null id away from strcmp.
    if (id == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS))          return &audioPorts;
    if (is (CLAP_EXT_AUDIO_PORTS_CONFIG))   return &audioPortsConfig;
    if (is (CLAP_EXT_PARAMS))               return &params;
    if (is (CLAP_EXT_STATE))                return &state;
    if (is (CLAP_EXT_LATENCY))              return &latency;
    if (is (CLAP_EXT_TIMER_SUPPORT))        return &timerSupport;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))     return &posixFdSupport;
    if (is (CLAP_EXT_GUI))                  return &gui;

    // An id with no match, for example one for an extension not listed above, returns null, which
    // tells the host it is unsupported.
    return nullptr;
}
} // namespace

// Fields in clap_plugin_t order: desc, plugin_data (the owner), init, destroy, activate,
// deactivate, start_processing, stop_processing, reset, process, get_extension and on_main_thread,
// which does nothing.
clap_plugin_t makePluginTable (ClapPlugin& owner) noexcept
{
    return {
        &ostravelDescriptor(),
        &owner,
        [] (const clap_plugin_t* p) { return self (p).init(); },
        [] (const clap_plugin_t* p) { delete &self (p); },
        [] (const clap_plugin_t* p, double sampleRate, uint32_t minFrames, uint32_t maxFrames) { return self (p).activate (sampleRate, minFrames, maxFrames); },
        [] (const clap_plugin_t* p) { self (p).deactivate(); },
        [] (const clap_plugin_t* p) { return self (p).startProcessing(); },
        [] (const clap_plugin_t* p) { self (p).stopProcessing(); },
        [] (const clap_plugin_t* p) { self (p).reset(); },
        [] (const clap_plugin_t* p, const clap_process_t* process) { return self (p).process (process); },
        [] (const clap_plugin_t*, const char* id) { return findExtension (id); },
        [] (const clap_plugin_t*) {},
    };
}
} // namespace ostravel::clap
