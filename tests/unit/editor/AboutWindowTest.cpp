/*
 * Drives the about box and its speech bubble in a real window on the X display. AboutWindowTest
 * clicks through the window's peer, so hit testing and fades run as they do for a user, and pumps
 * messages until fades end; it checks the panel's pixels, which clicks close the box, the jokes
 * that logo-band clicks bring up, and removal in the middle of fades. BubbleTest checks
 * TorselBubble on its own: its hidden start, its fade on a click with change messages, its colours
 * and the side its arrow points to. Some tests write PNG snapshots for a person to look at.
 */
#include "support/WidgetTestSupport.h"

#include "editor/AboutWindow.h"
#include "framework/ui/TorselBubble.h"

using namespace widgettest;

namespace
{
// The text the bubble holds again after the box reopens, the same as the first joke in the click
// sequence.
const juce::String firstJoke = "You are uncommonly curious!";

/** How many lines of dark text the image holds, told by the height of their dark core: one
    line of the 14-pixel font stays under 16 pixels, two lines reach over 19. */
int textLinesIn (const juce::Image& image)
{
    // -1 means no dark pixel has been found yet.
    int top = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            // Only dark and mostly opaque pixels count, so the light fill and the faint
            // anti-aliased edges are ignored.
            if (c.getAlpha() > 0x80 && c.getBrightness() < 0.4f)
            {
                // top keeps the first dark row and bottom the last, so the height spans every line
                // of text.
                top = top < 0 ? y : top;
                bottom = y;
            }
        }

    const auto height = top < 0 ? 0 : bottom - top + 1;
    // A height of 15 gives 1 and one of 22 gives 2; a height from 16 to 19 fits neither band and
    // gives -1, which no test expects.
    return height == 0 ? 0 : height < 16 ? 1 : height > 19 ? 2 : -1;
}

/** Equal colours, allowing for the rounding of premultiplied pixels. */
void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 1) << what;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << what;
}

/** The about box in a 900 x 445 window on the X display, clicked through the window's peer
    as the mouse would. */
class AboutWindowTest : public testing::Test
{
protected:
    // The box goes in as a hidden child; the tests bring it up with show().
    AboutWindowTest()
    {
        window.addChildComponent (about);
        about.setBounds (window.getLocalBounds());
    }

    // Pumps messages briefly so that work queued by the test runs before the box and the window
    // are destroyed.
    ~AboutWindowTest() override { pumpMessages (5); }

    // A press and then a release at the same point, each with the next timestamp, so the peer sees
    // them in order as one click.
    void click (juce::Point<int> position)
    {
        auto* peer = window.getPeer();
        const auto where = position.toFloat();
        // The press, with the left button down.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, leftButton,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                ++time);
        // The release, with no button down.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                ++time);
    }

    void clickLogoBand (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            click (logoBand);
    }

    void showAndSettle (int clicksToClose)
    {
        about.show (clicksToClose);
        // Waits until the fade-in leaves the box fully opaque, so the next click lands on a
        // settled box; the test fails after 2000.
        ASSERT_TRUE (pumpUntil ([this] { return about.getAlpha() == 1.0f; }, 2000));
    }

    /** The bubble painted alone (JUCE's snapshot call is not const). */
    juce::Image renderBubble()
    {
        auto& shown = const_cast<torsel::TorselBubble&> (bubble());
        return shown.createComponentSnapshot (shown.getLocalBounds());
    }

    // A bubble counts as shown only when it is visible and not fully transparent, so one that is
    // visible at alpha 0 reads as hidden.
    bool bubbleShown() const { return bubble().isVisible() && bubble().getAlpha() > 0.0f; }
    const torsel::TorselBubble& bubble() const { return about.getBubble(); }

    /** Waits for the running fades to end. */
    static void settle() { pumpMessages (400); }

    // Window points: the band spans x 330 to 570 and y 56 to 104, as the closing cases below bear
    // out.
    const juce::Point<int> logoBand { 450, 80 };
    // On the version line, where the bubble sits once it is shown.
    const juce::Point<int> bubbleCentre { 450, 142 };
    const juce::Point<int> credits { 450, 290 }; // on a name label

    // Declared in this order, so the about box is destroyed before the window it lies in, and the
    // window before the look and feel it uses.
    torsel::TorselLookAndFeel lookAndFeel;
    TestWindow window { lookAndFeel, 900, 445 };
    AboutWindow about;
    // Starts at the wall clock; click() raises it by one for each event.
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// The box's snapshot, reduced to the bounds of every pixel with any alpha.
TEST_F (AboutWindowTest, PanelLiesInTheMiddleOfTheWindow)
{
    showAndSettle (1);
    const auto image = about.createComponentSnapshot (about.getLocalBounds());

    juce::Rectangle<int> painted;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                painted = painted.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : painted.getUnion ({ x, y, 1, 1 });

    // 240 x 354 at (330, 45) is centred: 330 + 120 = 450 is half of 900, and 45 + 177 = 222 is
    // half of 445, rounded down.
    EXPECT_EQ (painted, juce::Rectangle<int> (330, 45, 240, 354));
    EXPECT_EQ (about.getPanelBounds(), painted);

    // Inside the outline, beside the centred texts: the light fill at 0.95.
    expectNear (image.getPixelAt (335, 222), juce::Colour (0xffd2d2d2).withAlpha (0.95f), "panel fill");
    // Column 330 is the left edge, where the outline is darker than the fill.
    EXPECT_LT (image.getPixelAt (330, 222).getRed(), 0xd2) << "the darker outline";
}

TEST_F (AboutWindowTest, FirstClickOffTheLogoBandClosesAndBandClicksNeverDo)
{
    struct Case
    {
        juce::Point<int> position;
        bool closes;
        const char* where;
    };

    // Each edge of the band is tested from both sides: the rows and columns inside keep the box
    // open, and the first one outside closes it.
    const Case cases[] = {
        { { 450, 55 }, true, "just above the band" },
        { { 450, 56 }, false, "top row of the band" },
        { { 450, 104 }, false, "bottom row of the band" },
        { { 450, 105 }, true, "just below the band, on the product name" },
        { { 329, 80 }, true, "left of the band" },
        { { 330, 80 }, false, "left end of the band" },
        { { 570, 80 }, false, "right end of the band" },
        { { 571, 80 }, true, "right of the band" },
        { { 450, 142 }, true, "the version line, under the hidden bubble" },
        { { 450, 290 }, true, "a credited name" },
        { { 450, 310 }, true, "a credited role" },
        { { 60, 400 }, true, "outside the panel" },
    };

    for (const auto& c : cases)
    {
        // Shown again for each case, closing on one click, since a closing case hides the box.
        showAndSettle (1);
        click (c.position);
        EXPECT_EQ (! about.isVisible(), c.closes) << c.where; // the fade runs on a snapshot

        if (c.closes)
            EXPECT_TRUE (pumpUntil ([this] { return about.getAlpha() == 0.0f; }, 2000)) << c.where;
    }
}

TEST_F (AboutWindowTest, FortyTwoBandClicksShowTheJokesInTurn)
{
    showAndSettle (1);

    struct Step
    {
        int fromClick;
        const char* text; // null: no bubble
        int lines;
    };

    // Each step holds from its click until the next one: clicks 1 to 3 show no bubble, 4 and 5 the
    // first joke, 38 to 41 "The answer is..." and 42 the last.
    const Step steps[] = {
        { 1, nullptr, 0 },
        { 4, "You are uncommonly curious!", 1 },
        { 6, "Look behind you,\na Three-Headed Monkey!", 2 },
        { 8, "Banana Hammock.", 1 },
        { 10, "What happens if you\nclick it 42 times?", 2 },
        { 38, "The answer is...", 1 },
        { 42, "42", 1 },
    };

    for (int clickNumber = 1; clickNumber <= 42; ++clickNumber)
    {
        clickLogoBand();
        // At click 4 the bubble must fade in from nothing, so that click gets a longer pump before
        // bubbleShown is checked.
        pumpMessages (clickNumber == 4 ? 400 : 1);

        // The last step whose fromClick is not past this click; the steps are in ascending order.
        const Step* step = steps;

        for (const auto& s : steps)
            if (s.fromClick <= clickNumber)
                step = &s;

        ASSERT_TRUE (about.isVisible()) << "click " << clickNumber;

        if (step->text == nullptr)
        {
            ASSERT_FALSE (bubbleShown()) << "click " << clickNumber;
            continue;
        }

        ASSERT_TRUE (bubbleShown()) << "click " << clickNumber;
        ASSERT_EQ (bubble().getText(), step->text) << "click " << clickNumber;

        // The line count is checked only on the click where a text first appears.
        if (step->fromClick == clickNumber)
            EXPECT_EQ (textLinesIn (renderBubble()), step->lines) << step->text;
    }

    // The band clicks never counted: the first other click closes.
    click (credits);
    settle();
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, ClickOnTheBubbleFadesOnlyTheBubble)
{
    showAndSettle (1);
    // Four band clicks bring up the first joke.
    clickLogoBand (4);
    settle();
    ASSERT_TRUE (bubbleShown());

    click (bubbleCentre);
    settle();
    EXPECT_FALSE (bubbleShown());
    // Only a click that reaches the box counts toward the one that closes it.
    EXPECT_TRUE (about.isVisible()) << "the bubble click must not count toward closing";

    click (bubbleCentre); // the bubble is gone: this one reaches the box
    settle();
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, ReopeningHidesTheBubbleAndRestartsBothCounters)
{
    showAndSettle (1);
    // Eight band clicks reach the third joke.
    clickLogoBand (8);
    settle();
    ASSERT_EQ (bubble().getText(), "Banana Hammock.");
    click (credits);
    settle();
    ASSERT_FALSE (about.isVisible());

    // Reopened needing three clicks to close.
    showAndSettle (3);
    EXPECT_FALSE (bubbleShown());
    // Reopening resets the bubble to the first joke as well as hiding it.
    EXPECT_EQ (bubble().getText(), firstJoke);

    clickLogoBand (3);
    settle();
    EXPECT_FALSE (bubbleShown()) << "the band count starts again";
    clickLogoBand();
    settle();
    EXPECT_TRUE (bubbleShown());

    // Only the third click off the band closes the box.
    for (const bool closedAfter : { false, false, true })
    {
        click (credits);
        settle();
        EXPECT_EQ (! about.isVisible(), closedAfter);
    }
}

TEST_F (AboutWindowTest, DeletedWhileBothFadesRunLeavesNothingBehind)
{
    const auto childrenBefore = window.getNumChildComponents();
    // A box of its own on the heap, so that it can be deleted while it fades.
    auto box = std::make_unique<AboutWindow>();
    window.addChildComponent (*box);
    box->setBounds (window.getLocalBounds());
    box->show (1);
    ASSERT_TRUE (pumpUntil ([&box] { return box->getAlpha() == 1.0f; }, 2000));

    clickLogoBand (8);
    pumpMessages (100);
    click (credits); // the box fades out on a snapshot beside it
    // The box and the snapshot it fades out on both sit in the window now, beside the fixture's
    // own box.
    ASSERT_GT (window.getNumChildComponents(), childrenBefore + 1);

    box.reset();
    pumpMessages (400);
    // Deleting the box also removed the snapshot, and the fades left no component behind.
    EXPECT_EQ (window.getNumChildComponents(), childrenBefore);
}

TEST_F (AboutWindowTest, RendersToAPngForALook)
{
    juce::ImageComponent background;
    // A background behind the box, so the snapshots show the panel as it looks over it.
    background.setImage (loadImage (BinaryData::background_png, BinaryData::background_pngSize));
    background.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (background);
    background.toBack();

    showAndSettle (1);
    EXPECT_TRUE (writeSnapshotPng (window, "about-box-x1.png"));
    // Drawn again at twice the scale.
    EXPECT_TRUE (writeSnapshotPng (window, "about-box-x2.png", 2.0f));
    // Six band clicks bring up the second joke.
    clickLogoBand (6);
    settle();
    EXPECT_TRUE (writeSnapshotPng (window, "about-box-bubble-x1.png"));
}

//==============================================================================
namespace
{
// Counts the change messages the bubble sends.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

class BubbleTest : public testing::Test
{
protected:
    BubbleTest()
    {
        window.addAndMakeVisible (parent);
        parent.setBounds (window.getLocalBounds());
        parent.addChildComponent (bubble);
        // A 210 x 38 bubble with a 14-pixel font, the size that textLinesIn is calibrated for.
        bubble.setBounds (20, 20, 210, 38);
        bubble.setText ("Hello");
        bubble.setFont (juce::Font (14.0f));
        bubble.addChangeListener (&counter);
    }

    // The listener is removed here because the counter is destroyed before the bubble.
    ~BubbleTest() override { bubble.removeChangeListener (&counter); }

    juce::Image render() { return bubble.createComponentSnapshot (bubble.getLocalBounds()); }

    torsel::TorselLookAndFeel lookAndFeel;
    TestWindow window { lookAndFeel, 300, 120 };
    juce::Component parent;
    torsel::TorselBubble bubble;
    ChangeCounter counter;
};
} // namespace

TEST_F (BubbleTest, StartsHiddenAndTransparentAndAClickFadesItOut)
{
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);

    // A click on the bubble while it is still transparent.
    bubble.mouseDown (mouseEvent (bubble, leftButton));
    pumpMessages (50);
    EXPECT_EQ (counter.changes, 0) << "a transparent bubble has nothing to fade";

    bubble.fadeIn (300);
    ASSERT_TRUE (pumpUntil ([this] { return bubble.getAlpha() == 1.0f; }, 2000));
    EXPECT_TRUE (bubble.isVisible());

    bubble.mouseDown (mouseEvent (bubble, leftButton));
    // The bubble is hidden at once, while its alpha falls to 0 afterwards.
    EXPECT_FALSE (bubble.isVisible());
    ASSERT_TRUE (pumpUntil ([this] { return bubble.getAlpha() == 0.0f; }, 2000));
    // The earlier click on the transparent bubble sent nothing, so these two are the only ones.
    EXPECT_EQ (counter.changes, 2) << "one for the fade-in, one for the fade-out";
}

TEST_F (BubbleTest, RoundedBoxUsesTheBubbleColours)
{
    const auto image = render();

    // The corner is cut off by the rounding.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    // Mid-height near the left edge, inside the body.
    expectNear (image.getPixelAt (4, 19), lookAndFeel.findColour (juce::BubbleComponent::backgroundColourId),
                "bubble fill");
    EXPECT_EQ (textLinesIn (image), 1);
}

TEST_F (BubbleTest, SpeechBubbleArrowPointsToTheChosenSide)
{
    struct Case
    {
        torsel::TorselBubble::Arrow arrow;
        // In the 102 x 32 bubble the arrow's tip column is 13; column 60 lies beside the arrow,
        // where only the body reaches.
        int arrowRow, bodyRow; // a row of the arrow alone, and a row of the body alone
    };

    bubble.setSize (102, 32);
    // Above, the arrow takes row 4 and the body row 25; below, the arrow takes row 27 and the body
    // row 6.
    const Case cases[] = {
        { torsel::TorselBubble::Arrow::above, 4, 25 },
        { torsel::TorselBubble::Arrow::below, 27, 6 },
    };

    for (const auto& c : cases)
    {
        bubble.setArrow (c.arrow);
        const auto image = render();

        EXPECT_GT (image.getPixelAt (13, c.arrowRow).getAlpha(), 0) << "at the tip's column";
        EXPECT_EQ (image.getPixelAt (60, c.arrowRow).getAlpha(), 0) << "beside the arrow";
        EXPECT_GT (image.getPixelAt (60, c.bodyRow).getAlpha(), 0) << "the body";
    }
}
