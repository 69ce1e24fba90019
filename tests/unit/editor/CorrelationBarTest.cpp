#include "editor/panels/CorrelationBarComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr float renderScale = 4.0f;

/** What a pixel of the bar shows. */
enum class Look { groove, red, green, marker, grey };

const char* nameOf (Look look)
{
    switch (look)
    {
        case Look::groove: return "groove";
        case Look::red:    return "red";
        case Look::green:  return "green";
        case Look::marker: return "marker";
        case Look::grey:   return "grey";
    }

    return "?";
}

bool shows (juce::Colour c, Look look)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();

    switch (look)
    {
        case Look::groove: return c == juce::Colour (0xff3e3e3e);
        case Look::red:    return r > 200 && g < 60 && b < 60;
        case Look::green:  return g > 200 && r < 60 && b < 60;
        case Look::marker: return b > r + 30 && b > g + 10;
        case Look::grey:   return std::abs (r - b) < 8 && std::abs (r - g) < 8 && r > 0x70;
    }

    return false;
}

struct BarCase
{
    float value;
    Look leftEnd;    // at x 10 of the 100-wide bar, groove centre
    Look centre;     // at x 50
    Look rightEnd;   // at x 90
    bool barAboveMarker; // the bar's colour just right of the centre, above the marker (the
                         // long bars round their corners away there; only a thin one fills it)
};

class CorrelationBarPixels : public testing::TestWithParam<BarCase>
{
};

/** The colour at a logical point of the 100 x 30 bar, drawn at four times its size. */
juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) (x * renderScale), (int) (y * renderScale));
}

TEST_P (CorrelationBarPixels, EndsCentreAndThinBar)
{
    const auto& c = GetParam();
    CorrelationBarComponent bar;
    bar.setBounds (0, 0, 100, 30);
    bar.value = c.value;
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, renderScale);

    const auto grooveMiddle = 15.0f;
    EXPECT_TRUE (shows (pixelAt (image, 10.0f, grooveMiddle), c.leftEnd))
        << "left end should be " << nameOf (c.leftEnd) << ", is " << pixelAt (image, 10.0f, grooveMiddle).toDisplayString (true);
    EXPECT_TRUE (shows (pixelAt (image, 50.1f, grooveMiddle), c.centre))
        << "centre should be " << nameOf (c.centre) << ", is " << pixelAt (image, 50.1f, grooveMiddle).toDisplayString (true);
    EXPECT_TRUE (shows (pixelAt (image, 90.0f, grooveMiddle), c.rightEnd))
        << "right end should be " << nameOf (c.rightEnd) << ", is " << pixelAt (image, 90.0f, grooveMiddle).toDisplayString (true);

    // Between the groove's outline and the tops of the ticks and the marker: only the groove
    // or the bar can show here.
    const auto justRightOfCentre = pixelAt (image, 50.3f, 13.3f);
    EXPECT_EQ (! shows (justRightOfCentre, Look::groove), c.barAboveMarker) << justRightOfCentre.toDisplayString (true);
}

INSTANTIATE_TEST_SUITE_P (Values, CorrelationBarPixels, testing::Values (
    BarCase { -1.0f, Look::red, Look::grey, Look::groove, false },
    BarCase { 0.0f, Look::groove, Look::marker, Look::groove, false },
    BarCase { 0.01f, Look::groove, Look::marker, Look::groove, false },
    BarCase { 0.02f, Look::groove, Look::marker, Look::groove, true },
    BarCase { 1.0f, Look::groove, Look::grey, Look::green, false }));

TEST (CorrelationBar, MarkerSitsAtTheValue)
{
    CorrelationBarComponent bar;
    bar.setBounds (0, 0, 100, 30);

    for (const auto [value, x] : { std::pair { -1.0f, 8.0f }, std::pair { -0.5f, 29.0f }, std::pair { 0.5f, 71.0f },
                                   std::pair { 1.0f, 92.0f } })
    {
        bar.value = value;
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, renderScale);
        EXPECT_TRUE (shows (pixelAt (image, x, 15.0f), Look::marker))
            << "value " << value << ": " << pixelAt (image, x, 15.0f).toDisplayString (true);
    }
}
} // namespace
