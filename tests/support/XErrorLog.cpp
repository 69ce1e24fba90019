#include "XErrorLog.h"

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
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

/** The file of the code that used the connection the error came on: the first caller on the
    stack outside Xlib and XCB (the handler runs inside the call that heard of the error, or
    inside the event loop of the connection's owner). */
std::string raisedIn()
{
    std::array<void*, 32> frames {};
    const auto count = backtrace (frames.data(), (int) frames.size());

    for (int i = 1; i < count; ++i)
    {
        Dl_info info {};

        if (dladdr (frames[(size_t) i], &info) == 0 || info.dli_fname == nullptr)
            continue;

        const std::string file (info.dli_fname);
        const auto name = file.substr (file.find_last_of ('/') + 1);

        if (name.rfind ("libX11", 0) != 0 && name.rfind ("libxcb", 0) != 0)
            return name;
    }

    return "unknown code";
}

int record (Display* display, XErrorEvent* error)
{
    char text[128] {};
    XGetErrorText (display, error->error_code, text, (int) sizeof text);
    const std::lock_guard<std::mutex> guard (lock);
    recorded.push_back (std::string (text) + " in request " + std::to_string (error->request_code) + "."
                        + std::to_string (error->minor_code) + " on resource " + std::to_string (error->resourceid)
                        + ", raised in " + raisedIn());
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
