#pragma once

#include <pluginterfaces/base/ipluginbase.h>

/** Puts a front before an audio component just created (*obj, as interface iid; the front
    takes over that reference and answers in its place): the front reads each component state
    the host hands to setState (at most a few megabytes), checks it with
    isReadableComponentState and passes only a readable one on, as a stream of exactly the bytes
    checked; any other state is refused with kResultFalse and the plug-in keeps its state. Every
    other call and interface goes straight to the component behind. */
Steinberg::tresult putStateCheckInFront (Steinberg::FIDString iid, void** obj);
