/*
 * Runs the plug-in. Parameters hand in values from any thread: master gain, mix and bypass take
 * them at once, while module values, the module order and reset requests wait in lock-free holders
 * until the audio thread's next piece. processBlock cuts each host block into pieces no longer
 * than the prepared size. processPiece fits the channel layout to a stereo core, which saves the
 * dry signal, runs the engine, then gain, mix, the optional clipper, the optional meter and the
 * bypass cross-fade. The scratch buffers are sized here in the constructor and in prepareToPlay,
 * never on the audio thread.
 */
#include "OstravelProcessor.h"

#include "ParameterCurves.h"
#include "ParameterMapping.h"
#include "framework/processor/StereoBufferHelpers.h"

#include <cmath>

OstravelProcessor::OstravelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    loadSettings();

    // The engine exists before the parameters are made, so the value each parameter sets in its
    // constructor passes takeParameterValue's null check and is marked for the engine.
    engine = std::make_unique<DspEngine>();
    engine->prepare ((float) getPreparedSampleRate());
    engine->reset();
    sizeScratchBuffers();

    lookAndFeel = std::make_unique<torsel::TorselLookAndFeel>();

    createParameters();
    loadInitPreset();
    // Gives the engine the init preset's module values and order before any block runs.
    applyHandedOverChanges();
    notifications.checkForUpdates();
}

OstravelProcessor::~OstravelProcessor() = default;

void OstravelProcessor::createParameters()
{
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& spec = parameterTable[(size_t) i];
        auto parameter = std::make_unique<FloatParameter> (spec.name, i, *this, spec.defaultValue);
        parameters[(size_t) i] = parameter.get();
        // addParameter takes ownership; the raw pointer kept in parameters stays valid for the
        // processor's life.
        addParameter (parameter.release());
    }
}

void OstravelProcessor::takeParameterValue (int index, float value) noexcept
{
    // Without an engine the value is dropped; prepareToPlay sends every parameter's value again.
    if (engine == nullptr)
        return;

    switch (index)
    {
        case ParameterIndex::masterMix:    masterMix.setTarget (value); break;
        case ParameterIndex::masterGain:   masterGain.setTarget (ParameterCurves::masterGain.gainAt (value)); break;
        // A value of 0.5 and above turns the bypass on.
        case ParameterIndex::masterBypass: setBypassed (! (value < 0.5f)); break;
        default:
            // A module value only marks its index, and the audio thread reads the current value
            // later, so several changes between blocks collapse into one. The flag records that a
            // module switch went below 0.5.
            parameterChanges.mark (index, parameterTable[(size_t) index].kind == ValueTextKind::moduleSwitch && value < 0.5f);
            break;
    }
}

void OstravelProcessor::reset()
{
    // Only a flag, so nothing is cleared under a running block; applyHandedOverChanges clears at
    // the audio thread's next piece.
    resetRequested = true;
}

void OstravelProcessor::clearSignalMemory() noexcept
{
    engine->clear();
    masterGain.reset (getPreparedSampleRate(), 0.01);
    masterMix.reset (getPreparedSampleRate(), 0.01);
    resetCorrelation();
}

void OstravelProcessor::applyHandedOverChanges() noexcept
{
    // The relaxed load skips the read-modify-write when nothing is requested; the exchange makes
    // each request clear the memory once.
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false))
        clearSignalMemory();

    // Copied once per piece, so a new order always starts at a piece boundary.
    engine->moduleOrder = moduleOrder.load();

    parameterChanges.take ([this] (int index, bool switchedOff) {
        // Read now rather than when marked, so the engine gets the latest value, limited to 0..1.
        const auto value = parameters[(size_t) index]->getValueForDsp();

        // Switched off and on again since the last block: the off still resets the module.
        if (switchedOff && ! (value < 0.5f))
            applyModuleParameter (*engine, index, 0.0f);

        applyModuleParameter (*engine, index, value);
    });
}

void OstravelProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    takePlaybackDetails (newSampleRate, maximumExpectedSamplesPerBlock);
    const auto rate = getPreparedSampleRate();
    sizeScratchBuffers();

    // One-pole coefficient with a 30 ms time constant. At 48000 Hz it is 1 - exp(-1/1440), about
    // 0.000694 per sample.
    correlationSmoothing = 1.0 - std::exp (-1.0 / (0.03 * rate));
    resetCorrelation();

    engine->prepare ((float) rate);

    masterGain.reset (rate, 0.01);
    masterMix.reset (rate, 0.01);

    // New modules carry their initial targets: every parameter's value again, for this rate.
    for (auto* parameter : getParameters())
        parameter->setValue (parameter->getValue());

    applyHandedOverChanges();
}

void OstravelProcessor::sizeScratchBuffers()
{
    // Resized only when the channel count or length differs, so repeated prepares at one block
    // size allocate nothing.
    for (auto* buffer : { &getWorkBuffer(), &dryBuffer })
        if (buffer->getNumChannels() != 2 || buffer->getNumSamples() != getPreparedBlockSize())
            buffer->setSize (2, getPreparedBlockSize());
}

void OstravelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host block longer than prepared runs in pieces of the prepared length, which the
    // scratch buffers hold: the audio thread never resizes them.
    const auto total = buffer.getNumSamples();
    const auto longest = getPreparedBlockSize();
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto start = 0;

    // A do-while, so a zero-length block still passes through processPiece once and handed-over
    // changes are applied. For example, 1000 samples with 512 prepared run as 512, then 488.
    do
    {
        const auto length = juce::jmin (longest, total - start);
        // Refers to the host's channel memory from offset start; no samples are copied.
        juce::AudioBuffer<float> piece (channels, buffer.getNumChannels(), start, length);
        processPiece (piece);
        start += length;
    } while (start < total);
}

void OstravelProcessor::processPiece (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto n = buffer.getNumSamples();

    // Runs before the layout checks, so changes are taken even for layouts the core does not
    // process.
    applyHandedOverChanges();

    // Clears outputs that have no input of their own, such as channel 1 with one input and two
    // outputs.
    for (auto channel = juce::jmin (ins, 2); channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    // One bad block from the host must not stay in the filters and delay lines for ever.
    torsel::silenceNonFinite (buffer, juce::jmin (ins, 2, buffer.getNumChannels()), n);

    auto& work = getWorkBuffer();

    if (ins == 2 && outs == 2)
    {
        processStereoBlock (buffer, n);
        return;
    }

    // Any other layout, such as no input or two inputs to one output, is left as it is after the
    // clearing and silencing above.
    if (ins != 1 || (outs != 1 && outs != 2))
        return;

    // With a mono input, both work channels get channel 0, so the stereo core runs unchanged.
    if (n > 0)
        for (int channel = 0; channel < 2; ++channel)
            work.copyFrom (channel, 0, buffer, 0, 0, n);

    processStereoBlock (work, n);

    if (outs == 1)
    {
        if (n > 0)
            torsel::copyMono (buffer, work, n);

        resetCorrelation(); // a mono output shows no correlation
    }
    else if (n > 0)
    {
        torsel::copyStereo (buffer, work, n);
    }
}

void OstravelProcessor::processStereoBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    takeBypassRequest();

    if (isFullyBypassed())
        return;

    // The dry copy is taken before the engine, so the mix and the bypass cross-fade both work
    // against the unprocessed input.
    if (numSamples > 0)
        torsel::copyStereo (dryBuffer, buffer, numSamples);

    if (engine != nullptr)
        engine->process (buffer.getArrayOfWritePointers(), numSamples);

    applyMasterGain (buffer, numSamples);
    applyMix (buffer, numSamples);

    if (softClipEnabled)
        applySoftClip (buffer, numSamples);

    if (stereoCorrelationEnabled)
        measureCorrelation (buffer, numSamples);

    applyBypassCrossFade (buffer, dryBuffer, numSamples);
}

void OstravelProcessor::applyMasterGain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    masterGain.forEachValue (numSamples, [left, right] (int i, float g) {
        left[i] *= g;
        right[i] *= g;
    });
}

void OstravelProcessor::applyMix (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* dryLeft = dryBuffer.getReadPointer (0);
    const auto* dryRight = dryBuffer.getReadPointer (1);

    masterMix.forEachValue (numSamples, [=] (int i, float m) {
        // m = 0 gives the dry signal and m = 1 the processed one. With dry 0.2 and wet 0.6 at m =
        // 0.25, the result is 0.3.
        left[i] = dryLeft[i] + (left[i] - dryLeft[i]) * m;
        right[i] = dryRight[i] + (right[i] - dryRight[i]) * m;
    });
}

static float softClip (float sample) noexcept
{
    // Worked in double. y has the sign of x because the bracket is positive, and y / (|y| + c)
    // with c > 0 stays below 1 in magnitude. For x = 1, y is about 3.2714 and the result about
    // 0.761.
    const auto x = (double) sample;
    const auto magnitude = std::abs (x);
    const auto y = x * (x * x * (0.215166815390934 * x * x * magnitude + 1.05622909486427) + magnitude + 1.0);
    return (float) (y / (std::abs (y) + 1.02718982441289));
}

void OstravelProcessor::applySoftClip (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = softClip (samples[i]);
    }
}

void OstravelProcessor::measureCorrelation (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    const auto k = correlationSmoothing;
    // Starts from the last published value, so a block with no samples publishes it again
    // unchanged.
    auto c = (double) correlation.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = (double) left[i];
        const auto r = (double) right[i];
        // Exponential running means of left power, right power and their product.
        correlationAverageLL += (l * l - correlationAverageLL) * k;
        correlationAverageRR += (r * r - correlationAverageRR) * k;
        correlationAverageLR += (l * r - correlationAverageLR) * k;

        const auto p = correlationAverageLL * correlationAverageRR;
        // The cross mean over the root of the power product: identical channels give 1 and
        // inverted ones -1. Below 1e-20 the cross mean is divided by 1e-10 instead, and the limit
        // keeps the result within -1..1.
        c = juce::jlimit (-1.0, 1.0, p > 1e-20 ? correlationAverageLR / std::sqrt (p) : correlationAverageLR / 1e-10);
    }

    // The editor reads the value every 55 ms; publishing the block's last value is enough.
    publishCorrelation ((float) c);
}

void OstravelProcessor::resetCorrelation() noexcept
{
    // Clears the running means too, so the meter starts over instead of continuing from the old
    // signal.
    correlationAverageLL = correlationAverageRR = correlationAverageLR = 0.0;
    publishCorrelation (0.0f);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstravelProcessor();
}
