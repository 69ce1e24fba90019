#pragma once

#include "NotificationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** The overlay that lists the notices: it dims the whole plug-in window and hangs a rounded
    panel of rows below its anchor, the panel's top-right corner 24 pixels under it. Clicks
    on the overlay outside the rows close it once `show`'s count of clicks is reached. */
class NotificationWindow : public juce::Component
{
public:
    /** The panel's width; the window itself is sized by its parent. */
    explicit NotificationWindow (int width);

    /** The point the panel hangs from. */
    void setAnchor (int x, int y);

    /** Sizes the panel for its rows (66 pixels high for one row or none, 130 for more, with
        a scroll bar beyond two) and fades the window in. */
    void show (int clicksToClose);

    void clearEntries();
    void addEntry (const juce::String& title, const juce::String& message, const juce::String& link, const juce::String& type);

    // For looking at the rows and the scrolling view (JUCE's getters are not const).
    NotificationList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Rectangle<float> getDrawnPanel() const;

    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int panelWidth;
    int panelHeight = 72;
    int widthAdjust = 0;
    int panelX = 1, panelY = 1;
    int clickCount = 0;
    int clicksToClose = 1;
    int anchorX = 0, anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};
} // namespace torsel
