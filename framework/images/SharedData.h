#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** The large GUI images, decoded once per process however many plug-in instances are open,
    and recoloured when the user changes the GUI brightness or contrast.

    Each processor holds a share from getInstance(); the last share deletes it. Nothing is
    decoded until the images are first needed: a host's plug-in scan and a project whose editor
    is never opened never pay for them. Call ensureImagesLoaded() before reading the image
    members, or startLoadingImages() and, before drawing them, waitForImages(). The thread is
    the image-update thread: one pass decodes the twelve images again, tints them and calls
    the completion callback.

    Completion callbacks run on the image-update thread with the message manager locked, and
    only while this object lives: destruction signals the thread first, which makes a pass
    that is still waiting for the message manager lock drop its callback instead of blocking
    the message thread that is deleting us. A callback that refers to a window should be
    wrapped with guardedBy(), so that it does nothing once the window is gone. */
class SharedData : public juce::Thread
{
public:
    /** The live instance, created when there is none (its images are not decoded yet). */
    static std::shared_ptr<SharedData> getInstance();

    ~SharedData() override;

    /** Stores the tint and the completion callback, then runs one pass: on the image-update
        thread when a callback is given, at once on the calling thread otherwise. Before the
        images were first decoded, a request without a callback only stores the tint, which
        the first decode then applies. Waits for the decoding and tinting of a pass that is
        running, never for its callback. */
    void updateImages (float newBrightness, float newContrast, std::function<void()> newOnComplete);

    /** Gives the image members their images, tinted with the stored brightness and contrast,
        unless a pass has done so already, and returns while their pixels are still being
        decoded by a few threads: the members' sizes are final, but nothing may draw them or
        read their pixels before waitForImages(). A first editor builds itself meanwhile. */
    void startLoadingImages();

    /** Returns once the pixels of the image members are decoded, decoding what is left on
        this thread. Cheap once they are. */
    void waitForImages();

    /** startLoadingImages() and waitForImages(): afterwards the image members are valid.
        Waits for a running pass. */
    void ensureImagesLoaded();

    /** Decodes every slot afresh from the embedded resources; a failed decode leaves a null image. */
    void loadImages();

    /** A copy of `source` with brightness (-0.5..0.5 moves colours by up to 64) and contrast
        (-0.5..0.5 scales them around 128) applied to red, green and blue; alpha is kept. */
    static juce::Image tintImage (const juce::Image& source, float brightness, float contrast);

    /** One pass: decode, tint when brightness or contrast is not 0, then the callback. */
    void run() override;

    /** Wraps a completion callback so that it does nothing once `owner` has been deleted. The
        check is safe because completion callbacks run with the message manager locked. */
    static std::function<void()> guardedBy (juce::Component& owner, std::function<void()> callback);

    /** How many passes have run since creation (synchronous or on the thread). */
    int getNumPassesRun() const noexcept { return passesRun.load(); }

    juce::Image background;
    juce::Image panelBackground;
    juce::Image knobBlack;
    juce::Image switchOn;
    juce::Image switchOff;
    juce::Image knobBlue;
    juce::Image knobGreen;
    juce::Image knobPurple;
    juce::Image knobOrange;
    juce::Image knobRed;
    juce::Image knobYellow;
    juce::Image knob3;
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::function<void()> onComplete;

private:
    explicit SharedData (const juce::String& name);

    /** Runs a pass's callback under the message manager lock, unless we are being stopped. */
    void complete (const std::function<void()>& callback);

    class SlotDecode;

    // Each called with passLock held.
    void decodeAndTint();
    void decodeAllSlots (float slotBrightness, float slotContrast);
    void finishPendingDecode();
    void assignSlots (const SlotDecode& decode);

    // Held while a pass decodes and tints and while updateImages stores new values, so that a
    // synchronous pass and a threaded one never write the slots at the same time.
    juce::CriticalSection passLock;
    bool imagesDecoded = false;                 // guarded by passLock
    std::unique_ptr<SlotDecode> pendingDecode;  // guarded by passLock
    std::atomic<bool> pixelsPending { false };  // a decode started by startLoadingImages() runs
    std::atomic<int> passesRun { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
