/*
 * Reads the feed's version and id from an XML answer and compares dotted version texts. read caps
 * the text's size, parses it as outside XML and takes both attributes from the root.
 * isNewerVersion and looksLikeVersion both split their text at the dots through versionParts.
 */
#include "NotificationFeed.h"

#include "framework/io/UntrustedXml.h"

namespace torsel::NotificationFeed
{
namespace
{
juce::StringArray versionParts (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version, ".", "");
    return parts;
}
} // namespace

std::optional<Entry> read (const juce::String& document)
{
    if (document.getNumBytesAsUTF8() > maxDocumentBytes)
        return {};

    const auto root = parseUntrustedXml (document);

    if (root == nullptr || ! root->hasTagName (rootTag) || ! root->hasAttribute (versionAttribute))
        return {};

    return Entry { root->getStringAttribute (versionAttribute), root->getStringAttribute (idAttribute) };
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    auto candidateParts = versionParts (candidate);
    auto currentParts = versionParts (current);

    while (candidateParts.size() < currentParts.size())
        candidateParts.add ("0");

    while (currentParts.size() < candidateParts.size())
        currentParts.add ("0");

    // Example: "1.10" against "1.9" matches on 1, then 10 > 9 makes it newer; "2" against "2.0.1"
    // is padded to "2.0.0" and is not newer.
    for (int i = 0; i < candidateParts.size(); ++i)
    {
        const auto candidateNumber = candidateParts[i].getLargeIntValue();
        const auto currentNumber = currentParts[i].getLargeIntValue();

        if (candidateNumber != currentNumber)
            return candidateNumber > currentNumber;
    }

    // Equal versions are not newer.
    return false;
}

bool looksLikeVersion (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 16 || ! text.containsOnly ("0123456789."))
        return false;

    const auto parts = versionParts (text);
    // An empty part between two dots or at either end fails the version.
    return ! parts.contains ({});
}
} // namespace torsel::NotificationFeed
