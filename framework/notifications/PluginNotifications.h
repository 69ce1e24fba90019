#pragma once

#include "NotificationData.h"
#include "framework/io/HttpRequest.h"
#include "framework/settings/PluginSettings.h"

#include <atomic>

namespace torsel
{
/** Asks the maker's notification endpoint, in the background, whether a newer version of
    the product exists, keeps the last accepted answer in a cache file and turns it into at
    most one notice, plus a count of 0 or 1 for the notifications badge.

    The check runs on the message thread and has the thread download a moment later (a host's
    scan, which deletes its instance at once, then never downloads, and neither creating nor
    deleting the service waits for a thread); the list and the count may change on that
    thread while the editor reads them, so the list is handed out as a copy under a lock and
    the count is atomic. Destroying the service ends a download under way at once. */
class PluginNotifications : private juce::Thread
{
public:
    /** What the owner tells the service about its product and maker. */
    struct Origin
    {
        juce::String productId;       // names the feed on the endpoint and the cache file
        juce::String makerName;       // finds the settings and the cache
        juce::String productVersion;  // what a feed's version must be newer than
        juce::String endpointBase;    // the feed's address is this + productId + ".oqn"
        juce::String accountPage;     // where a new version's notice leads (https)
        juce::RelativeTime downloadDelay = juce::RelativeTime::seconds (2.0); // from the check to the download
    };

    /** Maker-wide settings: the feed switch, and the endpoint base that replaces the
        owner's (https, or http to the loopback address only). */
    static constexpr const char* feedSwitchKey = "OQ-pn1";
    static constexpr const char* endpointKey = "OQ-pnEndpoint";

    static constexpr double maxCacheAgeHours = 36.0;

    explicit PluginNotifications (Origin origin);
    ~PluginNotifications() override;

    /** With the feed switch on: lists a cached answer at most 36 hours old (a time in the
        future counts as fresh), creates an empty cache when there is none, and has the
        download start after the origin's delay unless one is waiting or running. With the
        switch off nothing happens. */
    void checkForUpdates (juce::Time now = juce::Time::getCurrentTime());

    /** Rebuilds the list from the cache file. */
    void parseFeed();

    /** A copy of the current notices, in order. */
    juce::Array<NotificationData> getNotifications() const;
    int getNumNotifications() const;

    /** 1 when a counted notice arrived since the user last opened the notifications. */
    int getNumNewNotifications() const noexcept { return newNotificationCount.load(); }
    void clearNewNotifications() noexcept { newNotificationCount.store (0); }

    /** The address the download asks, as the last check found it. */
    juce::URL getFeedAddress() const;

    /** Whether a download waits for its start or is under way. */
    bool isDownloading() const;

private:
    void run() override;
    bool replaceCache (const juce::String& answer) const;
    juce::File getCacheFile() const;

    const Origin origin;
    PluginSettings settings;
    HttpRequest request;

    juce::CriticalSection lock; // guards everything below
    juce::Array<NotificationData> notificationList;
    juce::String lastCountedId;
    juce::URL feedAddress;
    juce::File cacheFile;

    std::atomic<int> newNotificationCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};
} // namespace torsel
