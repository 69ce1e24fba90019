/*
 * Tests SharedData in two parts: the static tintImage brightness/contrast mapping, and the
 * reference-counted instance that decodes twelve embedded PNG images on demand and re-tints them.
 * The fixture decodes the same resources directly in freshSlots() and reads the instance's twelve
 * image fields in slotsOf(), both in one fixed order, so slot i of each can be compared index by
 * index. A pass given an empty callback runs synchronously. A pass given a callback runs on the
 * image-update thread and is awaited by pumping the message loop until that thread stops.
 */
#include "support/DataFolderSandbox.h"
#include "support/ImageTestHelpers.h"
#include "support/MessagePump.h"

#include "BinaryData.h"
#include "engine/OstravelProcessor.h"
#include "framework/images/SharedData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Wraps ImageFileFormat::loadFrom, which returns an invalid (null) image when the bytes cannot be
// decoded.
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

using testsupport::samePixels;

// One row of the parameterised tint test: the tint settings, an input value used for the
// component, and the value each tinted RGB component must take.
struct TintCase
{
    float brightness;
    float contrast;
    juce::uint8 component;
    juce::uint8 expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing case in its
// output instead of printing raw bytes.
void PrintTo (const TintCase& c, std::ostream* out)
{
    *out << "brightness " << c.brightness << ", contrast " << c.contrast << ": " << (int) c.component << " gives " << (int) c.expected;
}

class TintFormula : public testing::TestWithParam<TintCase> {};

// The grey pixel checks that red, green and blue map the same way. The second pixel, with its
// other channels fixed at 0 and 255, checks that red is mapped independently of them. The final
// check on the source requires tintImage to leave its input's pixels unchanged.
TEST_P (TintFormula, MapsEachColourComponentAndKeepsAlpha)
{
    const auto& c = GetParam();
    const juce::Colour pixels[] = {
        juce::Colour (c.component, c.component, c.component, (juce::uint8) 255),
        juce::Colour (c.component, (juce::uint8) 0, (juce::uint8) 255, (juce::uint8) 255),
    };

    juce::Image source (juce::Image::ARGB, 2, 1, true);
    source.setPixelAt (0, 0, pixels[0]);
    source.setPixelAt (1, 0, pixels[1]);

    const auto tinted = SharedData::tintImage (source, c.brightness, c.contrast);
    ASSERT_TRUE (tinted.isValid());

    const auto grey = tinted.getPixelAt (0, 0);
    EXPECT_EQ (grey.getRed(), c.expected);
    EXPECT_EQ (grey.getGreen(), c.expected);
    EXPECT_EQ (grey.getBlue(), c.expected);
    EXPECT_EQ (grey.getAlpha(), 255);
    EXPECT_EQ (tinted.getPixelAt (1, 0).getRed(), c.expected);

    EXPECT_EQ (source.getPixelAt (0, 0), pixels[0]) << "the source must stay as it was";
}

// Read from the table: 0,0 is identity (77 stays 77); brightness 0.5 adds 64 (0 gives 64, 100
// gives 164) and clamps at 255 (200 gives 255); contrast 0.5 keeps 0, 128 and 255 but pushes 160
// out to 175; both at -0.5 take 128 to 64 and 255 to 149; a NaN brightness yields 0.
INSTANTIATE_TEST_SUITE_P (
    Examples, TintFormula,
    testing::Values (
        TintCase { 0.0f, 0.0f, 77, 77 },
        TintCase { 0.5f, 0.0f, 200, 255 },
        TintCase { 0.5f, 0.0f, 0, 64 },
        TintCase { 0.5f, 0.0f, 100, 164 },
        TintCase { 0.0f, 0.5f, 128, 128 },
        TintCase { 0.0f, 0.5f, 0, 0 },
        TintCase { 0.0f, 0.5f, 255, 255 },
        TintCase { 0.0f, 0.5f, 160, 175 },
        TintCase { -0.5f, -0.5f, 128, 64 },
        TintCase { -0.5f, -0.5f, 255, 149 },
        TintCase { -0.5f, -0.5f, 0, 0 },
        TintCase { std::nanf (""), 0.0f, 200, 0 }));

// Alpha is compared pixel by pixel over a real knob image for three combinations. ASSERT stops at
// the first differing pixel, so a failure prints one coordinate. An empty source must come back as
// an invalid image.
TEST (SharedDataTint, NeverChangesAlpha)
{
    const auto knob = decode (BinaryData::knob_3_png, BinaryData::knob_3_pngSize);

    for (const auto [brightness, contrast] : { std::pair { 0.5f, 0.5f }, std::pair { -0.5f, -0.5f }, std::pair { 0.5f, -0.5f } })
    {
        const auto tinted = SharedData::tintImage (knob, brightness, contrast);

        for (int y = 0; y < knob.getHeight(); ++y)
            for (int x = 0; x < knob.getWidth(); ++x)
                ASSERT_EQ (tinted.getPixelAt (x, y).getAlpha(), knob.getPixelAt (x, y).getAlpha()) << x << "," << y;
    }

    EXPECT_FALSE (SharedData::tintImage ({}, 0.5f, 0.5f).isValid());
}

//==============================================================================
class SharedDataInstance : public testing::Test
{
protected:
    /** The slots as decoded straight from the resources, in declaration order. */
    static std::vector<juce::Image> freshSlots()
    {
        return { decode (BinaryData::background_png, BinaryData::background_pngSize),
                 decode (BinaryData::plain_strip_png, BinaryData::plain_strip_pngSize),
                 decode (BinaryData::knob_black_png, BinaryData::knob_black_pngSize),
                 decode (BinaryData::switch_on_png, BinaryData::switch_on_pngSize),
                 decode (BinaryData::switch_off_png, BinaryData::switch_off_pngSize),
                 decode (BinaryData::knob_blue_png, BinaryData::knob_blue_pngSize),
                 decode (BinaryData::knob_green_png, BinaryData::knob_green_pngSize),
                 decode (BinaryData::knob_purple_png, BinaryData::knob_purple_pngSize),
                 decode (BinaryData::knob_orange_png, BinaryData::knob_orange_pngSize),
                 decode (BinaryData::knob_red_png, BinaryData::knob_red_pngSize),
                 decode (BinaryData::knob_yellow_png, BinaryData::knob_yellow_pngSize),
                 decode (BinaryData::knob_3_png, BinaryData::knob_3_pngSize) };
    }

    // Uses the same order as freshSlots(), so index 9 is knobRed, 3 is switchOn and 11 is knob3 in
    // both vectors; a new image field has to be added to both lists at the same position.
    static std::vector<juce::Image> slotsOf (const SharedData& data)
    {
        return { data.background, data.panelBackground, data.knobBlack, data.switchOn, data.switchOff, data.knobBlue,
                 data.knobGreen, data.knobPurple, data.knobOrange, data.knobRed, data.knobYellow, data.knob3 };
    }

    /** Runs the message loop until the image-update thread has ended. */
    static bool waitForPassToEnd (SharedData& data)
    {
        // The loop must keep running because a threaded pass calls back with the MessageManager
        // locked. Returns false if the thread was still running when the 20000 limit given to
        // pumpUntil ran out.
        return testsupport::pumpUntil ([&] { return ! data.isThreadRunning(); }, 20000);
    }

    testing_data::ScopedOfflineDataFolder sandbox;
};

// While any shared_ptr is held, getInstance returns the same object. Nothing is decoded before
// ensureImagesLoaded, and the decode happens once for both holders. After the last holder lets go,
// a new instance starts undecoded with its pass count at zero.
TEST_F (SharedDataInstance, IsSharedWhileHeldAndMadeAgainAfterwards)
{
    auto first = SharedData::getInstance();
    auto second = SharedData::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->getThreadName(), "OstravelGraphicUpdate");
    EXPECT_FALSE (first->isThreadRunning());
    EXPECT_EQ (first->brightness, 0.0f);
    EXPECT_EQ (first->contrast, 0.0f);

    for (const auto& slot : slotsOf (*first))
        EXPECT_FALSE (slot.isValid()) << "nothing is decoded before the images are needed";

    first->ensureImagesLoaded();
    second->ensureImagesLoaded();
    EXPECT_EQ (first->getNumPassesRun(), 1) << "decoded once for both shares";

    const auto expected = freshSlots();
    const auto slots = slotsOf (*first);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE (samePixels (slots[i], expected[i])) << "slot " << i;

    // The weak_ptr does not keep the instance alive, so expired() proves the two shares were its
    // only owners.
    const std::weak_ptr<SharedData> gone = first;
    first.reset();
    second.reset();
    EXPECT_TRUE (gone.expired());

    const auto third = SharedData::getInstance();
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->getNumPassesRun(), 0);
    EXPECT_FALSE (third->knob3.isValid());
    third->ensureImagesLoaded();
    EXPECT_TRUE (third->knob3.isValid());
}

// The same lifetime rule seen through processors: two live processors share one instance, it dies
// with them, and a later processor gets a fresh, undecoded one.
TEST_F (SharedDataInstance, ProcessorsShareOneInstanceAndTheNextOneGetsANewInstance)
{
    std::weak_ptr<SharedData> firstInstance;
    {
        OstravelProcessor a;
        OstravelProcessor b;
        ASSERT_NE (a.getSharedData(), nullptr);
        EXPECT_EQ (a.getSharedData(), b.getSharedData());
        firstInstance = a.getSharedData();
    }

    EXPECT_TRUE (firstInstance.expired());

    OstravelProcessor c;
    ASSERT_NE (c.getSharedData(), nullptr);
    EXPECT_EQ (c.getSharedData()->getNumPassesRun(), 0) << "constructing a processor decodes nothing";
    EXPECT_FALSE (c.getSharedData()->background.isValid());
    c.getSharedData()->ensureImagesLoaded();
    EXPECT_TRUE (c.getSharedData()->background.isValid());
}

// startLoadingImages is expected to size every slot before it returns, while the pixels are only
// certain after waitForImages. The second call starts no second pass.
TEST_F (SharedDataInstance, StartingTheDecodeGivesTheSizesAtOnceAndWaitingGivesThePixels)
{
    const auto data = SharedData::getInstance();
    // No images exist yet, so this only records the tint for the coming decode.
    data->updateImages (0.25f, -0.25f, {});

    data->startLoadingImages();
    data->startLoadingImages();
    EXPECT_EQ (data->getNumPassesRun(), 1);

    const auto expected = freshSlots();
    auto slots = slotsOf (*data);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (slots[i].getBounds(), expected[i].getBounds()) << "slot " << i;

    data->waitForImages();
    slots = slotsOf (*data);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE (samePixels (slots[i], SharedData::tintImage (expected[i], 0.25f, -0.25f))) << "slot " << i;
}

// The synchronous updateImages, issued while the background decode runs, counts as a second pass
// and leaves fully tinted pixels, so it cannot finish before the decode does.
TEST_F (SharedDataInstance, APassOrTheLastShareWaitsForADecodeInTheBackground)
{
    auto data = SharedData::getInstance();
    data->startLoadingImages();
    data->updateImages (0.0f, 0.5f, {}); // a synchronous pass
    EXPECT_EQ (data->getNumPassesRun(), 2);
    EXPECT_TRUE (samePixels (data->knobRed, SharedData::tintImage (freshSlots()[9], 0.0f, 0.5f)));

    // Deleted while its images are still being decoded.
    data.reset();
    // The temporary is the only share of a new instance and is released at the end of this
    // statement, so the instance is destroyed just after its decode starts. The test passes if
    // that destruction returns.
    SharedData::getInstance()->startLoadingImages();
}

TEST_F (SharedDataInstance, TintRequestedBeforeTheFirstDecodeIsAppliedByIt)
{
    const auto data = SharedData::getInstance();

    data->updateImages (0.25f, -0.25f, {});
    EXPECT_EQ (data->getNumPassesRun(), 0) << "nothing to re-tint yet";
    EXPECT_FALSE (data->knob3.isValid());

    data->ensureImagesLoaded();
    data->ensureImagesLoaded();
    EXPECT_EQ (data->getNumPassesRun(), 1);

    const auto expected = freshSlots();
    const auto slots = slotsOf (*data);

    // A sample of slots: the first, a switch image and the last.
    for (size_t i : { 0u, 4u, 11u })
        EXPECT_TRUE (samePixels (slots[i], SharedData::tintImage (expected[i], 0.25f, -0.25f))) << "slot " << i;
}

// An empty std::function keeps the pass on the calling thread, so the image thread never starts.
// Two identical tints give the same pixels as one, so each pass tints from the decoded originals
// rather than from the previous result, and 0,0 restores them exactly.
TEST_F (SharedDataInstance, PassWithoutCallbackRunsOnTheCallingThreadAndNeverAccumulates)
{
    const auto data = SharedData::getInstance();
    data->ensureImagesLoaded();
    const auto passesBefore = data->getNumPassesRun();

    data->updateImages (0.25f, -0.25f, {});
    data->updateImages (0.25f, -0.25f, {});

    EXPECT_EQ (data->getNumPassesRun(), passesBefore + 2);
    EXPECT_FALSE (data->isThreadRunning());

    const auto expected = freshSlots();
    const auto slots = slotsOf (*data);

    for (size_t i : { 0u, 3u, 11u })
        EXPECT_TRUE (samePixels (slots[i], SharedData::tintImage (expected[i], 0.25f, -0.25f))) << "slot " << i;

    data->updateImages (0.0f, 0.0f, {});

    for (size_t i : { 0u, 3u, 11u })
        EXPECT_TRUE (samePixels (slotsOf (*data)[i], expected[i])) << "slot " << i << " after the reset";
}

TEST_F (SharedDataInstance, CallbackRunsOnTheImageThreadWithTheMessageManagerLocked)
{
    const auto data = SharedData::getInstance();
    bool calledOnImageThread = false;
    bool messageManagerLocked = false;
    int calls = 0;

    data->updateImages (0.1f, 0.0f, [&]
    {
        ++calls;
        // SharedData is itself the juce::Thread, so comparing with data.get() identifies the image
        // thread.
        calledOnImageThread = juce::Thread::getCurrentThread() == data.get();
        messageManagerLocked = juce::MessageManager::existsAndIsLockedByCurrentThread();
    });

    ASSERT_TRUE (waitForPassToEnd (*data));
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (calledOnImageThread);
    EXPECT_TRUE (messageManagerLocked);
    EXPECT_TRUE (samePixels (data->switchOn, SharedData::tintImage (freshSlots()[3], 0.1f, 0.0f)));
}

// guardedBy ties the callback to a component. The window is deleted right after the pass starts,
// so the pass still counts as run but the callback is skipped. With a live component the callback
// runs.
TEST_F (SharedDataInstance, GuardedCallbackDoesNothingOnceItsWindowIsGone)
{
    const auto data = SharedData::getInstance();
    const auto passesBefore = data->getNumPassesRun();
    int calls = 0;

    auto window = std::make_unique<juce::Component>();
    data->updateImages (0.1f, 0.0f, SharedData::guardedBy (*window, [&] { ++calls; }));
    window.reset(); // the editor closes while the pass runs

    ASSERT_TRUE (waitForPassToEnd (*data));
    EXPECT_EQ (data->getNumPassesRun(), passesBefore + 1);
    EXPECT_EQ (calls, 0);

    juce::Component liveWindow;
    data->updateImages (0.0f, 0.0f, SharedData::guardedBy (liveWindow, [&] { ++calls; }));
    ASSERT_TRUE (waitForPassToEnd (*data));
    EXPECT_EQ (calls, 1);
}

// The only share is dropped on the message thread, which is the thread the callback would need.
// The test expects the callback to be dropped instead of the destruction waiting for it.
TEST_F (SharedDataInstance, ReleasingTheLastShareDuringAPassDoesNotWaitForTheMessageThread)
{
    auto data = SharedData::getInstance();
    ASSERT_EQ (data.use_count(), 1) << "this test must hold the only share";
    int calls = 0;

    // The callback would need the message thread, which is busy deleting the instance here.
    data->updateImages (0.1f, 0.0f, [&] { ++calls; });
    data.reset();

    // Gives any queued callback the chance to run and show up in calls.
    testsupport::pumpMessages (50);
    EXPECT_EQ (calls, 0);
}

// The threaded pass's callback needs the message thread, which is busy in the synchronous call.
// That call must still return, and, being later, its 0,0 tint leaves knob3 as the untinted
// original.
TEST_F (SharedDataInstance, SynchronousPassDuringAThreadedPassWaitsOnlyForTheImages)
{
    const auto data = SharedData::getInstance();

    data->updateImages (0.3f, 0.0f, [] {});
    data->updateImages (0.0f, 0.0f, {}); // on the message thread, while the other pass runs

    ASSERT_TRUE (waitForPassToEnd (*data));
    EXPECT_TRUE (samePixels (data->knob3, freshSlots()[11]));
}
} // namespace
