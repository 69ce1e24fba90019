#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
/** The rows of the notifications window, 64 pixels each, one under the other. The list
    paints nothing itself. */
class NotificationList : public juce::Component
{
public:
    /** Type texts that choose a row's icon (letter case ignored); any other gets the
        newspaper. Placeholder rows use `blankType`. */
    static constexpr const char* downloadType = "download";
    static constexpr const char* blankType = "blank";

    static constexpr int rowHeight = 64;

    /** One row: an icon, a bold title over a message, a hover highlight, and a click that
        opens the row's link. */
    class NotificationEntry : public juce::Component
    {
    public:
        NotificationEntry();

        void setContent (const juce::String& title, const juce::String& message, const juce::String& link, const juce::String& type);

        /** The last row draws no separator under it. */
        void setLast (bool last);
        bool hasLink() const;

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        juce::Font rowFont (int styleFlags);

        bool isLast = true;
        bool hovered = false;
        juce::AttributedString content;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    /** Appends a row under the others, as wide as the list, and grows the list to hold it. */
    void addEntry (const juce::String& title, const juce::String& message, const juce::String& link, const juce::String& type);
    void clearEntries();

    int getNumEntries() const noexcept { return entries.size(); }
    NotificationEntry* getEntry (int index) const noexcept { return entries[index]; }

private:
    juce::OwnedArray<NotificationEntry> entries;
};
} // namespace torsel
