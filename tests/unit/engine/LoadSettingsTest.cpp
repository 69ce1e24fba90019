/*
 * Checks what an OstravelProcessor reads, when it is constructed, from two XML settings files
 * written into a sandboxed settings folder. Flags and numbers come from the product file, and
 * mouse and GUI options come from the global file. Each test writes the files first and then
 * builds a processor, because a processor reads them when it is built. The fixture holds the
 * shared image data, so its decode pass count and tint can be compared before and after processors
 * are built. This shows that construction decodes nothing, and that a tint is applied when the
 * images are first decoded, or at once if they already were.
 */
#include "support/DataFolderSandbox.h"

#include "BinaryData.h"
#include "engine/OstravelProcessor.h"

#include <gtest/gtest.h>

using testing_data::ScopedDataFolder;
using testing_data::writeBytes;

namespace
{
class LoadSettings : public testing::Test
{
protected:
    // Writes a one-element XML document whose root tag carries the given attribute text verbatim,
    // so callers pass quoted name="value" pairs.
    void writeProductSettings (const std::string& attributes)
    {
        writeBytes (sandbox.settingsFolder().getChildFile ("Ostravel.oqs"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ostravel_GLOBAL_SETTINGS " + attributes + "/>\n");
    }

    // Same form as the product file, but with another file name and root tag; the tests put the
    // OQ- prefixed mouse and GUI flags here.
    void writeGlobalSettings (const std::string& attributes)
    {
        writeBytes (sandbox.settingsFolder().getChildFile ("Ombrique.oqs"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OMBRIQUE_GLOBAL_SETTINGS " + attributes + "/>\n");
    }

    // Provides the settings folder that the two writers fill before a test constructs its
    // processor.
    ScopedDataFolder sandbox;
    // Held across the processors of a test, so that its pass count is visible afterwards.
    std::shared_ptr<SharedData> images = SharedData::getInstance();
};

TEST_F (LoadSettings, NoFilesGiveTheDefaultsAndNoImagePass)
{
    // Taken before the processor exists, so the last check shows that construction with no files
    // ran no decode pass.
    const auto passesBefore = images->getNumPassesRun();
    OstravelProcessor processor;

    EXPECT_EQ (processor.getPreferences().getWindowScale(), 1.0);
    EXPECT_TRUE (processor.getAllowModulesToMove());
    EXPECT_FALSE (processor.isSoftClipEnabled());
    EXPECT_FALSE (processor.isStereoCorrelationEnabled());
    EXPECT_EQ (processor.getPreferences().getBrightness(), 0.0f);
    EXPECT_EQ (processor.getPreferences().getContrast(), 0.0f);
    EXPECT_FALSE (processor.getPreferences().isLeftHandedMouse());
    EXPECT_FALSE (processor.getPreferences().isGuiAccelerated());
    EXPECT_EQ (images->getNumPassesRun(), passesBefore);
}

TEST_F (LoadSettings, ReadsFlagsFromBothFiles)
{
    // Shows the accepted spellings: "0" reads false while "1", "yes" and "t" read true; the
    // Limiting attribute drives the soft clip switch.
    writeProductSettings ("AllowModulesToMove=\"0\" Limiting=\"1\" StereoCorrelation=\"yes\" WindowSize=\"1.5\"");
    writeGlobalSettings ("OQ-LHMouse=\"1\" OQ-AccelerateGUI=\"t\"");
    OstravelProcessor processor;

    EXPECT_FALSE (processor.getAllowModulesToMove());
    EXPECT_TRUE (processor.isSoftClipEnabled());
    EXPECT_TRUE (processor.isStereoCorrelationEnabled());
    EXPECT_EQ (processor.getPreferences().getWindowScale(), 1.5);
    EXPECT_TRUE (processor.getPreferences().isLeftHandedMouse());
    EXPECT_TRUE (processor.getPreferences().isGuiAccelerated());
}

// One row of the limits check: the attribute text written, and the window scale, brightness and
// contrast expected after it is read.
struct NumberCase
{
    const char* label;
    const char* attributes;
    double windowScale;
    float brightness;
    float contrast;
};

// Lets gtest name a failing row by its attribute text instead of dumping the struct's bytes.
void PrintTo (const NumberCase& c, std::ostream* out) { *out << c.attributes; }

class LoadSettingsNumbers : public LoadSettings, public testing::WithParamInterface<NumberCase> {};

// The rows show the limits: window scale is held to 0.5..2, and brightness and contrast to
// -0.5..0.5. Infinities clamp to the matching end and nan keeps the default. Unparsable text reads
// as 0, which for the window scale then clamps up to 0.5.
TEST_P (LoadSettingsNumbers, AreLimitedAndNotANumberCountsAsMissing)
{
    const auto& c = GetParam();
    writeProductSettings (c.attributes);
    OstravelProcessor processor;

    EXPECT_EQ (processor.getPreferences().getWindowScale(), c.windowScale);
    EXPECT_EQ (processor.getPreferences().getBrightness(), c.brightness);
    EXPECT_EQ (processor.getPreferences().getContrast(), c.contrast);
    EXPECT_EQ (images->brightness, c.brightness) << "the shared images carry the tint read";
    EXPECT_EQ (images->contrast, c.contrast);
}

// Each instance is named after its row's label.
INSTANTIATE_TEST_SUITE_P (
    Values, LoadSettingsNumbers,
    testing::Values (
        NumberCase { "AboveTheLimits", "WindowSize=\"3\" Brightness=\"0.9\" Contrast=\"0.75\"", 2.0, 0.5f, 0.5f },
        NumberCase { "BelowTheLimits", "WindowSize=\"0.1\" Brightness=\"-1\" Contrast=\"-7\"", 0.5, -0.5f, -0.5f },
        NumberCase { "Infinite", "WindowSize=\"inf\" Brightness=\"-inf\" Contrast=\"0\"", 2.0, -0.5f, 0.0f },
        NumberCase { "NotANumber", "WindowSize=\"nan\" Brightness=\"nan\" Contrast=\"-0.25\"", 1.0, 0.0f, -0.25f },
        NumberCase { "TextReadsAsZero", "WindowSize=\"big\" Brightness=\"dark\" Contrast=\"0.125\"", 0.5, 0.0f, 0.125f }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST_F (LoadSettings, NonZeroBrightnessTintsTheImagesWhenTheyAreFirstDecoded)
{
    writeProductSettings ("Brightness=\"0.2\" Contrast=\"0\"");
    const auto passesBefore = images->getNumPassesRun();

    OstravelProcessor processor;

    EXPECT_EQ (images->getNumPassesRun(), passesBefore) << "the constructor decodes nothing";
    EXPECT_FALSE (images->isThreadRunning());
    EXPECT_EQ (processor.getPreferences().getBrightness(), 0.2f);
    EXPECT_EQ (images->brightness, 0.2f);

    // The first decode applies the tint stored at construction. So exactly one pass is counted,
    // and every pixel of switchOn must match tintImage applied to the raw PNG with brightness 0.2
    // and contrast 0.
    processor.getSharedData()->ensureImagesLoaded();
    EXPECT_EQ (images->getNumPassesRun(), passesBefore + 1);

    const auto untinted = juce::ImageFileFormat::loadFrom (BinaryData::switch_on_png, (size_t) BinaryData::switch_on_pngSize);
    const auto expected = SharedData::tintImage (untinted, 0.2f, 0.0f);

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (processor.getSharedData()->switchOn.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;

    // A second processor with an untinted setting leaves the shared tint alone.
    writeProductSettings ("Brightness=\"0\" Contrast=\"0\"");
    OstravelProcessor another;
    EXPECT_EQ (images->getNumPassesRun(), passesBefore + 1);
    EXPECT_EQ (images->brightness, 0.2f);

    // Once decoded, a processor with another tint re-tints the shared images at once.
    writeProductSettings ("Brightness=\"0\" Contrast=\"-0.5\"");
    OstravelProcessor third;
    // The images are already decoded, so a different tint causes a second pass during
    // construction; one pixel is compared against the expected re-tint.
    EXPECT_EQ (images->getNumPassesRun(), passesBefore + 2);
    EXPECT_EQ (third.getSharedData()->switchOn.getPixelAt (20, 16), SharedData::tintImage (untinted, 0.0f, -0.5f).getPixelAt (20, 16));
}
} // namespace
