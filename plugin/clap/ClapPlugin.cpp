/*
 * Implements one CLAP plug-in instance over a JUCE AudioProcessor. init creates the processor, its
 * parameter list, the event loop and the gui, in that order. activate prepares the processor.
 * process copies input to output, then runs the processor on the output in slices between
 * parameter events, so each change lands at its sample. Parameters are identified by their index
 * in the processor's list and travel as normalised values from 0 to 1. Changes the processor makes
 * go out through outgoing, which is given requestFlush. State is one XML block, checked for the
 * product's tag before the processor sees it.
 */
#include "ClapPlugin.h"

#include "ClapCallbacks.h"
#include "ClapStreams.h"
#include "JuceLifetime.h"
#include "engine/ProductInfo.h"
#include "engine/SampleRateRange.h"
#include "framework/io/UntrustedText.h"
#include "framework/io/UntrustedXml.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ostravel::clap
{
namespace
{
// One channel layout a host can choose: its id, the name shown, and the channel counts of the
// single input and output port.
struct PortConfig
{
    clap_id id;
    const char* name;
    int inputChannels;
    int outputChannels;
};

// The layouts the processor takes; the first is its default.
constexpr std::array<PortConfig, 3> portConfigs { {
    { 0, "Stereo", 2, 2 },
    { 1, "Mono", 1, 1 },
    { 2, "Mono to Stereo", 1, 2 },
} };

// The processor is never prepared for longer blocks (it runs a host's longer ones in pieces),
// so an absurd maximum does not turn into an absurd allocation.
constexpr uint32_t longestProcessorBlock = 8192;
// The most bytes a host's state stream may supply, 16 MiB; a longer stream is refused.
constexpr size_t largestState = 16 * 1024 * 1024;

const char* portType (int channels) noexcept
{
    // The port configs only use 1 or 2 channels, so any count other than 1 is reported as stereo.
    return channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
}

bool isParameterValueEvent (const clap_event_header_t* header) noexcept
{
    // The size check ensures the header can be read as a full clap_event_param_value_t without
    // going past the event.
    return header != nullptr
        && header->space_id == CLAP_CORE_EVENT_SPACE_ID
        && header->type == CLAP_EVENT_PARAM_VALUE
        && header->size >= sizeof (clap_event_param_value_t);
}

uint32_t eventCount (const clap_input_events_t* in) noexcept
{
    // A null list, or a list without size or get, counts as no events.
    return in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
}

bool isOwnState (const juce::MemoryBlock& block)
{
    const auto xml = torsel::parseUntrustedXmlChunk (block.getData(), block.getSize());
    // Exactly our tag: the processor applies no other, so taking one would report a load that changed nothing.
    return xml != nullptr && xml->getTagName() == ProductInfo::stateTag();
}

template <size_t size>
void copyText (const juce::String& text, char (&destination)[size])
{
    // copyToUTF8 is given the whole array size, so it truncates the text to fit and leaves room
    // for the terminator.
    text.copyToUTF8 (destination, size);
}
} // namespace

ClapPlugin::ClapPlugin (const clap_host_t& hostToUse)
    : host (hostToUse),
      plugin (makePluginTable (*this)),
      outgoing ([this] { requestFlush(); })
{
    // Each instance holds its own JUCE reference, released last in the destructor after every JUCE
    // object is gone.
    JuceLifetime::acquire();
}

// The teardown order matters. The editor goes first, since it refers to the processor and the
// event loop. The processor is released before the event loop goes, and the listener is removed
// before the processor is deleted.
ClapPlugin::~ClapPlugin()
{
    // A host may destroy the instance with its editor still open.
    gui.reset();

    if (active)
        deactivate();

    eventLoop.reset();

    if (processor != nullptr)
        processor->removeListener (&outgoing);

    processor.reset();
    JuceLifetime::release();
}

ClapPlugin& ClapPlugin::from (const clap_plugin_t* clapPlugin) noexcept
{
    return *static_cast<ClapPlugin*> (clapPlugin->plugin_data);
}

template <typename Extension>
const Extension* ClapPlugin::hostExtension (const char* id) const noexcept
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

//==============================================================================
bool ClapPlugin::init()
{
    // A repeated init succeeds without rebuilding anything.
    if (processor != nullptr)
        return true;

    // The host creates and drives instances from its main thread; JUCE's message thread must
    // be that one, whichever thread opened the module.
    JuceLifetime::adoptCallingThreadAsMessageThread();

    // createPluginFilter is the JUCE plug-in's own factory function; a null result fails init.
    processor.reset (createPluginFilter());

    if (processor == nullptr)
        return false;

    const auto& all = processor->getParameters();
    // A parameter's position in this copy is its CLAP id.
    parameters.assign (all.begin(), all.end());
    processor->addListener (&outgoing);

    hostParams = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS);
    // The event loop is made before the gui, which keeps a reference to it.
    eventLoop = std::make_unique<ClapEventLoop> (host);
    gui = std::make_unique<ClapGui> (*processor, host, *eventLoop);

    return true;
}

bool ClapPlugin::activate (double sampleRate, uint32_t minFrames, uint32_t maxFramesToUse)
{
    // Refuses a second activation, a rate outside SampleRateRange, a maximum of zero, or a minimum
    // above the maximum.
    if (processor == nullptr || active || ! SampleRateRange::contains (sampleRate)
        || maxFramesToUse == 0 || minFrames > maxFramesToUse)
        return false;

    // Holding the callback lock makes process's try-lock fail during preparation, so the audio
    // thread outputs silence instead of waiting.
    const juce::ScopedLock callbackLock (processor->getCallbackLock());
    // A host maximum of 512 prepares 512; one of 32768 prepares 8192. maxFrames keeps the host's
    // figure, and process checks each block against it.
    const auto preparedBlockSize = (int) std::min (maxFramesToUse, longestProcessorBlock);
    maxFrames = maxFramesToUse;
    processor->setRateAndBufferSizeDetails (sampleRate, preparedBlockSize);
    processor->prepareToPlay (sampleRate, preparedBlockSize);
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;

    // active is cleared first, so process refuses blocks from here on.
    active = false;
    processor->releaseResources();
}

bool ClapPlugin::startProcessing() noexcept
{
    // Processing can only start while active; stopProcessing has nothing to undo.
    return active;
}

void ClapPlugin::stopProcessing() noexcept
{
}

void ClapPlugin::reset() noexcept
{
    // The processor is only reset while it is prepared.
    if (active)
        processor->reset();
}

//==============================================================================
clap_process_status ClapPlugin::process (const clap_process_t* clapProcess) noexcept
{
    // An inactive instance, a block longer than the host promised, or buffers unlike the bus
    // layout give an error, before any buffer is touched.
    if (clapProcess == nullptr || ! active || clapProcess->frames_count > maxFrames || ! buffersMatchLayout (*clapProcess))
        return CLAP_PROCESS_ERROR;

    const auto& p = *clapProcess;
    const auto frames = p.frames_count;
    // The processor works in place on the output buffers, so the input is copied there before any
    // slice runs.
    copyInputToOutput (p);

    // A block runs only with the callback lock, which a state load holds while it suspends or
    // resumes processing and an activation while it prepares: the audio thread never waits
    // for either. Without the lock, or while processing is suspended, the block is silent.
    const juce::ScopedTryLock callbackLock (processor->getCallbackLock());
    // Events are still applied when runs is false; only the audio is replaced by silence.
    const auto runs = callbackLock.isLocked() && ! processor->isSuspended();

    uint32_t done = 0;

    for (uint32_t i = 0, n = eventCount (p.in_events); i < n; ++i)
    {
        const auto* header = p.in_events->get (p.in_events, i);

        if (! isParameterValueEvent (header))
            continue;

        // Clamping keeps slices in order and inside the block. In a 256-frame block with events at
        // 64 and 300, the processor runs 0 to 64, takes the first event, then runs 64 to 256
        // before the second, which is clamped to 256. An event earlier than the last one is
        // clamped up to it.
        const auto at = std::clamp (header->time, done, frames);

        if (runs && at > done)
            runProcessor (p, done, at);

        done = at;
        applyParameterEvent (*header);
    }

    // The rest of the block after the last event, or the whole block when there were no events.
    if (runs && frames > done)
        runProcessor (p, done, frames);

    if (! runs)
        silenceOutput (p);

    if (p.out_events != nullptr)
        outgoing.moveTo (*p.out_events);

    return CLAP_PROCESS_CONTINUE;
}

bool ClapPlugin::buffersMatchLayout (const clap_process_t& p) const noexcept
{
    // A block of zero frames carries only events, so no buffers are needed.
    if (p.frames_count == 0)
        return true;

    if (p.audio_inputs_count != 1 || p.audio_outputs_count != 1 || p.audio_inputs == nullptr || p.audio_outputs == nullptr)
        return false;

    const auto fits = [this] (const clap_audio_buffer_t& buffer, bool isInput)
    {
        // The buffer's channel count must equal the bus's current count, which selectPortConfig
        // sets.
        if (buffer.data32 == nullptr || (int) buffer.channel_count != processor->getChannelCountOfBus (isInput, 0))
            return false;

        // Every channel pointer is checked, since the copy and the processor write through all of
        // them.
        return std::all_of (buffer.data32, buffer.data32 + buffer.channel_count, [] (const float* channel) { return channel != nullptr; });
    };

    return fits (p.audio_inputs[0], true) && fits (p.audio_outputs[0], false);
}

void ClapPlugin::copyInputToOutput (const clap_process_t& p) noexcept
{
    if (p.frames_count == 0)
        return;

    const auto& in = p.audio_inputs[0];
    auto& out = p.audio_outputs[0];
    const auto frames = (int) p.frames_count;

    for (uint32_t channel = 0; channel < in.channel_count; ++channel)
    {
        const auto* source = in.data32[channel];
        auto* destination = out.data32[channel];

        // A constant channel need only hold its value in the first sample.
        if ((in.constant_mask & (uint64_t (1) << channel)) != 0)
            juce::FloatVectorOperations::fill (destination, source[0], frames);
        else if (source != destination)
            juce::FloatVectorOperations::copy (destination, source, frames);
    }

    // Every output channel is now written in full, so none is marked constant.
    out.constant_mask = 0;
}

void ClapPlugin::silenceOutput (const clap_process_t& p) noexcept
{
    if (p.frames_count == 0)
        return;

    auto& out = p.audio_outputs[0];

    for (uint32_t channel = 0; channel < out.channel_count; ++channel)
        juce::FloatVectorOperations::clear (out.data32[channel], (int) p.frames_count);

    // All output samples are zero, so every channel is flagged constant: two channels give the
    // mask 0b11.
    out.constant_mask = (uint64_t (1) << out.channel_count) - 1;
}

void ClapPlugin::runProcessor (const clap_process_t& p, uint32_t start, uint32_t end) noexcept
{
    const auto& out = p.audio_outputs[0];
    // blockView points at the output channels from start, without copying, for end minus start
    // frames.
    blockView.setDataToReferTo (out.data32, (int) out.channel_count, (int) start, (int) (end - start));
    // The processor gets an empty MIDI buffer; no note events are passed in.
    processor->processBlock (blockView, noMidi);
}

//==============================================================================
uint32_t ClapPlugin::countAudioPorts (bool) const noexcept
{
    // One port in each direction, matching buffersMatchLayout's check.
    return 1;
}

bool ClapPlugin::getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t* info) const noexcept
{
    if (processor == nullptr || index != 0 || info == nullptr)
        return false;

    const auto channels = processor->getChannelCountOfBus (isInput, 0);
    const auto otherChannels = processor->getChannelCountOfBus (! isInput, 0);

    *info = {};
    info->id = 0;
    copyText (processor->getBus (isInput, 0)->getName(), info->name);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = (uint32_t) channels;
    info->port_type = portType (channels);
    // Equal counts pair the port in place with port 0 on the other side. Mono to Stereo, with 1
    // against 2, has no pair.
    info->in_place_pair = channels == otherChannels ? 0 : CLAP_INVALID_ID;
    return true;
}

uint32_t ClapPlugin::countPortConfigs() const noexcept
{
    return (uint32_t) portConfigs.size();
}

bool ClapPlugin::getPortConfig (uint32_t index, clap_audio_ports_config_t* config) const noexcept
{
    if (index >= portConfigs.size() || config == nullptr)
        return false;

    const auto& chosen = portConfigs[index];
    *config = {};
    config->id = chosen.id;
    copyText (chosen.name, config->name);
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = (uint32_t) chosen.inputChannels;
    config->main_input_port_type = portType (chosen.inputChannels);
    config->has_main_output = true;
    config->main_output_channel_count = (uint32_t) chosen.outputChannels;
    config->main_output_port_type = portType (chosen.outputChannels);
    return true;
}

bool ClapPlugin::selectPortConfig (clap_id configId)
{
    // Configs are found by id, not by their place in the list.
    const auto chosen = std::find_if (portConfigs.begin(), portConfigs.end(), [configId] (const auto& c) { return c.id == configId; });

    // The layout may only change while inactive.
    if (processor == nullptr || active || chosen == portConfigs.end())
        return false;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (chosen->inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (chosen->outputChannels));
    // The processor may refuse the layout, and its answer goes to the host.
    return processor->setBusesLayout (layout);
}

//==============================================================================
juce::AudioProcessorParameter* ClapPlugin::parameterFor (clap_id paramId) const noexcept
{
    // Ids are indices, so anything at or past the list's end has no parameter.
    return paramId < parameters.size() ? parameters[paramId] : nullptr;
}

uint32_t ClapPlugin::countParams() const noexcept
{
    return (uint32_t) parameters.size();
}

bool ClapPlugin::getParamInfo (uint32_t index, clap_param_info_t* info) const noexcept
{
    auto* parameter = parameterFor (index);

    if (parameter == nullptr || info == nullptr)
        return false;

    *info = {};
    info->id = index; // a parameter's index is its id, stable across versions
    // Only automatable parameters carry the automatable flag.
    info->flags = parameter->isAutomatable() ? CLAP_PARAM_IS_AUTOMATABLE : 0;

    // The host's bypass button then runs the processor's own click-free bypass.
    if (parameter == processor->getBypassParameter())
        info->flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;

    // No cookie is given, so the host passes none back with its events.
    info->cookie = nullptr;
    // The name is cut to leave room for the terminator in CLAP_NAME_SIZE.
    copyText (parameter->getName (CLAP_NAME_SIZE - 1), info->name);
    // Values are exchanged normalised, between 0 and 1, whatever the parameter's own range.
    info->min_value = 0.0;
    info->max_value = 1.0;
    // The default is the parameter's normalised default.
    info->default_value = parameter->getDefaultValue();
    return true;
}

bool ClapPlugin::getParamValue (clap_id paramId, double* value) const noexcept
{
    auto* parameter = parameterFor (paramId);

    if (parameter == nullptr || value == nullptr)
        return false;

    *value = parameter->getValue();
    return true;
}

bool ClapPlugin::paramValueToText (clap_id paramId, double value, char* display, uint32_t size) const
{
    auto* parameter = parameterFor (paramId);

    if (parameter == nullptr || display == nullptr || size == 0)
        return false;

    // The text is limited to size minus one characters, and copyToUTF8 then fits it into the
    // host's buffer with its terminator.
    parameter->getText ((float) value, (int) size - 1).copyToUTF8 (display, size);
    return true;
}

bool ClapPlugin::paramTextToValue (clap_id paramId, const char* display, double* value) const
{
    auto* parameter = parameterFor (paramId);

    // A display string the helper cannot turn into text refuses the call, as do an unknown id and
    // a null value.
    const auto text = torsel::stringFromUntrustedBytes (display);

    if (parameter == nullptr || ! text.has_value() || value == nullptr)
        return false;

    *value = parameter->getValueForText (*text);
    return true;
}

void ClapPlugin::applyParameterEvent (const clap_event_header_t& header) noexcept
{
    const auto& event = reinterpret_cast<const clap_event_param_value_t&> (header);

    // The host's own change: the processor takes it without telling the host back.
    if (auto* parameter = parameterFor (event.param_id); parameter != nullptr && std::isfinite (event.value))
        parameter->setValue ((float) juce::jlimit (0.0, 1.0, event.value));
}

void ClapPlugin::flushParams (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (processor == nullptr)
        return;

    // Outside process the same events apply with no audio, and the processor's changes are still
    // sent back.
    for (uint32_t i = 0, n = eventCount (in); i < n; ++i)
        if (const auto* header = in->get (in, i); isParameterValueEvent (header))
            applyParameterEvent (*header);

    if (out != nullptr)
        outgoing.moveTo (*out);
}

void ClapPlugin::requestFlush() const
{
    // Without the params extension, or its request_flush, nothing is sent and changes wait for the
    // next process or flush.
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t* stream)
{
    if (processor == nullptr || stream == nullptr)
        return false;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return writeWholeBlock (*stream, state);
}

bool ClapPlugin::loadState (const clap_istream_t* stream)
{
    juce::MemoryBlock state;

    // The stream is refused when it is unreadable, longer than largestState, or not XML with the
    // product's tag; the processor is then left untouched.
    if (processor == nullptr || stream == nullptr || ! readWholeStream (*stream, state, largestState) || ! isOwnState (state))
        return false;

    // The host asked for these values; it rereads them rather than record them as changes.
    outgoing.setMuted (true);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    outgoing.setMuted (false);

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

uint32_t ClapPlugin::getLatency() const noexcept
{
    // A negative latency is reported as 0, and before init the latency is 0.
    return processor != nullptr ? (uint32_t) juce::jmax (0, processor->getLatencySamples()) : 0;
}

void ClapPlugin::onTimer (clap_id timerId)
{
    // Before init there is no event loop, so timer and fd calls are ignored.
    if (eventLoop != nullptr)
        eventLoop->onTimer (timerId);
}

void ClapPlugin::onFd (int fd)
{
    if (eventLoop != nullptr)
        eventLoop->onFd (fd);
}
} // namespace ostravel::clap
