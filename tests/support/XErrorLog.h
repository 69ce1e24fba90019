#pragma once

#include <gtest/gtest.h>

namespace testsupport
{
/** Records the X errors raised in this process while it lives, on any connection (a hosted
    plug-in's own included), where a host that keeps Xlib's default error handler would end at
    the first. It stands in for the handler that was installed before it (JUCE installs its own
    when its window system starts, in a process that runs as an application) and puts that one
    back when it goes. One at a time. */
class XErrorLog
{
public:
    XErrorLog();
    ~XErrorLog();

    XErrorLog (const XErrorLog&) = delete;
    XErrorLog& operator= (const XErrorLog&) = delete;

    /** Success while no error was raised; otherwise a failure that lists each error as Xlib
        describes it, with its request and resource. Errors reach the log when their connection
        next hears from the server: sync the connections first. */
    testing::AssertionResult isClean() const;
};
} // namespace testsupport
