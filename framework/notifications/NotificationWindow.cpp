/*
 * Overlay that dims its parent-sized area and hangs a rounded panel from an anchor point, holding
 * the NotificationList in a Viewport that does not own it. Rows must be added before show, which
 * reads the row count to size the panel and scroll bar and then fades in. resized recomputes the
 * panel's place from the anchor, and each mouseDown counts towards the fade out.
 */
#include "NotificationWindow.h"

namespace torsel
{
namespace
{
const juce::Colour panelColour (0xffd2d2d2);
constexpr int fadeMilliseconds = 35;
} // namespace

NotificationWindow::NotificationWindow (int width)
    : panelWidth (width)
{
    setAlwaysOnTop (true);
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    resized();
}

void NotificationWindow::show (int clicksNeededToClose)
{
    const auto rows = list.getNumEntries();
    // The viewport gets the panel height less 8: 58 pixels for one row, 122 for two or more.
    panelHeight = rows >= 2 ? 130 : 66;
    widthAdjust = rows > 2 ? 0 : -10;

    if (rows > 2)
        viewport.setScrollBarsShown (true, false);
    else
        viewport.setScrollBarsShown (false, false, false, false);

    resized();
    repaint();
    animator.fadeIn (this, fadeMilliseconds);
    clicksToClose = clicksNeededToClose;
    clickCount = 0;
}

void NotificationWindow::clearEntries()
{
    list.clearEntries();
}

void NotificationWindow::addEntry (const juce::String& title, const juce::String& message, const juce::String& link, const juce::String& type)
{
    list.addEntry (title, message, link, type);
}

juce::Rectangle<float> NotificationWindow::getDrawnPanel() const
{
    // Offset by half a pixel and shrunk by one so the 1-pixel outline falls on pixel centres
    // inside the panel.
    return { (float) panelX + 0.5f, (float) panelY + 0.5f, (float) (panelWidth + widthAdjust - 1), (float) (panelHeight - 1) };
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.45f));

    const auto panel = getDrawnPanel();
    g.setColour (panelColour.withAlpha (0.95f));
    g.fillRoundedRectangle (panel, 9.0f);
    g.setColour (panelColour.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (panel, 9.0f, 1.0f);
}

void NotificationWindow::resized()
{
    // The panel's right edge is at the anchor: anchor (400, 30) and width 300 give a panel at
    // (100, 54).
    panelX = anchorX - panelWidth;
    panelY = anchorY + 24;

    addAndMakeVisible (viewport);
    viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
    viewport.setScrollBarThickness (12);

    // 18 pixels narrower than the panel, leaving room for the 12-pixel scroll bar.
    list.setSize (panelWidth - 18, NotificationList::rowHeight * list.getNumEntries());
    viewport.setViewedComponent (&list, false);
}

void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    ++clickCount;

    // A window already faded out is not faded out again.
    if (clickCount >= clicksToClose && getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMilliseconds);
}
} // namespace torsel
