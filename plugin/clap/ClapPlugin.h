#pragma once

#include "ClapAudioPortsConfig.h"
#include "ClapEventLoop.h"
#include "ClapGui.h"
#include "OutgoingParameterEvents.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>
#include <clap/host.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ostravel::clap
{
/** One plug-in instance for a CLAP host: the processor that createPluginFilter makes, driven
    only through juce::AudioProcessor. Each public function answers one CLAP call; the C
    tables that route the host's calls here are in ClapCallbacks.cpp.

    Threads as CLAP names them: the lifecycle, ports, parameter queries and state come on the
    host's main thread, which is also JUCE's message thread; process, flush while active,
    start, stop and reset on the audio thread, where nothing allocates or waits. */
class ClapPlugin
{
public:
    explicit ClapPlugin (const clap_host_t& host);
    ~ClapPlugin();

    const clap_plugin_t* getClapPlugin() const noexcept { return &plugin; }
    static ClapPlugin& from (const clap_plugin_t* plugin) noexcept;

    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    void reset() noexcept;
    clap_process_status process (const clap_process_t* process) noexcept;

    uint32_t countAudioPorts (bool isInput) const noexcept;
    bool getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t* info) const noexcept;
    uint32_t countPortConfigs() const noexcept;
    bool getPortConfig (uint32_t index, clap_audio_ports_config_t* config) const noexcept;
    bool selectPortConfig (clap_id configId);

    uint32_t countParams() const noexcept;
    bool getParamInfo (uint32_t index, clap_param_info_t* info) const noexcept;
    bool getParamValue (clap_id paramId, double* value) const noexcept;
    bool paramValueToText (clap_id paramId, double value, char* display, uint32_t size) const;
    bool paramTextToValue (clap_id paramId, const char* display, double* value) const;
    void flushParams (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);

    uint32_t getLatency() const noexcept;

    void onTimer (clap_id timerId);
    void onFd (int fd);

    /** The editor's extension; null before init. */
    ClapGui* getGui() noexcept { return gui.get(); }

private:
    template <typename Extension>
    const Extension* hostExtension (const char* id) const noexcept;

    juce::AudioProcessorParameter* parameterFor (clap_id paramId) const noexcept;
    void applyParameterEvent (const clap_event_header_t& header) noexcept;
    bool buffersMatchLayout (const clap_process_t& process) const noexcept;
    static void copyInputToOutput (const clap_process_t& process) noexcept;
    static void silenceOutput (const clap_process_t& process) noexcept;
    void runProcessor (const clap_process_t& process, uint32_t start, uint32_t end) noexcept;
    void requestFlush() const;

    const clap_host_t& host;
    clap_plugin_t plugin;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<juce::AudioProcessorParameter*> parameters;
    OutgoingParameterEvents outgoing;
    juce::AudioBuffer<float> blockView;
    juce::MidiBuffer noMidi;
    const clap_host_params_t* hostParams = nullptr;
    std::unique_ptr<ClapEventLoop> eventLoop;
    std::unique_ptr<ClapGui> gui;
    uint32_t maxFrames = 0;
    std::atomic<bool> active { false };

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
} // namespace ostravel::clap
