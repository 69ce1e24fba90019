#include "SharedData.h"

#include "BinaryData.h"
#include "ImageDecoder.h"

#include <malloc.h>
#include <sched.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
struct ImageSlot
{
    juce::Image SharedData::*image;
    const char* data;
    int size;
};

/** The twelve slots in the order every pass visits them. */
const std::array<ImageSlot, 12>& slotsInPassOrder()
{
    static const std::array<ImageSlot, 12> slots { {
        { &SharedData::background, BinaryData::background_png, BinaryData::background_pngSize },
        { &SharedData::panelBackground, BinaryData::plain_strip_png, BinaryData::plain_strip_pngSize },
        { &SharedData::knobBlack, BinaryData::knob_black_png, BinaryData::knob_black_pngSize },
        { &SharedData::knobBlue, BinaryData::knob_blue_png, BinaryData::knob_blue_pngSize },
        { &SharedData::knobGreen, BinaryData::knob_green_png, BinaryData::knob_green_pngSize },
        { &SharedData::knobPurple, BinaryData::knob_purple_png, BinaryData::knob_purple_pngSize },
        { &SharedData::knobOrange, BinaryData::knob_orange_png, BinaryData::knob_orange_pngSize },
        { &SharedData::knobRed, BinaryData::knob_red_png, BinaryData::knob_red_pngSize },
        { &SharedData::knobYellow, BinaryData::knob_yellow_png, BinaryData::knob_yellow_pngSize },
        { &SharedData::knob3, BinaryData::knob_3_png, BinaryData::knob_3_pngSize },
        { &SharedData::switchOn, BinaryData::switch_on_png, BinaryData::switch_on_pngSize },
        { &SharedData::switchOff, BinaryData::switch_off_png, BinaryData::switch_off_pngSize },
    } };
    return slots;
}

/** The processors this process may run on (a host or user may have narrowed them). */
int usableProcessors()
{
    cpu_set_t set;
    return sched_getaffinity (0, sizeof (set), &set) == 0 ? CPU_COUNT (&set) : 1;
}

/** Every slot's image decoded and tinted, in pass order. The eight filmstrips dominate and
    are independent, so a few threads share the slots (decoding is inflate, pixel conversion
    and the first writes to fresh memory, all on the CPU). */
std::array<juce::Image, 12> decodeSlots (float brightness, float contrast)
{
    const auto& slots = slotsInPassOrder();
    const torsel::ImageTint tint (brightness, contrast);
    std::array<juce::Image, 12> images;
    std::atomic<size_t> next { 0 };

    const auto work = [&]
    {
        for (auto i = next++; i < slots.size(); i = next++)
            images[i] = torsel::decodeEmbeddedImage (slots[i].data, (size_t) slots[i].size, tint);
    };

    const auto helpers = (size_t) juce::jlimit (0, 3, usableProcessors() - 1);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back (work);

    work();

    for (auto& thread : threads)
        thread.join();

    return images;
}
} // namespace

std::shared_ptr<SharedData> SharedData::getInstance()
{
    // One per process and deliverable: the holder lives inside this binary.
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<SharedData> instance;
    };
    static Holder holder;

    // Held for the whole creation, so that a processor built at the same time waits and
    // then gets the same instance.
    const juce::SpinLock::ScopedLockType lock (holder.lock);

    if (auto live = holder.instance.lock())
        return live;

    std::shared_ptr<SharedData> share (new SharedData (juce::String (JucePlugin_Name) + "GraphicUpdate"));
    holder.instance = share;
    return share;
}

SharedData::SharedData (const juce::String& name) : juce::Thread (name)
{
}

SharedData::~SharedData()
{
    // The exit signal comes first, so a pass waiting for the message manager lock gives up
    // its callback; then we wait for the pass to end.
    stopThread (-1);
}

void SharedData::updateImages (float newBrightness, float newContrast, std::function<void()> newOnComplete)
{
    bool threaded = false;
    bool deferred = false;

    {
        const juce::ScopedLock sl (passLock);
        brightness = newBrightness;
        contrast = newContrast;
        onComplete = std::move (newOnComplete);
        threaded = onComplete != nullptr;
        deferred = ! threaded && ! imagesDecoded;
    }

    if (threaded)
        startThread();
    else if (! deferred)
        run();
}

void SharedData::ensureImagesLoaded()
{
    const juce::ScopedLock sl (passLock);

    if (! imagesDecoded)
        decodeAndTint();
}

void SharedData::loadImages()
{
    assignSlots (decodeSlots (0.0f, 0.0f));
}

void SharedData::assignSlots (std::array<juce::Image, 12>&& images)
{
    const auto& slots = slotsInPassOrder();

    for (size_t i = 0; i < slots.size(); ++i)
        this->*slots[i].image = std::move (images[i]);

    // Images replaced by a later pass may have been allocated in a decoding thread's arena,
    // where the allocator would keep their memory resident for later use.
    malloc_trim (0);
}

juce::Image SharedData::tintImage (const juce::Image& source, float brightness, float contrast)
{
    if (! source.isValid())
        return {};

    auto result = source.createCopy();
    torsel::ImageTint (brightness, contrast).applyTo (result);
    return result;
}

void SharedData::run()
{
    std::function<void()> callback;

    {
        const juce::ScopedLock sl (passLock);
        decodeAndTint();
        callback = onComplete;
    }

    if (callback != nullptr)
        complete (callback);
}

void SharedData::decodeAndTint()
{
    assignSlots (decodeSlots (brightness, contrast));
    imagesDecoded = true;
    ++passesRun;
}

void SharedData::complete (const std::function<void()>& callback)
{
    // Gives up as soon as the thread is told to exit; re-entrant when the caller already
    // holds the lock (the callback may take it again itself).
    const juce::MessageManagerLock lock (this);

    if (lock.lockWasGained())
        callback();
}

std::function<void()> SharedData::guardedBy (juce::Component& owner, std::function<void()> callback)
{
    return [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), callback = std::move (callback)]
    {
        if (safeOwner != nullptr)
            callback();
    };
}
