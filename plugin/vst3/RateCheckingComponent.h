#pragma once

#include <pluginterfaces/base/ipluginbase.h>

/** Creates a class of JUCE's factory. The audio component comes behind a front whose
    setupProcessing refuses sample rates the DSP is not made for (kInvalidArgument, and JUCE's
    component never sees them), whose setState passes on only states JUCE's wrapper reads
    safely (setCheckedState), whose process takes the host's parameter changes without a lock,
    runs the usual blocks on the direct path and never waits for the callback lock
    (DirectAudioPath), and whose activation, setup and bus changes hold that lock, so that no
    block runs while they prepare the processor; every other call and interface goes straight
    to JUCE's. */
Steinberg::tresult createRateCheckingInstance (Steinberg::IPluginFactory& juceFactory, Steinberg::FIDString cid,
                                              Steinberg::FIDString iid, void** obj);
