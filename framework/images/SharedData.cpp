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
} // namespace

/** One decode of the twelve slots' images, tinted. The images exist, at their final sizes, as
    soon as it is made; their pixels are decoded by a few helper threads and by whoever calls
    finish(), which returns once all of them are there. The eight filmstrips dominate and are
    independent, so the threads share the slots (decoding is inflate, pixel conversion and
    the first writes to fresh memory, all on the CPU). */
class SharedData::SlotDecode
{
public:
    SlotDecode (float brightness, float contrast)
    {
        const torsel::ImageTint tint (brightness, contrast);

        for (const auto& slot : slotsInPassOrder())
            decodes.push_back (std::make_unique<torsel::EmbeddedImage> (slot.data, (size_t) slot.size, tint));

        const auto helperCount = juce::jlimit (0, 3, usableProcessors() - 1);

        for (int i = 0; i < helperCount; ++i)
            helpers.emplace_back ([this] { decodeWhatIsLeft(); });
    }

    ~SlotDecode()
    {
        next = decodes.size(); // nobody takes another image
        joinHelpers();
    }

    void finish()
    {
        decodeWhatIsLeft();
        joinHelpers();
    }

    /** The slot's image in pass order: null once its data turned out to be bad. */
    juce::Image getImage (size_t index) const { return decodes[index]->getImage(); }

private:
    void decodeWhatIsLeft()
    {
        for (auto i = next++; i < decodes.size(); i = next++)
            decodes[i]->decodePixels();
    }

    void joinHelpers()
    {
        for (auto& helper : helpers)
            if (helper.joinable())
                helper.join();
    }

    std::vector<std::unique_ptr<torsel::EmbeddedImage>> decodes;
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> helpers;
};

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

void SharedData::startLoadingImages()
{
    const juce::ScopedLock sl (passLock);

    if (imagesDecoded)
        return;

    pendingDecode = std::make_unique<SlotDecode> (brightness, contrast);
    assignSlots (*pendingDecode);
    imagesDecoded = true;
    pixelsPending = true;
    ++passesRun;
}

void SharedData::waitForImages()
{
    if (! pixelsPending)
        return;

    const juce::ScopedLock sl (passLock);
    finishPendingDecode();
}

void SharedData::ensureImagesLoaded()
{
    startLoadingImages();
    waitForImages();
}

void SharedData::loadImages()
{
    const juce::ScopedLock sl (passLock);
    finishPendingDecode();
    decodeAllSlots (0.0f, 0.0f);
}

void SharedData::finishPendingDecode()
{
    if (pendingDecode == nullptr)
        return;

    pendingDecode->finish();
    assignSlots (*pendingDecode); // a slot whose data was bad becomes null
    pendingDecode.reset();
    pixelsPending = false;
}

void SharedData::decodeAllSlots (float slotBrightness, float slotContrast)
{
    SlotDecode decode (slotBrightness, slotContrast);
    decode.finish();
    assignSlots (decode);

    // The images this pass replaced, and libpng's buffers, may have been allocated in the
    // arenas of other threads, where the allocator would keep their memory resident.
    malloc_trim (0);
}

void SharedData::assignSlots (const SlotDecode& decode)
{
    const auto& slots = slotsInPassOrder();

    for (size_t i = 0; i < slots.size(); ++i)
        this->*slots[i].image = decode.getImage (i);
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
    finishPendingDecode();
    decodeAllSlots (brightness, contrast);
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
