#include "LocalHttpServer.h"
#include "engine/OstravelProcessor.h"
#include "framework/notifications/NotificationFeed.h"
#include "framework/notifications/PluginNotifications.h"
#include "support/DataFolderSandbox.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using testsupport::LocalHttpServer;

namespace
{
constexpr auto accountPage = "https://ombrique.example.com/account";

std::string feed (const std::string& version, const std::string& id = "v-next!", const std::string& extra = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ombrique-news latest=\"" + version + "\" id=\"" + id + "\"" + extra + "/>\n";
}

/** Whether a thread of this process carries the name (as the kernel keeps it, at most 15 bytes). */
bool hasThreadNamed (const juce::String& name)
{
    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        if (task.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
            return true;

    return false;
}

bool isLibraryLoaded (const juce::String& name)
{
    return juce::File ("/proc/self/maps").loadFileAsString().contains (name);
}

std::string repeated (const std::string& text, int count)
{
    std::string result;

    for (int i = 0; i < count; ++i)
        result += text;

    return result;
}

class NotificationService : public testing::Test
{
protected:
    torsel::PluginNotifications::Origin origin() const
    {
        return { "Ostravel", "Ombrique", "1.3.0", "https://ombrique.example.com/news/", accountPage, juce::RelativeTime() };
    }

    void writeMakerSettings (const std::string& attributes) const
    {
        testing_data::writeBytes (sandbox.settingsFolder().getChildFile ("Ombrique.oqs"),
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OMBRIQUE_GLOBAL_SETTINGS " + attributes + "/>\n");
    }

    void pointFeedAt (const juce::String& endpointBase) const
    {
        writeMakerSettings ("OQ-pnEndpoint=\"" + endpointBase.toStdString() + "\"");
    }

    /** A refused loopback port: downloads fail at once and nothing is reached. */
    void pointFeedNowhere() const { pointFeedAt ("http://127.0.0.1:1/"); }

    juce::File cache() const { return sandbox.dataFolder().getChildFile ("Temp/News/Ostravel.oqn"); }

    /** A cache left from an earlier run, too old to be listed at the check. */
    void writeStaleCache (const std::string& content) const
    {
        testing_data::writeBytes (cache(), content);
        cache().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (40));
    }

    static bool waitForDownload (const torsel::PluginNotifications& service)
    {
        return testsupport::pumpUntil ([&] { return ! service.isDownloading(); }, 15000);
    }

    testing_data::ScopedDataFolder sandbox;
};
} // namespace

//==============================================================================
TEST (NotificationFeedVersion, ComparesWithTheProductVersion)
{
    const std::pair<const char*, bool> cases[] = {
        { "1.3.0", false }, { "1.3", false },   { "1.3.1", true },   { "1.4", true },      { "1.10.0", true },
        { "2", true },      { "1.3.0.1", true }, { "1.2.9", false }, { "0.9", false },     { "", false },
        { "v1.4", false },  { "1.4beta", true }, { "1..4", false },  { " 1.4", true },     { "1.3.0.0", false },
        { "-2", false },    { "01.04", true },
    };

    for (const auto& [version, newer] : cases)
        EXPECT_EQ (torsel::NotificationFeed::isNewerVersion (version, "1.3.0"), newer) << '"' << version << '"';
}

TEST (NotificationFeedVersion, OnlyDigitsAndDotsLookLikeAVersion)
{
    const std::pair<const char*, bool> cases[] = {
        { "1.4.0", true }, { "2", true }, { "10.20.30.40", true }, { "1.4beta", false }, { "v1.4", false },
        { "", false }, { "1..4", false }, { ".1", false }, { "1.", false }, { " 1.4", false },
        { "1.4<b>", false }, { "1.2.3.4.5.6.7.8.9", false }, { "1234567890123456", true },
    };

    for (const auto& [version, plausible] : cases)
        EXPECT_EQ (torsel::NotificationFeed::looksLikeVersion (version), plausible) << '"' << version << '"';
}

TEST (NotificationFeedDocument, IsReadOnlyWithItsRootTagAndAVersion)
{
    const std::pair<std::string, bool> cases[] = {
        { feed ("1.4.0"), true },
        { "<OMBRIQUE-NEWS latest=\"1.4.0\"/>", true },
        { "<ombrique-news id=\"x\"/>", false },
        { "<news latest=\"1.4.0\"/>", false },
        { "<html><body>Welcome to the hotel network</body></html>", false },
        { "", false },
        { "not xml at all", false },
        { "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><ombrique-news latest=\"&a;\"/>", false },
        { "<ombrique-news latest=\"1.4.0\">" + std::string (70000, ' ') + "</ombrique-news>", false },
        { "<ombrique-news latest=\"1.4.0\">" + repeated ("<a>", 20000) + "</ombrique-news>", false },
    };

    for (const auto& [document, isFeed] : cases)
        EXPECT_EQ (torsel::NotificationFeed::read (document).has_value(), isFeed) << document.substr (0, 80);
}

//==============================================================================
TEST_F (NotificationService, AnswersAreAcceptedOrRejectedAsAWhole)
{
    const auto previous = feed ("1.5.0", "old!");

    struct Case
    {
        const char* name;
        int status;
        std::string body;
        bool cached;
        int notices;
    };

    const Case cases[] = {
        { "newer version", 200, feed ("1.4.0"), true, 1 },
        { "older version", 200, feed ("1.2.0"), true, 0 },
        { "same version", 200, feed ("1.3.0"), true, 0 },
        { "implausible version", 200, feed ("1.4.0beta"), true, 0 },
        { "the word error", 200, feed ("1.4.0", "ERROR-page!"), false, 0 },
        { "html page", 200, "<!doctype html><html><body>Sign in to the network</body></html>", false, 0 },
        { "another root", 200, "<news latest=\"1.4.0\"/>", false, 0 },
        { "no version", 200, "<ombrique-news id=\"x!\"/>", false, 0 },
        { "not found", 404, feed ("1.4.0"), false, 0 },
        { "server error", 500, feed ("1.4.0"), false, 0 },
        { "oversized", 200, feed ("1.4.0", "big!", " pad=\"" + std::string (70 * 1024, 'p') + "\""), false, 0 },
        { "truncated", 200, "<ombrique-news latest=\"1.4", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer server (c.status, c.body);
        pointFeedAt (server.address ("/news/"));
        writeStaleCache (previous);

        torsel::PluginNotifications service (origin());
        service.checkForUpdates();
        ASSERT_TRUE (waitForDownload (service));

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].path, "/news/Ostravel.oqn");
        EXPECT_EQ (requests[0].body, "");

        EXPECT_EQ (testing_data::readBytes (cache()), c.cached ? juce::String (c.body).replace ("\n", "\r\n").toStdString() : previous);
        EXPECT_EQ (service.getNumNotifications(), c.notices);
        EXPECT_EQ (service.getNumNewNotifications(), c.notices);
    }
}

TEST_F (NotificationService, ANewerVersionMakesOneNoticeWithTheProductsOwnTexts)
{
    LocalHttpServer server (200, feed ("1.4.0", "download-1.4.0!", " link=\"https://elsewhere.example.com/x\""));
    pointFeedAt (server.address ("/news/"));

    torsel::PluginNotifications service (origin());
    service.checkForUpdates();
    ASSERT_TRUE (waitForDownload (service));

    const auto notices = service.getNotifications();
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0].title, "New Version Available: v.1.4.0");
    EXPECT_EQ (notices[0].message, "Log in to your account to download the new version.");
    EXPECT_EQ (notices[0].link, accountPage);
    EXPECT_EQ (notices[0].type, "download-1.4.0!");
    EXPECT_EQ (service.getNumNewNotifications(), 1);
}

TEST_F (NotificationService, TheCacheKeepsEveryLineEndAsCrLf)
{
    const std::string answer = "<ombrique-news latest=\"1.4.0\" id=\"a!\">\r\n  <x/>\n  <y/>\r\n</ombrique-news>\n";
    LocalHttpServer server (200, answer);
    pointFeedAt (server.address ("/news/"));

    torsel::PluginNotifications service (origin());
    service.checkForUpdates();
    ASSERT_TRUE (waitForDownload (service));

    EXPECT_EQ (testing_data::readBytes (cache()), "<ombrique-news latest=\"1.4.0\" id=\"a!\">\r\n  <x/>\r\n  <y/>\r\n</ombrique-news>\r\n");
}

TEST_F (NotificationService, ARefusedConnectionLeavesListAndCacheAlone)
{
    pointFeedNowhere();
    testing_data::writeBytes (cache(), feed ("1.4.0"));

    torsel::PluginNotifications service (origin());
    service.checkForUpdates();
    EXPECT_EQ (service.getNumNotifications(), 1);
    ASSERT_TRUE (waitForDownload (service));

    EXPECT_EQ (service.getNumNotifications(), 1);
    EXPECT_EQ (testing_data::readBytes (cache()), feed ("1.4.0"));
}

TEST_F (NotificationService, ListsACachedAnswerOnlyWhileItIsAtMost36HoursOld)
{
    pointFeedNowhere();
    testing_data::writeBytes (cache(), feed ("1.4.0"));
    ASSERT_TRUE (cache().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    const auto modified = cache().getLastModificationTime();

    const std::pair<juce::RelativeTime, int> cases[] = {
        { juce::RelativeTime::hours (36), 1 },
        { juce::RelativeTime::hours (36) + juce::RelativeTime::seconds (1), 0 },
        { juce::RelativeTime::hours (1), 1 },
        { juce::RelativeTime::hours (-5), 1 }, // a modification time in the future
        { juce::RelativeTime::days (30), 0 },
    };

    for (const auto& [age, notices] : cases)
    {
        torsel::PluginNotifications service (origin());
        service.checkForUpdates (modified + age);
        EXPECT_EQ (service.getNumNotifications(), notices) << age.getDescription();
        ASSERT_TRUE (waitForDownload (service));
    }
}

TEST_F (NotificationService, CreatesAnEmptyCacheWhenThereIsNone)
{
    pointFeedNowhere();
    torsel::PluginNotifications service (origin());

    service.checkForUpdates();

    EXPECT_TRUE (cache().existsAsFile());
    EXPECT_EQ (cache().getSize(), 0);
    EXPECT_EQ (service.getNumNotifications(), 0);
    ASSERT_TRUE (waitForDownload (service));
}

TEST_F (NotificationService, SwitchedOffItAsksNothingAndNeitherCreatesNorReadsTheCache)
{
    LocalHttpServer server (200, feed ("1.4.0"));

    for (const auto* switchText : { "0", "false", "no" })
    {
        writeMakerSettings ("OQ-pn1=\"" + std::string (switchText) + "\" OQ-pnEndpoint=\"" + server.address ("/news/").toStdString() + "\"");
        cache().deleteFile();

        torsel::PluginNotifications service (origin());
        service.checkForUpdates();
        EXPECT_FALSE (service.isDownloading());
        EXPECT_FALSE (cache().exists());

        testing_data::writeBytes (cache(), feed ("1.4.0"));
        service.checkForUpdates();
        EXPECT_EQ (service.getNumNotifications(), 0);
        EXPECT_EQ (service.getNumNewNotifications(), 0);
    }

    testsupport::pumpMessages (100);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (NotificationService, AnEndpointSettingThatIsNotHttpsAsksNothing)
{
    for (const auto* endpoint : { "http://ombrique.example.com/news/", "file:///tmp/", "ftp://127.0.0.1/" })
    {
        pointFeedAt (endpoint);
        torsel::PluginNotifications service (origin());
        service.checkForUpdates();
        EXPECT_FALSE (service.isDownloading()) << endpoint;
    }
}

TEST_F (NotificationService, CountsACountedNoticeOncePerServiceUntilCleared)
{
    pointFeedNowhere();

    const std::pair<std::string, int> cases[] = { { "launch!", 1 }, { "launch", 0 }, { "", 0 } };

    for (const auto& [id, counted] : cases)
    {
        testing_data::writeBytes (cache(), feed ("1.4.0", id));
        torsel::PluginNotifications first (origin()), second (origin());
        first.checkForUpdates();
        second.checkForUpdates();

        EXPECT_EQ (first.getNumNewNotifications(), counted) << id;
        EXPECT_EQ (second.getNumNewNotifications(), counted) << id;

        first.clearNewNotifications();
        first.parseFeed();
        EXPECT_EQ (first.getNumNotifications(), 1);
        EXPECT_EQ (first.getNumNewNotifications(), 0) << id;

        testing_data::writeBytes (cache(), feed ("1.4.1", juce::String (id).toUpperCase().toStdString()));
        first.parseFeed();
        EXPECT_EQ (first.getNumNewNotifications(), 0) << "the same id in other letters counts no more";

        ASSERT_TRUE (waitForDownload (first));
        ASSERT_TRUE (waitForDownload (second));
    }
}

//==============================================================================
TEST_F (NotificationService, AProcessorChecksTheFeedWhenBuilt)
{
    LocalHttpServer server (200, feed ("1.4.0"));
    pointFeedAt (server.address ("/base/"));

    OstravelProcessor processor;

    ASSERT_TRUE (waitForDownload (processor.getNotifications()));
    ASSERT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (server.requests()[0].path, "/base/Ostravel.oqn");
    EXPECT_EQ (processor.getNotifications().getNumNewNotifications(), 1);
}

TEST_F (NotificationService, TheDownloadStartsAMomentAfterTheCheck)
{
    LocalHttpServer server (200, feed ("1.4.0"));
    pointFeedAt (server.address ("/news/"));
    auto slowOrigin = origin();
    slowOrigin.downloadDelay = juce::RelativeTime::milliseconds (400);

    torsel::PluginNotifications service (slowOrigin);
    service.checkForUpdates();

    EXPECT_TRUE (service.isDownloading());
    EXPECT_FALSE (hasThreadNamed ("OmbriquePN")) << "the download waits without a thread of its own";
    EXPECT_TRUE (server.requests().empty());

    ASSERT_TRUE (waitForDownload (service));
    EXPECT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (service.getNumNewNotifications(), 1);
}

TEST_F (NotificationService, AProcessorDeletedBeforeItsDownloadIsDueAsksNothingAndLoadsNoLibrary)
{
    const auto curlWasLoaded = isLibraryLoaded ("libcurl");
    LocalHttpServer server (200, feed ("1.4.0"));
    pointFeedAt (server.address ("/news/"));

    // A host's scan: create, ask, delete.
    for (int i = 0; i < 3; ++i)
    {
        OstravelProcessor processor;
        EXPECT_TRUE (processor.getNotifications().isDownloading());
    }

    testsupport::pumpMessages (2500);
    EXPECT_TRUE (server.requests().empty());
    EXPECT_FALSE (hasThreadNamed ("OmbriquePN"));

    if (! curlWasLoaded)
        EXPECT_FALSE (isLibraryLoaded ("libcurl"));
}

TEST_F (NotificationService, DeletingAProcessorWhoseRequestHangsReturnsAtOnce)
{
    LocalHttpServer server (LocalHttpServer::stall, "");
    pointFeedAt (server.address ("/news/"));

    for (int i = 0; i < 3; ++i)
    {
        auto processor = std::make_unique<OstravelProcessor>();
        ASSERT_TRUE (server.waitForRequests ((size_t) i + 1));
        ASSERT_TRUE (processor->getNotifications().isDownloading());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 300.0);
    }
}
