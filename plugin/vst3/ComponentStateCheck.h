#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstddef>

/** Whether a component state is one JUCE's VST3 wrapper reads within its bytes: our chunk
    ("VC2!", a length that fits), optionally behind the VST2-compatible header ("VstW" with
    its size and version, then a "CcnK"/"FBCh" bank of this plug-in's id whose chunk size
    fits) and optionally followed by JUCE's private-data trailer (a size that fits, and a
    small property tree of plain values). Anything else, including a VST3 preset file, is
    refused: the wrapper trusts every size field in these formats. */
bool isReadableComponentState (const unsigned char* data, size_t size);

/** Hands a host's component state to the component only when it is readable: the stream is
    read (at most a few megabytes), checked with isReadableComponentState and passed on as a
    stream of exactly the bytes checked. Any other state is refused with kResultFalse and the
    plug-in keeps its state. */
Steinberg::tresult setCheckedState (Steinberg::Vst::IComponent& component, Steinberg::IBStream* state);
