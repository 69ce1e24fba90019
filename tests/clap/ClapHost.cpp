#include "ClapHost.h"

#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace clap_test
{
//==============================================================================
ClapModule::ClapModule (const std::string& path)
{
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }

    auto* candidate = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));

    if (candidate == nullptr)
        error = "no clap_entry";
    else if (! clap_version_is_compatible (candidate->clap_version))
        error = "incompatible CLAP version";
    else if (! candidate->init (path.c_str()))
        error = "clap_entry.init failed";
    else
        entry = candidate;
}

ClapModule::~ClapModule()
{
    if (entry != nullptr)
        entry->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

const clap_plugin_factory_t* ClapModule::getFactory() const noexcept
{
    return entry != nullptr ? static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID)) : nullptr;
}

ClapModule& ostravelModule()
{
    static ClapModule module (OSTRAVEL_CLAP_PATH);
    return module;
}

//==============================================================================
Channels::Channels (uint32_t numChannels, uint32_t numFrames, float initialValue)
    : data (numChannels, std::vector<float> (numFrames, initialValue))
{
}

float** Channels::pointers() noexcept
{
    table.clear();

    for (auto& channel : data)
        table.push_back (channel.data());

    return table.data();
}

//==============================================================================
InputEvents::InputEvents (const std::vector<ParameterEvent>& events)
{
    for (const auto& e : events)
    {
        if (e.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = e.id;
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = e.value;
            addRaw (event.header, sizeof (event));
        }
        else
        {
            clap_event_param_gesture_t event {};
            event.header = { sizeof (event), e.time, CLAP_CORE_EVENT_SPACE_ID, e.type, 0 };
            event.param_id = e.id;
            addRaw (event.header, sizeof (event));
        }
    }

    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<const InputEvents*> (l->ctx)->storage.size(); };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        const auto& all = static_cast<const InputEvents*> (l->ctx)->storage;
        return index < all.size() ? reinterpret_cast<const clap_event_header_t*> (all[index].data()) : nullptr;
    };
}

void InputEvents::addRaw (const clap_event_header_t& header, size_t size)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (&header);
    storage.emplace_back (bytes, bytes + size);
}

OutputEvents::OutputEvents (std::vector<ParameterEvent>& destination)
    : events (destination)
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* header)
    {
        auto& self = *static_cast<OutputEvents*> (l->ctx);

        if (header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            return false;

        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* event = reinterpret_cast<const clap_event_param_value_t*> (header);
            self.events.push_back ({ header->type, event->param_id, event->value, header->time });
            return true;
        }

        if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            const auto* event = reinterpret_cast<const clap_event_param_gesture_t*> (header);
            self.events.push_back ({ header->type, event->param_id, 0.0, header->time });
            return true;
        }

        return false;
    };
}

//==============================================================================
clap_process_t makeProcessCall (const clap_audio_buffer_t& input, clap_audio_buffer_t& output, uint32_t frames,
                                const clap_input_events_t* in, const clap_output_events_t* out)
{
    clap_process_t call {};
    call.steady_time = -1;
    call.frames_count = frames;
    call.audio_inputs = &input;
    call.audio_outputs = &output;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = in;
    call.out_events = out;
    return call;
}

namespace
{
const clap_host_params_t hostParams {
    [] (const clap_host_t* host, clap_param_rescan_flags flags) { static_cast<ClapInstance::HostRecord*> (host->host_data)->rescans.push_back (flags); },
    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [] (const clap_host_t* host) { ++static_cast<ClapInstance::HostRecord*> (host->host_data)->flushRequests; },
};

const clap_host_thread_check_t hostThreadCheck {
    [] (const clap_host_t*) { return true; },
    [] (const clap_host_t*) { return true; },
};

const clap_host_timer_support_t hostTimers {
    [] (const clap_host_t* host, uint32_t periodMs, clap_id* timerId)
    {
        auto& periods = static_cast<ClapInstance::HostRecord*> (host->host_data)->timerPeriods;
        *timerId = (clap_id) periods.size();
        periods.push_back (periodMs);
        return true;
    },
    [] (const clap_host_t*, clap_id) { return true; },
};

struct ByteStream
{
    std::vector<uint8_t>& bytes;
    uint64_t chunk;
    size_t position = 0;
};
} // namespace

const void* ClapInstance::getHostExtension (const clap_host_t*, const char* id)
{
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)        return &hostParams;
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)  return &hostThreadCheck;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0) return &hostTimers;
    return nullptr;
}

ClapInstance::ClapInstance (const ClapModule& module, const char* pluginId)
{
    host.clap_version = CLAP_VERSION;
    host.host_data = &hostRecord;
    host.name = "Ostravel test host";
    host.vendor = "Ombrique";
    host.url = "";
    host.version = "1.0";
    host.get_extension = getHostExtension;
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};

    const auto* factory = module.getFactory();

    if (factory == nullptr)
        return;

    plugin = factory->create_plugin (factory, &host, pluginId);

    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

ClapInstance::~ClapInstance()
{
    if (plugin == nullptr)
        return;

    deactivate();
    plugin->destroy (plugin);
}

const clap_plugin_params_t& ClapInstance::params() const
{
    return *extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
}

const clap_plugin_state_t* ClapInstance::state() const
{
    return extension<clap_plugin_state_t> (CLAP_EXT_STATE);
}

const clap_plugin_audio_ports_t& ClapInstance::audioPorts() const
{
    return *extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
}

bool ClapInstance::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);

    if (active && ! plugin->start_processing (plugin))
        throw std::runtime_error ("start_processing failed");

    return active;
}

void ClapInstance::deactivate()
{
    if (! active)
        return;

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

clap_process_status ClapInstance::process (Channels& inputs, Channels& outputs, uint32_t frames,
                                           const std::vector<ParameterEvent>& events, uint64_t inputConstantMask)
{
    clap_audio_buffer_t in {};
    in.data32 = inputs.pointers();
    in.channel_count = (uint32_t) inputs.data.size();
    in.constant_mask = inputConstantMask;

    clap_audio_buffer_t out {};
    out.data32 = &inputs == &outputs ? in.data32 : outputs.pointers();
    out.channel_count = (uint32_t) outputs.data.size();
    out.constant_mask = ~uint64_t (0); // the plug-in must say what it wrote

    InputEvents inEvents (events);
    OutputEvents outEvents (hostRecord.receivedEvents);

    auto call = makeProcessCall (in, out, frames, inEvents.get(), outEvents.get());
    call.steady_time = steadyTime;

    steadyTime += frames;
    const auto status = process (call);
    hostRecord.outputConstantMask = out.constant_mask;
    return status;
}

clap_process_status ClapInstance::process (const clap_process_t& call) const
{
    return plugin->process (plugin, &call);
}

void ClapInstance::flush (const std::vector<ParameterEvent>& events)
{
    InputEvents inEvents (events);
    OutputEvents outEvents (hostRecord.receivedEvents);
    params().flush (plugin, inEvents.get(), outEvents.get());
}

double ClapInstance::parameterValue (clap_id id) const
{
    double value = -1.0;

    if (! params().get_value (plugin, id, &value))
        throw std::runtime_error ("get_value failed for id " + std::to_string (id));

    return value;
}

bool ClapInstance::saveState (std::vector<uint8_t>& bytes, uint64_t writeChunk) const
{
    ByteStream target { bytes, writeChunk };
    clap_ostream_t stream { &target, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& t = *static_cast<ByteStream*> (s->ctx);
        const auto n = std::min (size, t.chunk);
        const auto* data = static_cast<const uint8_t*> (buffer);
        t.bytes.insert (t.bytes.end(), data, data + n);
        return (int64_t) n;
    } };

    return state() != nullptr && state()->save (plugin, &stream);
}

bool ClapInstance::loadState (const std::vector<uint8_t>& bytes, uint64_t readChunk) const
{
    auto copy = bytes;
    ByteStream source { copy, readChunk };
    clap_istream_t stream { &source, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& t = *static_cast<ByteStream*> (s->ctx);
        const auto n = std::min ({ size, t.chunk, (uint64_t) (t.bytes.size() - t.position) });

        if (n > 0) // an empty vector has no data pointer to copy from
            std::memcpy (buffer, t.bytes.data() + t.position, (size_t) n);

        t.position += (size_t) n;
        return (int64_t) n;
    } };

    return state() != nullptr && state()->load (plugin, &stream);
}
} // namespace clap_test
