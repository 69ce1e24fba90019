/*
 * Loads a CLAP plug-in from a shared library and drives it as a minimal host for gtest tests.
 * ClapModule opens the library and initialises its entry. ClapInstance creates a plug-in through
 * the module's factory and hands it a host whose host_data points at its HostRecord, where the
 * host extension callbacks log parameter rescans, flush and resize requests, timers and watched
 * descriptors. process and flush wrap parameter events into InputEvents lists and gather the
 * plug-in's emitted events into that record through OutputEvents. runMainLoop stands in for a main
 * thread by firing due timers and polling registered descriptors, and saveState/loadState move
 * state through streams that pass at most a given chunk per call.
 */
#include "ClapHost.h"

#include "plugin/clap/ClapPosixFdSupport.h"

#include <clap/ext/gui.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace clap_test
{
//==============================================================================
ClapModule::ClapModule (const std::string& path)
{
    // RTLD_NOW resolves every symbol while loading, so a missing one fails here instead of on
    // first use. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        // entry stays null on this path, so getFactory returns null and the destructor skips
        // deinit.
        error = dlerror();
        return;
    }

    auto* candidate = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));

    // The checks run in order, and init is called only for a compatible version. entry is set only
    // when init succeeded, so deinit in the destructor pairs with exactly one successful init.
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
    // deinit runs before dlclose because the entry's code lives in the library being closed.
    if (entry != nullptr)
        entry->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

const clap_plugin_factory_t* ClapModule::getFactory() const noexcept
{
    return entry != nullptr ? static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID)) : nullptr;
}

namespace
{
// Shared by all tests, so the module is opened once per process.
std::unique_ptr<ClapModule> openedOstravel;

// A host closes its modules before it ends; left to the process's exit, the module's JUCE
// would shut down after some of its own static objects were gone.
struct CloseOstravelAtTheEnd : testing::Environment
{
    void TearDown() override { openedOstravel.reset(); }
};
} // namespace

ClapModule& ostravelModule()
{
    // The first call opens the module and registers the environment that closes it, and gtest owns
    // that environment. A module that failed to open is kept and returned on every later call,
    // with its error set.
    if (openedOstravel == nullptr)
    {
        openedOstravel = std::make_unique<ClapModule> (OSTRAVEL_CLAP_PATH);
        testing::AddGlobalTestEnvironment (new CloseOstravelAtTheEnd());
    }

    return *openedOstravel;
}

//==============================================================================
Channels::Channels (uint32_t numChannels, uint32_t numFrames, float initialValue)
    : data (numChannels, std::vector<float> (numFrames, initialValue))
{
}

float** Channels::pointers() noexcept
{
    // The table is rebuilt on each call, so its pointers follow any reallocation of the channel
    // vectors. The result stays valid until the next call on this object.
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
        // Every type other than a value change is encoded as a gesture event, so both begin and
        // end take the else branch.
        if (e.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = e.id;
            // -1 marks note, port, channel and key as unspecified, so the value applies to the
            // parameter as a whole.
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = e.value;
            // The header is the struct's first member, so its address is the start of the whole
            // event, and each event gets its own byte vector.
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

    // The callbacks are captureless lambdas that reach this object only through ctx. The object
    // must therefore stay at this address while the plug-in reads the list.
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<const InputEvents*> (l->ctx)->storage.size(); };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        const auto& all = static_cast<const InputEvents*> (l->ctx)->storage;
        // An out-of-range index yields null rather than reading past the storage.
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

        // Returning false tells the plug-in that the push was refused, so events outside the core
        // space are dropped.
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
            // Gesture events carry no value, so 0.0 is recorded in its place.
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
    // -1 means no steady time is known; the member process overwrites it with its own counter.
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
ClapInstance::HostRecord& recordOf (const clap_host_t* host)
{
    // host_data is set to the instance's HostRecord in the ClapInstance constructor, so this cast
    // holds only for hosts made there.
    return *static_cast<ClapInstance::HostRecord*> (host->host_data);
}

int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rescan flags are appended in call order, clear requests are ignored, and each flush request is
// counted before the optional hook runs.
const clap_host_params_t hostParams {
    [] (const clap_host_t* host, clap_param_rescan_flags flags) { static_cast<ClapInstance::HostRecord*> (host->host_data)->rescans.push_back (flags); },
    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [] (const clap_host_t* host)
    {
        auto& record = recordOf (host);
        ++record.flushRequests;

        if (record.onFlushRequest != nullptr)
            record.onFlushRequest();
    },
};

// Every caller is reported as both the main thread and the audio thread, so the plug-in's thread
// assertions always pass.
const clap_host_thread_check_t hostThreadCheck {
    [] (const clap_host_t*) { return true; },
    [] (const clap_host_t*) { return true; },
};

const clap_host_timer_support_t hostTimers {
    [] (const clap_host_t* host, uint32_t periodMs, clap_id* timerId)
    {
        auto& record = recordOf (host);
        *timerId = (clap_id) record.timerPeriods.size();
        record.timerPeriods.push_back (periodMs);
        record.liveTimers.insert (*timerId);
        return true;
    },
    [] (const clap_host_t* host, clap_id timerId) { return recordOf (host).liveTimers.erase (timerId) == 1; },
};

// emplace does not overwrite, so registering an fd that is already watched returns false.
const clap_host_posix_fd_support_t hostFds {
    [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags) { return recordOf (host).watchedFds.emplace (fd, flags).second; },
    [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags)
    {
        auto& watched = recordOf (host).watchedFds;
        const auto found = watched.find (fd);
        // The comma expression changes the flags only when the fd is found and then yields true.
        // An unknown fd returns false.
        return found != watched.end() && (found->second = flags, true);
    },
    [] (const clap_host_t* host, int fd) { return recordOf (host).watchedFds.erase (fd) == 1; },
};

const clap_host_gui_t hostGui {
    [] (const clap_host_t*) {},
    [] (const clap_host_t* host, uint32_t width, uint32_t height)
    {
        auto& record = recordOf (host);
        record.resizeRequests.emplace_back (width, height);
        // Every request is logged, even refused ones. A resize counts as accepted only when a hook
        // is set and returns true.
        return record.onResizeRequest != nullptr && record.onResizeRequest (width, height);
    },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*, bool) {},
};

// chunk caps the bytes moved by one read or write callback, which forces the plug-in through
// partial transfers. position is used only when reading.
struct ByteStream
{
    std::vector<uint8_t>& bytes;
    uint64_t chunk;
    size_t position = 0;
};
} // namespace

const void* ClapInstance::getHostExtension (const clap_host_t* host, const char* id)
{
    // Params and thread-check are always offered. Timers, descriptors and GUI are offered only
    // when enabled in services.
    const auto& services = recordOf (host).services;

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)                                    return &hostParams;
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)                              return &hostThreadCheck;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0 && services.timers)          return &hostTimers;
    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0 && services.fileDescriptors) return &hostFds;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0 && services.gui)                       return &hostGui;
    return nullptr;
}

ClapInstance::ClapInstance (const ClapModule& module, const char* pluginId, HostServices services)
{
    hostRecord.services = services;
    host.clap_version = CLAP_VERSION;
    // The plug-in keeps &host, and the callbacks reach hostRecord through it, so the instance must
    // stay at one address for the plug-in's lifetime.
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

    // With no factory, plugin stays null.
    if (factory == nullptr)
        return;

    plugin = factory->create_plugin (factory, &host, pluginId);

    // A plug-in whose init fails is destroyed at once, so callers see a null plugin.
    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

ClapInstance::~ClapInstance()
{
    destroy();
}

void ClapInstance::destroy()
{
    if (plugin == nullptr)
        return;

    // Processing is stopped and the plug-in deactivated before destroy, as CLAP requires.
    deactivate();
    plugin->destroy (plugin);
    plugin = nullptr;
}

const clap_plugin_params_t& ClapInstance::params() const
{
    // No null check is made here, so this is only for plug-ins that provide the params extension.
    // The same applies to audioPorts.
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

    // If activation fails, false is returned and processing is not started. If start fails, this
    // throws with active still true, so a later deactivate still stops and deactivates the
    // plug-in.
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
    // When the same Channels object is passed twice, both buffers share one pointer table, so the
    // plug-in processes in place.
    out.data32 = &inputs == &outputs ? in.data32 : outputs.pointers();
    out.channel_count = (uint32_t) outputs.data.size();
    out.constant_mask = ~uint64_t (0); // the plug-in must say what it wrote

    InputEvents inEvents (events);
    OutputEvents outEvents (hostRecord.receivedEvents);

    auto call = makeProcessCall (in, out, frames, inEvents.get(), outEvents.get());
    // steady_time counts frames. The first call gets 0, and after a 512-frame block the next call
    // gets 512.
    call.steady_time = steadyTime;

    steadyTime += frames;
    const auto status = process (call);
    // The mask the plug-in left in out is kept; a set bit marks that output channel as constant.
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
    // Events emitted during a flush outside process land in the same receivedEvents as those from
    // process.
    params().flush (plugin, inEvents.get(), outEvents.get());
}

double ClapInstance::parameterValue (clap_id id) const
{
    // This is only a placeholder, since a failed get_value throws instead of returning it.
    double value = -1.0;

    if (! params().get_value (plugin, id, &value))
        throw std::runtime_error ("get_value failed for id " + std::to_string (id));

    return value;
}

void ClapInstance::runMainLoop (int milliseconds)
{
    const auto end = steadyMilliseconds() + milliseconds;

    for (auto now = steadyMilliseconds(); now < end; now = steadyMilliseconds())
        dispatchReadyDescriptors ((int) std::min<int64_t> (runDueTimers (now), end - now));
}

bool ClapInstance::runMainLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = steadyMilliseconds() + timeoutMilliseconds;

    while (! condition())
    {
        // The condition is tested before the deadline, so a condition that already holds returns
        // true even with a zero timeout.
        if (steadyMilliseconds() >= end)
            return false;

        runMainLoop (1);
    }

    return true;
}

int ClapInstance::runDueTimers (int64_t nowMs)
{
    const auto* timers = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    int64_t wait = 1000;

    // A copy is iterated because on_timer may register or unregister timers while the loop runs.
    for (const auto id : std::set<clap_id> (hostRecord.liveTimers))
    {
        // The first time a timer is seen, its first firing is scheduled one period ahead rather
        // than at once.
        auto& due = timerDue.emplace (id, nowMs + hostRecord.timerPeriods[id]).first->second;

        if (due <= nowMs && timers != nullptr && plugin != nullptr)
        {
            timers->on_timer (plugin, id);
            due = nowMs + hostRecord.timerPeriods[id];
        }

        wait = std::min (wait, due - nowMs);
    }

    // With no live timers the wait stays at 1000 ms. An overdue timer gives a negative wait, which
    // is clamped to 0.
    return (int) std::max<int64_t> (0, wait);
}

void ClapInstance::dispatchReadyDescriptors (int timeoutMs) const
{
    std::vector<pollfd> watched;

    for (const auto& [fd, flags] : hostRecord.watchedFds)
        watched.push_back ({ fd, (short) (((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0) | ((flags & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });

    // A timeout, a poll error or no plug-in means no descriptor is dispatched.
    if (poll (watched.data(), watched.size(), timeoutMs) <= 0 || plugin == nullptr)
        return;

    const auto* fds = extension<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);

    for (const auto& entry : watched)
    {
        if (entry.revents == 0 || fds == nullptr)
            continue;

        clap_posix_fd_flags_t flags = 0;
        flags |= (entry.revents & POLLIN) != 0 ? CLAP_POSIX_FD_READ : 0;
        flags |= (entry.revents & POLLOUT) != 0 ? CLAP_POSIX_FD_WRITE : 0;
        // poll can set POLLERR and POLLHUP even when they were not requested, so they are mapped
        // to the error flag regardless of the watched flags.
        flags |= (entry.revents & (POLLERR | POLLHUP)) != 0 ? CLAP_POSIX_FD_ERROR : 0;
        fds->on_fd (plugin, entry.fd, flags);
    }
}

bool ClapInstance::saveState (std::vector<uint8_t>& bytes, uint64_t writeChunk) const
{
    ByteStream target { bytes, writeChunk };
    clap_ostream_t stream { &target, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& t = *static_cast<ByteStream*> (s->ctx);
        // Each write accepts at most chunk bytes and returns the count. With chunk 3, an 8-byte
        // save takes writes of 3, 3 and 2 if the plug-in retries.
        const auto n = std::min (size, t.chunk);
        const auto* data = static_cast<const uint8_t*> (buffer);
        t.bytes.insert (t.bytes.end(), data, data + n);
        return (int64_t) n;
    } };

    // A plug-in without the state extension makes this return false.
    return state() != nullptr && state()->save (plugin, &stream);
}

bool ClapInstance::loadState (const std::vector<uint8_t>& bytes, uint64_t readChunk) const
{
    // ByteStream holds a non-const reference, so reading goes through a copy of the caller's
    // bytes.
    auto copy = bytes;
    ByteStream source { copy, readChunk };
    clap_istream_t stream { &source, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& t = *static_cast<ByteStream*> (s->ctx);
        // Once position reaches the end, n is 0, which the plug-in reads as end of stream.
        const auto n = std::min ({ size, t.chunk, (uint64_t) (t.bytes.size() - t.position) });

        if (n > 0) // an empty vector has no data pointer to copy from
            std::memcpy (buffer, t.bytes.data() + t.position, (size_t) n);

        t.position += (size_t) n;
        return (int64_t) n;
    } };

    return state() != nullptr && state()->load (plugin, &stream);
}
} // namespace clap_test
