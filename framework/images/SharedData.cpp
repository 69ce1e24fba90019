#include "SharedData.h"

#include "BinaryData.h"

#include <array>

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

/** One colour component after the tint: truncated, and 0 for a NaN. */
juce::uint8 tintComponent (juce::uint8 component, float factor, float offset) noexcept
{
    const auto v = ((float) component - 128.0f) * factor + 128.0f + offset;

    if (! (v > 0.0f))
        return 0;

    return v > 255.0f ? (juce::uint8) 255 : (juce::uint8) (int) v;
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

    std::unique_ptr<SharedData> created (new SharedData (juce::String (JucePlugin_Name) + "GraphicUpdate"));
    created->loadImages();
    std::shared_ptr<SharedData> share (std::move (created));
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

    {
        const juce::ScopedLock sl (passLock);
        brightness = newBrightness;
        contrast = newContrast;
        onComplete = std::move (newOnComplete);
        threaded = onComplete != nullptr;
    }

    if (threaded)
        startThread();
    else
        run();
}

void SharedData::loadImages()
{
    for (const auto& slot : slotsInPassOrder())
        this->*slot.image = juce::ImageFileFormat::loadFrom (slot.data, (size_t) slot.size);
}

juce::Image SharedData::tintImage (const juce::Image& source, float brightness, float contrast)
{
    if (! source.isValid())
        return {};

    const auto offset = brightness * 128.0f;
    const auto k = contrast * 100.0f;
    const auto factor = ((k + 255.0f) * 259.0f) / ((259.0f - k) * 255.0f);

    auto result = source.createCopy();
    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < result.getHeight(); ++y)
    {
        for (int x = 0; x < result.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, juce::Colour (tintComponent (colour.getRed(), factor, offset),
                                                       tintComponent (colour.getGreen(), factor, offset),
                                                       tintComponent (colour.getBlue(), factor, offset),
                                                       colour.getAlpha()));
        }
    }

    return result;
}

void SharedData::run()
{
    std::function<void()> callback;

    {
        const juce::ScopedLock sl (passLock);
        loadImages();

        for (const auto& slot : slotsInPassOrder())
            if (brightness != 0.0f || contrast != 0.0f) // a NaN counts as not 0
                this->*slot.image = tintImage (this->*slot.image, brightness, contrast);

        callback = onComplete;
        ++passesRun;
    }

    if (callback != nullptr)
        complete (callback);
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
