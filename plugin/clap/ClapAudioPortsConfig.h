#pragma once

// The audio-ports-config extension of CLAP 1.x, which lets a host pick one of the plug-in's
// channel layouts. The CLAP headers at hand stop short of it; names and layout are CLAP's.

#include <clap/plugin.h>
#include <clap/string-sizes.h>

static CLAP_CONSTEXPR const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

extern "C" {

typedef struct clap_audio_ports_config {
    clap_id id;
    char name[CLAP_NAME_SIZE];

    uint32_t input_port_count;
    uint32_t output_port_count;

    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;

    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;

typedef struct clap_plugin_audio_ports_config {
    // [main-thread]
    uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);

    // [main-thread]
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);

    // Only while the plug-in is deactivated. [main-thread]
    bool (CLAP_ABI* select) (const clap_plugin_t* plugin, clap_id config_id);
} clap_plugin_audio_ports_config_t;

} // extern "C"
