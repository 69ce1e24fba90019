/*
 * Builds the rows of the notifications list and stacks them. Each row puts a bold title over a
 * plain message in one attributed string, picks an icon from its type text, paints a hover
 * highlight and a separator, and opens its link when clicked. addEntry places each new row 64
 * pixels below the last and grows the list to the rows' total height. It also takes the separator
 * flag off the row before, since a new row starts out as the last.
 */
#include "NotificationList.h"

#include "BinaryData.h"
#include "framework/io/ExternalOpen.h"

namespace torsel
{
namespace
{
const juce::Colour textColour (0xff202020);

bool isRealLink (const juce::String& link)
{
    // "#" counts as no link, so such a row keeps the normal cursor and ignores clicks.
    return link.isNotEmpty() && ! link.equalsIgnoreCase ("#");
}

std::unique_ptr<juce::Drawable> makeIcon (const juce::String& type)
{
    // The download type is tested first, so a type containing both words gets the download icon.
    if (type.containsIgnoreCase (NotificationList::downloadType))
        return juce::Drawable::createFromImageData (BinaryData::download_svg, (size_t) BinaryData::download_svgSize);

    if (type.containsIgnoreCase (NotificationList::blankType))
        return juce::Drawable::createFromImageData (BinaryData::mehblank_svg, (size_t) BinaryData::mehblank_svgSize);

    return juce::Drawable::createFromImageData (BinaryData::newspaper_svg, (size_t) BinaryData::newspaper_svgSize);
}
} // namespace

NotificationList::NotificationEntry::NotificationEntry() = default;

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& message,
                                                      const juce::String& linkToOpen, const juce::String& type)
{
    // Cleared first so that a second call replaces the text rather than appending to it.
    content.clear();
    content.append (title + "\n", rowFont (juce::Font::bold));
    content.append (message + "\n", rowFont (juce::Font::plain));
    content.setJustification (juce::Justification::left);
    content.setWordWrap (juce::AttributedString::byWord);
    content.setColour (textColour);

    link = linkToOpen;
    setMouseCursor (hasLink() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // Assigning destroys any icon left from an earlier call.
    icon = makeIcon (type);

    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        // A 15-pixel square at (5, 5), left of the text, which starts at x 26.
        icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
        icon->replaceColour (juce::Colours::black, textColour);
    }

    repaint();
}

juce::Font NotificationList::NotificationEntry::rowFont (int styleFlags)
{
    // The typeface of the window's look-and-feel, as everything else in the window uses.
    const juce::Font font (14.0f, styleFlags);
    return juce::Font (getLookAndFeel().getTypefaceForFont (font)).withHeight (14.0f);
}

void NotificationList::NotificationEntry::setLast (bool last)
{
    isLast = last;
    repaint();
}

bool NotificationList::NotificationEntry::hasLink() const
{
    return isRealLink (link);
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (hovered)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId, false).brighter (0.08f).withAlpha (0.95f));
        // The highlight stops 6 pixels short of the bottom, so on a 64-pixel row it covers 0 to 58
        // and leaves the separator at 61 uncovered.
        g.fillRoundedRectangle (0.0f, 0.0f, width, height - 6.0f, 9.0f);
    }

    content.draw (g, { 26.0f, 4.0f, width - 30.0f, height - 6.0f });

    if (! isLast)
    {
        g.setColour (textColour);
        g.drawLine (0.0f, height - 3.0f, width, height - 3.0f, 1.0f);
    }
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // Failures to open are not reported.
    if (hasLink())
        openWebAddress (link);
}

void NotificationList::addEntry (const juce::String& title, const juce::String& message, const juce::String& link, const juce::String& type)
{
    auto* entry = entries.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (entry);
    // Rows sit rowHeight apart: the third row goes at y 128.
    entry->setBounds (0, rowHeight * (entries.size() - 1), getWidth(), rowHeight);
    entry->setContent (title, message, link, type);
    setSize (getWidth(), rowHeight * entries.size());

    // The new row starts with isLast true; only the one above it needs to change.
    if (entries.size() >= 2)
        entries[entries.size() - 2]->setLast (false);
}

void NotificationList::clearEntries()
{
    entries.clear();
}
} // namespace torsel
