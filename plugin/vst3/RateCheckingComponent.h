#pragma once

#include <pluginterfaces/base/ipluginbase.h>

/** Creates a class of JUCE's factory. The audio component comes behind a front whose
    setupProcessing refuses sample rates the DSP is not made for (kInvalidArgument, and JUCE's
    component never sees them) and whose setState passes on only states JUCE's wrapper reads
    safely (setCheckedState), and whose process runs the usual blocks on the direct path
    and never waits for the callback lock (DirectAudioPath); every other call and interface
    goes straight to JUCE's. */
Steinberg::tresult createRateCheckingInstance (Steinberg::IPluginFactory& juceFactory, Steinberg::FIDString cid,
                                              Steinberg::FIDString iid, void** obj);
