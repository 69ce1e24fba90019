/*
 * Draws a centred rounded panel holding the logo, product name, version line and credits, and
 * fades itself out after a set number of clicks. Each `show` calls `resized`, which recentres the
 * panel and lays out every child through `layOutContent`, and then restarts the click counters.
 * `mouseDown` sorts each click, including those forwarded from the bubble, into one of three
 * kinds: logo-band clicks feed the joke bubble, bubble clicks dismiss it, and all other clicks
 * count toward closing.
 */
#include "AboutWindow.h"

#include "BinaryData.h"
#include "engine/ProductInfo.h"

namespace
{
constexpr int boxFadeMilliseconds = 35;
constexpr int bubbleFadeMilliseconds = 300;
// The logo click at which the bubble fades in; the clicks before it change nothing visible.
constexpr int firstBubbleClick = 4;
const juce::Colour panelColour { 0xffd2d2d2 };

struct Credit
{
    const char* role;
    const char* name;
    int top; // from the panel's top
};

const Credit creditList[] = {
    { "DSP & Code", "Ombrique Audio Team", 125 },
    { "Additional DSP", "Ombrique Research Group", 170 },
    { "Design", "Ombrique Design Studio", 215 },
    { "QA", "Ombrique Test Group", 260 },
};

constexpr int creditNameOffset = 16;
// With 22 px labels and a 16 px offset, each role and name label overlap by 6 px; for example, the
// role spans 125 to 147 and the name 141 to 163.
constexpr int creditHeight = 22;

/** What the bubble says at the logo-band clicks that change it. */
struct Joke
{
    int logoClicks;
    const char* text;
};

const char* const firstJoke = "You are uncommonly curious!";

// Texts are matched by exact click count, so a text stays until the next listed count: clicks 11
// to 37 keep the text set at 10, and the last text stays after 42.
const Joke laterJokes[] = {
    { 6, "Look behind you,\na Three-Headed Monkey!" },
    { 8, "Banana Hammock." },
    { 10, "What happens if you\nclick it 42 times?" },
    { 38, "The answer is..." },
    { 42, "42" },
};

juce::String versionLine()
{
    return juce::String ("Version ") + ProductInfo::version + " (build " + ProductInfo::buildText + ")";
}
} // namespace

AboutWindow::AboutWindow()
{
    static_assert (std::size (creditList) == credits);

    for (auto* label : { &productLabel, &versionLabel })
        label->setInterceptsMouseClicks (false, false);

    for (size_t i = 0; i < credits; ++i)
        for (auto* label : { &roleLabels[i], &nameLabels[i] })
            label->setInterceptsMouseClicks (false, false);

    // Clicks on the bubble also reach the box, which must not count them toward closing.
    addChildComponent (bubble);
    bubble.addMouseListener (this, true);
    setAlwaysOnTop (true);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::show (int clicksNeededToClose)
{
    // Called directly so the panel is recentred in the current size, and so the bubble text goes
    // back to the first joke before the fade-in.
    resized();
    animator.fadeIn (this, boxFadeMilliseconds);
    clicksToClose = clicksNeededToClose;
    clickCount = 0;
    logoClicks = 0;
    bubble.fadeOut (bubbleFadeMilliseconds);
}

void AboutWindow::resized()
{
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    layOutContent();
}

void AboutWindow::layOutContent()
{
    placeLogo();
    placeLabel (productLabel, 73, 20, ProductInfo::productName, juce::Font (16.0f, juce::Font::bold));
    placeLabel (versionLabel, 93, 20, versionLine(), juce::Font (12.0f));

    for (size_t i = 0; i < credits; ++i)
    {
        const auto& credit = creditList[i];
        placeLabel (roleLabels[i], credit.top, creditHeight, credit.role, juce::Font (14.0f, juce::Font::bold));
        placeLabel (nameLabels[i], credit.top + creditNameOffset, creditHeight, credit.name, juce::Font (14.0f));
    }

    bubble.setBounds (panelX + 15, panelY + 78, 210, 38);
    bubble.setText (firstJoke);
    bubble.setFont (juce::Font (14.0f));
}

void AboutWindow::placeLogo()
{
    // Rebuilt on every layout; the assignment destroys the previous drawable, and a JUCE component
    // removes itself from its parent when it is destroyed.
    logo = juce::Drawable::createFromImageData (BinaryData::ombriquelogo_svg, BinaryData::ombriquelogo_svgSize);

    // Without a decodable logo the band is blank but still counts clicks, since isInLogoBand tests
    // only the position.
    if (logo == nullptr)
        return;

    addAndMakeVisible (*logo);
    logo->setTransformToFit (juce::Rectangle<int> (panelX, panelY + 11, panelWidth, 48).toFloat(),
                             juce::RectanglePlacement::centred);
    logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId, false));
}

void AboutWindow::placeLabel (juce::Label& label, int top, int height, const juce::String& text, const juce::Font& font)
{
    addAndMakeVisible (label);
    label.setBounds (panelX, panelY + top, panelWidth, height);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (font);
    label.setText (text, juce::dontSendNotification);
}

void AboutWindow::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> panel ((float) panelX + 1.0f, (float) panelY + 1.0f,
                                        (float) panelWidth - 2.0f, (float) panelHeight - 2.0f);
    constexpr float corner = 9.0f;

    g.setColour (panelColour.withAlpha (0.95f));
    g.fillRoundedRectangle (panel, corner);
    g.setColour (panelColour.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (panel, corner, 1.0f);
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    const auto* origin = event.originalComponent;

    if (isInLogoBand (position))
        countLogoClick();
    else if (origin == &bubble || bubble.isParentOf (origin))
        bubble.fadeOut (bubbleFadeMilliseconds);
    else
        countClickTowardClosing();
}

// Spans the full panel width and rows 11 to 59 below the panel top, the same strip the logo is
// fitted into.
bool AboutWindow::isInLogoBand (juce::Point<int> position) const noexcept
{
    return position.x >= panelX && position.x <= panelX + panelWidth
        && position.y > panelY + 10 && position.y <= panelY + 59;
}

void AboutWindow::countLogoClick()
{
    ++logoClicks;

    // Fades in only at exactly the fourth click, so a bubble dismissed after that stays hidden
    // until the next `show` resets the count.
    if (logoClicks == firstBubbleClick)
        bubble.fadeIn (bubbleFadeMilliseconds);

    for (const auto& joke : laterJokes)
        if (joke.logoClicks == logoClicks)
            bubble.setText (joke.text);
}

void AboutWindow::countClickTowardClosing()
{
    ++clickCount;

    // The alpha test keeps further clicks on a fully faded box from starting the fade again; with
    // three clicks to close, for example, the third click starts the fade-out.
    if (clickCount >= clicksToClose && getAlpha() > 0.0f)
        animator.fadeOut (this, boxFadeMilliseconds);
}
