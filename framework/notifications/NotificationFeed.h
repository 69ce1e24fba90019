#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace torsel
{
/** The maker's notification feed: what the endpoint answers and the cache keeps.

    The answer is an XML document whose root element is `rootTag`, carrying the newest
    version of the product in `versionAttribute` and the notice's id in `idAttribute`;
    children, text and other attributes are ignored. A notice whose id contains
    `countedMarker` also counts on the notifications badge. These texts are ours and fixed:
    the endpoint is written against them.

    Nothing from the feed except the version and the id is ever used: links and texts shown
    with a notice are the product's own. */
namespace NotificationFeed
{
inline constexpr const char* rootTag = "ombrique-news";
inline constexpr const char* versionAttribute = "latest";
inline constexpr const char* idAttribute = "id";
inline constexpr const char* countedMarker = "!";

/** The largest answer taken; the cache keeps it with CR LF line ends, so at most twice this. */
inline constexpr std::size_t maxDocumentBytes = 64 * 1024;

/** The newest version and the notice's id of a feed document. */
struct Entry
{
    juce::String version;
    juce::String id;
};

/** The entry of a document with the feed's root tag (letter case ignored) and a version
    attribute; nothing for anything else, also for a document too large, nested deeper than
    our own documents or with a document type declaration. */
std::optional<Entry> read (const juce::String& document);

/** Whether a version text is newer than the product's: both split at the dots, the shorter
    padded with zero parts, each part read as the whole number it starts with (0 when it
    starts with none), compared from the first part on. */
bool isNewerVersion (const juce::String& candidate, const juce::String& current);

/** Digits and dots only, no empty part, at most 16 characters: the only versions shown. */
bool looksLikeVersion (const juce::String& text);
} // namespace NotificationFeed
} // namespace torsel
