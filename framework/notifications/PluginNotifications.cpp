#include "PluginNotifications.h"

#include "DownloadSchedule.h"
#include "NotificationFeed.h"

#include "framework/io/FileReplacement.h"
#include "framework/io/RegularFileText.h"

namespace torsel
{
namespace
{
constexpr auto newVersionTitle = "New Version Available: v.";
constexpr auto newVersionMessage = "Log in to your account to download the new version.";
constexpr int maxIdLength = 64;

/** The cache's text, or nothing when it is missing or larger than any answer it can hold. */
juce::String readCache (const juce::File& cache)
{
    // Only a regular file: a FIFO would block the read, a link to a device never end it.
    return readRegularFileText (cache, 2 * NotificationFeed::maxDocumentBytes).value_or (juce::String());
}

/** The text of an answer worth caching: a complete 200 answer that is a feed document and
    does not speak of an error. */
std::optional<juce::String> acceptedText (const HttpRequest::Answer& answer)
{
    if (answer.status != 200)
        return {};

    const auto text = answer.body.toString();

    if (text.containsIgnoreCase ("error") || ! NotificationFeed::read (text).has_value())
        return {};

    return text;
}
} // namespace

PluginNotifications::PluginNotifications (Origin originToUse)
    : juce::Thread (originToUse.makerName + "PN"),
      origin (std::move (originToUse)),
      settings (origin.productId, origin.makerName)
{
}

PluginNotifications::~PluginNotifications()
{
    DownloadSchedule::remove (*this);
    request.cancel();
    stopThread (-1);
}

void PluginNotifications::checkForUpdates (juce::Time now)
{
    {
        const juce::ScopedLock sl (lock);
        notificationList.clear();
    }

    auto* global = settings.loadGlobalSettings (true);
    settings.loadProductSettings (true);

    if (! settings.getGlobalBool (feedSwitchKey, true))
        return;

    const auto endpoint = global->getStringAttribute (endpointKey, origin.endpointBase);

    // A download under way keeps the address and cache it started with.
    if (! isThreadRunning())
    {
        const juce::ScopedLock sl (lock);
        feedAddress = juce::URL (endpoint + origin.productId + ".oqn");
        cacheFile = juce::File (settings.getNotificationCacheFile());
    }

    const auto cache = getCacheFile();

    if (cache.existsAsFile())
    {
        const auto ageHours = (double) (now - cache.getLastModificationTime()).inMilliseconds() / 3600000.0;

        if (ageHours <= maxCacheAgeHours)
            parseFeed();
    }
    else
    {
        cache.create();
    }

    if (HttpRequest::isAllowedAddress (getFeedAddress()) && ! isThreadRunning())
        DownloadSchedule::add (*this, origin.downloadDelay);
}

bool PluginNotifications::isDownloading() const
{
    return DownloadSchedule::contains (*this) || isThreadRunning();
}

void PluginNotifications::run()
{
    const auto answer = request.post (getFeedAddress());

    if (threadShouldExit() || ! answer.has_value())
        return;

    if (const auto text = acceptedText (*answer); text.has_value() && replaceCache (*text))
        parseFeed();
}

bool PluginNotifications::replaceCache (const juce::String& answer) const
{
    // A reader sees the old answer or the new one, never part of it.
    juce::MemoryOutputStream text;
    text.writeText (answer, false, false, "\r\n");
    return replaceFile (getCacheFile(), text.getData(), text.getDataSize()).wasOk();
}

void PluginNotifications::parseFeed()
{
    const auto entry = NotificationFeed::read (readCache (getCacheFile()));

    const juce::ScopedLock sl (lock);
    notificationList.clear();

    if (! entry.has_value() || ! NotificationFeed::looksLikeVersion (entry->version)
        || ! NotificationFeed::isNewerVersion (entry->version, origin.productVersion))
        return;

    const auto id = entry->id.substring (0, maxIdLength);
    notificationList.add ({ newVersionTitle + entry->version, newVersionMessage, origin.accountPage, id });

    if (id.contains (NotificationFeed::countedMarker) && ! id.equalsIgnoreCase (lastCountedId))
    {
        newNotificationCount.store (1);
        lastCountedId = id;
    }
}

juce::Array<NotificationData> PluginNotifications::getNotifications() const
{
    const juce::ScopedLock sl (lock);
    return notificationList;
}

int PluginNotifications::getNumNotifications() const
{
    const juce::ScopedLock sl (lock);
    return notificationList.size();
}

juce::URL PluginNotifications::getFeedAddress() const
{
    const juce::ScopedLock sl (lock);
    return feedAddress;
}

juce::File PluginNotifications::getCacheFile() const
{
    const juce::ScopedLock sl (lock);
    return cacheFile;
}
} // namespace torsel
