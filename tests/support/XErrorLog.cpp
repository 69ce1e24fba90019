#include "XErrorLog.h"

#include <X11/Xlib.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport
{
namespace
{
std::mutex lock;
std::vector<std::string> recorded;
XErrorHandler previousHandler = nullptr;

int record (Display* display, XErrorEvent* error)
{
    char text[128] {};
    XGetErrorText (display, error->error_code, text, (int) sizeof text);
    const std::lock_guard<std::mutex> guard (lock);
    recorded.push_back (std::string (text) + " in request " + std::to_string (error->request_code) + "."
                        + std::to_string (error->minor_code) + " on resource " + std::to_string (error->resourceid));
    return 0;
}
} // namespace

XErrorLog::XErrorLog()
{
    const std::lock_guard<std::mutex> guard (lock);
    recorded.clear();
    previousHandler = XSetErrorHandler (record);
}

XErrorLog::~XErrorLog()
{
    XSetErrorHandler (previousHandler);
}

testing::AssertionResult XErrorLog::isClean() const
{
    const std::lock_guard<std::mutex> guard (lock);

    if (recorded.empty())
        return testing::AssertionSuccess();

    auto failure = testing::AssertionFailure() << recorded.size() << " X errors:";

    for (const auto& error : recorded)
        failure << "\n  " << error;

    return failure;
}
} // namespace testsupport
