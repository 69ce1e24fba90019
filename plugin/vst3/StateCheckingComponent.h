#pragma once

#include <pluginterfaces/base/ipluginbase.h>

/** Creates JUCE's audio component behind a front that reads each component state the host
    hands to setState (at most a few megabytes), checks it with isReadableComponentState and
    passes only a readable one on, as a stream of exactly the bytes checked; any other state
    is refused with kResultFalse and the plug-in keeps its state. Every other call and
    interface goes straight to JUCE's component. */
Steinberg::tresult createStateCheckingComponent (Steinberg::IPluginFactory& juceFactory, Steinberg::FIDString cid,
                                                 Steinberg::FIDString iid, void** obj);
