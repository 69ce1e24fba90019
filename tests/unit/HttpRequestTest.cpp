/*
 * Tests torsel::HttpRequest against LocalHttpServer instances that record each request they
 * receive, so each test can check both the answer the client returned and what reached the server.
 * They cover the address rule, a bodiless POST whose status and body come back, the body size
 * limit, redirects, a refused port, a stalled server, and cancel.
 */
#include "framework/io/HttpRequest.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

using testsupport::LocalHttpServer;

TEST (HttpRequest, AsksOnlyHttpsOrTheLoopbackAddress)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://ombrique.example.com/news/Ostravel.oqn", true },
        { "http://127.0.0.1:8080/news/Ostravel.oqn", true },
        { "http://[::1]:8080/news", false },
        { "http://ombrique.example.com/news/Ostravel.oqn", false },
        { "http://127.0.0.1.example.com/news", false },
        { "http://localhost/news", false },
        { "ftp://ombrique.example.com/news", false },
        { "file:///etc/passwd", false },
        { "https://", false },
        { "", false },
    };

    for (const auto& [address, allowed] : cases)
        EXPECT_EQ (torsel::HttpRequest::isAllowedAddress (juce::URL (address)), allowed) << address;
}

TEST (HttpRequest, SendsOneEmptyPostAndReturnsTheAnswer)
{
    LocalHttpServer server (201, "<feed/>\r\n");
    torsel::HttpRequest request;

    const auto answer = request.post (juce::URL (server.address ("/news/Ostravel.oqn")));

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->status, 201);
    EXPECT_EQ (answer->body.toString(), "<feed/>\r\n");
    ASSERT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (server.requests()[0].method, "POST");
    EXPECT_EQ (server.requests()[0].path, "/news/Ostravel.oqn");
    // post takes no body, and the server saw an empty one.
    EXPECT_EQ (server.requests()[0].body, "");
}

TEST (HttpRequest, RefusesABodyBeyondTheLimit)
{
    constexpr size_t limit = 1000;
    // The limit is the third setting given to the request: a body of exactly 1000 bytes is
    // accepted, 1001 is refused, and 200 KiB also yields no answer at all.
    const std::pair<size_t, bool> cases[] = { { limit, true }, { limit + 1, false }, { 200 * 1024, false } };

    for (const auto& [size, accepted] : cases)
    {
        LocalHttpServer server (200, std::string (size, 'x'));
        torsel::HttpRequest request ({ 3000, 5000, limit });

        const auto answer = request.post (juce::URL (server.address ("/big")));

        EXPECT_EQ (answer.has_value(), accepted) << size;
    }
}

TEST (HttpRequest, FollowsNoRedirect)
{
    LocalHttpServer target (200, "moved here");
    // The Location header names a second live server, so a followed redirect would show up in that
    // server's request list.
    LocalHttpServer server (302, "", "Location: " + target.address ("/elsewhere").toStdString() + "\r\n");
    torsel::HttpRequest request;

    const auto answer = request.post (juce::URL (server.address ("/news")));

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->status, 302);
    EXPECT_TRUE (target.requests().empty());
}

TEST (HttpRequest, FailsOnARefusedPort)
{
    // A privileged port that no test server can take, so nothing listens there.
    torsel::HttpRequest request;
    EXPECT_FALSE (request.post (juce::URL ("http://127.0.0.1:1/news")).has_value());
}

TEST (HttpRequest, GivesUpOnAServerThatNeverAnswersAtTheDeadline)
{
    LocalHttpServer server (LocalHttpServer::stall, "");
    // With these settings the post must give up within the 3000 ms checked below.
    torsel::HttpRequest request ({ 1000, 400, 1024 });
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (request.post (juce::URL (server.address ("/news"))).has_value());

    // Bounded by the deadline, with room for a loaded machine; never the minutes a bare
    // socket would wait.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    // Exactly one request arrived, so giving up did not retry.
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST (HttpRequest, CancelEndsARequestUnderWayAtOnceAndRefusesLaterOnes)
{
    LocalHttpServer server (LocalHttpServer::stall, "");
    torsel::HttpRequest request;
    std::optional<torsel::HttpRequest::Answer> answer;
    std::atomic<bool> finished { false };

    std::thread asker ([&] {
        answer = request.post (juce::URL (server.address ("/news")));
        finished = true;
    });

    // Cancel only once the server holds the request, so it interrupts one under way rather than
    // one not yet sent.
    ASSERT_TRUE (server.waitForRequests (1));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    request.cancel();

    // Polls for at most 4 s, so a cancel that fails to interrupt shows up as the 300 ms check
    // failing.
    while (! finished && juce::Time::getMillisecondCounterHiRes() - start < 4000.0)
        juce::Thread::sleep (1);

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 300.0);
    asker.join();
    EXPECT_FALSE (answer.has_value());

    LocalHttpServer other (200, "fine");
    // The cancelled object stays refused: this post fails without reaching the new server.
    EXPECT_FALSE (request.post (juce::URL (other.address ("/news"))).has_value());
    EXPECT_TRUE (other.requests().empty());
}
