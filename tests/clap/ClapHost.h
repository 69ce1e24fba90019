#pragma once

// A small CLAP host for the tests: it opens a built .clap module, creates instances through
// the module's factory, and drives them the way a host's main and audio threads would
// (here both are the test's thread).

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace clap_test
{
/** An opened .clap module whose entry has been initialised; deinitialised and closed when
    destroyed. */
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    bool isOpen() const noexcept { return entry != nullptr; }
    const std::string& getError() const noexcept { return error; }
    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    const clap_plugin_factory_t* getFactory() const noexcept;

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    std::string error;
};

/** The module Ostravel.clap from this build, opened once per test process. */
ClapModule& ostravelModule();

/** One value change, as the host sends it or as the plug-in reports it. */
struct ParameterEvent
{
    uint16_t type = CLAP_EVENT_PARAM_VALUE; // or a gesture begin or end
    clap_id id = 0;
    double value = 0.0;
    uint32_t time = 0;
};

/** Audio channels that a process call reads or writes, with the pointer table CLAP wants. */
struct Channels
{
    Channels (uint32_t numChannels, uint32_t numFrames, float initialValue = 0.0f);

    float** pointers() noexcept;

    std::vector<std::vector<float>> data;
    std::vector<float*> table;
};

/** A process call over one input and one output port. */
clap_process_t makeProcessCall (const clap_audio_buffer_t& input, clap_audio_buffer_t& output, uint32_t frames,
                                const clap_input_events_t* in, const clap_output_events_t* out);

/** The main-thread services a host offers its plug-ins. */
struct HostServices
{
    bool timers = true;
    bool fileDescriptors = true;
    bool gui = true;
};

/** The host's side of one plug-in instance: created and initialised at construction,
    deactivated and destroyed with the object. */
class ClapInstance
{
public:
    ClapInstance (const ClapModule& module, const char* pluginId, HostServices services = {});
    ~ClapInstance();

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    bool isValid() const noexcept { return plugin != nullptr; }
    const clap_plugin_t* get() const noexcept { return plugin; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    const clap_plugin_params_t& params() const;
    const clap_plugin_state_t* state() const; // null for a plug-in without state
    const clap_plugin_audio_ports_t& audioPorts() const;

    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();

    /** One process call over frames samples of inputs into outputs (the same object for
        in-place processing), with the given events; the plug-in's own events are kept in
        receivedEvents. */
    clap_process_status process (Channels& inputs, Channels& outputs, uint32_t frames,
                                 const std::vector<ParameterEvent>& events = {},
                                 uint64_t inputConstantMask = 0);

    /** The process call as given, for the bad-input cases. */
    clap_process_status process (const clap_process_t& call) const;

    /** A parameter flush outside processing; the plug-in's events land in receivedEvents. */
    void flush (const std::vector<ParameterEvent>& events);

    double parameterValue (clap_id id) const;

    /** The host's main loop for the given time: it watches the descriptors the plug-in
        registered and runs its timers when due. */
    void runMainLoop (int milliseconds);

    /** Runs the main loop until the condition holds or the time is up; returns the condition. */
    bool runMainLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    /** Destroys the plug-in now, as a host would whatever state it is in; the record stays. */
    void destroy();

    /** Saves the state; readChunk/writeChunk limit how many bytes one stream call takes. */
    bool saveState (std::vector<uint8_t>& bytes, uint64_t writeChunk = UINT64_MAX) const;
    bool loadState (const std::vector<uint8_t>& bytes, uint64_t readChunk = UINT64_MAX) const;

    /** What the plug-in asked of the host. */
    struct HostRecord
    {
        int flushRequests = 0;
        std::function<void()> onFlushRequest; // runs inside the plug-in's request, on its thread
        std::vector<uint32_t> rescans;
        std::vector<uint32_t> timerPeriods; // indexed by timer id
        std::set<clap_id> liveTimers;
        std::map<int, uint32_t> watchedFds; // descriptor and flags
        std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
        std::function<bool (uint32_t, uint32_t)> onResizeRequest; // the host's answer; none refuses
        HostServices services;
        std::vector<ParameterEvent> receivedEvents;
        uint64_t outputConstantMask = 0;
    };

    HostRecord& record() noexcept { return hostRecord; }

private:
    static const void* getHostExtension (const clap_host_t* host, const char* id);

    /** Runs the timers that are due; returns the milliseconds until the next one is. */
    int runDueTimers (int64_t nowMs);
    void dispatchReadyDescriptors (int timeoutMs) const;

    HostRecord hostRecord;
    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    bool active = false;
    int64_t steadyTime = 0;
    std::map<clap_id, int64_t> timerDue; // milliseconds of the steady clock
};

/** An input event list that owns its events. */
class InputEvents
{
public:
    explicit InputEvents (const std::vector<ParameterEvent>& events);

    /** Adds an event as given, for the bad-input cases. */
    void addRaw (const clap_event_header_t& header, size_t size);

    const clap_input_events_t* get() const noexcept { return &list; }

private:
    std::vector<std::vector<uint8_t>> storage;
    clap_input_events_t list {};
};

/** An output event list that keeps the parameter events pushed to it. */
class OutputEvents
{
public:
    explicit OutputEvents (std::vector<ParameterEvent>& destination);

    const clap_output_events_t* get() const noexcept { return &list; }

private:
    std::vector<ParameterEvent>& events;
    clap_output_events_t list {};
};
} // namespace clap_test
