/*
 * Draws a small text bubble that stays hidden and transparent until faded in, either as a plain
 * rounded box or as a speech bubble whose arrow points up or down. setArrow and resized both
 * recompute the body rectangle and arrow tip through placeArrow, and paint reads those cached
 * values. Fades run through a ComponentAnimator, and each fade request broadcasts a change message
 * so listeners can follow the bubble. A click fades it out.
 */
#include "TorselBubble.h"

#include "LookAndFeelFont.h"

namespace torsel
{
namespace
{
constexpr float cornerSize = 4.0f;
constexpr float arrowLength = 10.0f;
// The tip sits a fixed distance from the body's left edge, so the arrow stays near the left side
// whatever the bubble's width.
constexpr float arrowTipFromBodyLeft = 12.5f;
constexpr float arrowBaseWidth = 5.0f;
} // namespace

TorselBubble::TorselBubble()
{
    // Keeps the bubble drawn over its sibling components.
    setAlwaysOnTop (true);
    // Starting transparent and invisible means the first fadeIn animates up from zero.
    setAlpha (0.0f);
    setVisible (false);
}

TorselBubble::~TorselBubble() = default;

void TorselBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void TorselBubble::setFont (const juce::Font& newFont)
{
    // An equal font needs no repaint.
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

void TorselBubble::setArrow (Arrow newArrow)
{
    showArrow = newArrow != Arrow::none;
    arrowBelow = newArrow == Arrow::below;
    placeArrow();
    repaint();
}

void TorselBubble::resized()
{
    placeArrow();
}

void TorselBubble::placeArrow()
{
    // Inset by one pixel so the outline stroke stays inside the bounds, then the arrow's length is
    // cut from the side it points to; a 100x40 bubble with its arrow below gets the body (1, 1,
    // 98, 28) and the tip (13.5, 39).
    const auto inside = getLocalBounds().toFloat().reduced (1.0f);
    bodyArea = arrowBelow ? inside.withTrimmedBottom (arrowLength) : inside.withTrimmedTop (arrowLength);
    arrowTip = { bodyArea.getX() + arrowTipFromBodyLeft, arrowBelow ? inside.getBottom() : inside.getY() };
}

void TorselBubble::fadeIn (int milliseconds)
{
    animator.fadeIn (this, milliseconds);
    sendChangeMessage();
}

void TorselBubble::fadeOut (int milliseconds)
{
    // Zero alpha means it is already faded out or was never shown, so neither an animation nor a
    // change message is sent.
    if (getAlpha() <= 0.0f)
        return;

    if (isShowing())
    {
        animator.fadeOut (this, milliseconds);
    }
    else
    {
        // Nothing on screen to fade; transparent, the next fade-in starts from scratch.
        setVisible (false);
        setAlpha (0.0f);
    }

    // Sent from both branches, so listeners hear about a hide even when no animation ran.
    sendChangeMessage();
}

void TorselBubble::mouseDown (const juce::MouseEvent&)
{
    fadeOut (300);
}

void TorselBubble::paint (juce::Graphics& g)
{
    if (showArrow)
        paintSpeechBubble (g);
    else
        paintRoundedBox (g);
}

void TorselBubble::paintRoundedBox (juce::Graphics& g)
{
    // Inset by half a pixel so the one-pixel outline lands on whole pixels.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (findColour (juce::BubbleComponent::backgroundColourId, false));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId, false));
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    paintText (g, getLocalBounds());
}

void TorselBubble::paintSpeechBubble (juce::Graphics& g)
{
    juce::Path outline;
    // The whole bounds are the area the arrow may reach into; the text goes only into the body,
    // never over the arrow.
    outline.addBubble (bodyArea, getLocalBounds().toFloat(), arrowTip, cornerSize, arrowBaseWidth);

    g.setColour (findColour (juce::BubbleComponent::backgroundColourId, false));
    g.fillPath (outline);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId, false));
    g.strokePath (outline, juce::PathStrokeType (1.2f));

    paintText (g, bodyArea.toNearestInt());
}

void TorselBubble::paintText (juce::Graphics& g, juce::Rectangle<int> area)
{
    // One fitted line; a line break in the text still starts a new line.
    g.setFont (lookAndFeelFont (*this, font));
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, area, juce::Justification::centred, 1);
}
} // namespace torsel
