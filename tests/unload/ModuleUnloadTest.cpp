// A host unloads the built module before, during and after the news check's libcurl load,
// with the instance deleted or still alive, in both formats: every unload must return and the
// host must end cleanly. The load is made slow on purpose by a preloaded library, and the host
// (a child process, killed when it hangs) unloads when that library says the load is where the
// row wants it.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace
{
// The format, the moment of the unload and what became of the instance before it.
using UnloadCase = std::tuple<const char*, const char*, const char*>;

std::string nameOf (const testing::TestParamInfo<UnloadCase>& info)
{
    const auto& [format, moment, instance] = info.param;
    return std::string (format) + "_" + moment + "_" + instance;
}

std::string variableName (const std::string& variable)
{
    return variable.substr (0, variable.find ('='));
}

/** Our environment with the given variables ("NAME=value") set in it. */
std::vector<std::string> environmentWith (const std::vector<std::string>& settings)
{
    std::vector<std::string> variables (settings);

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::none_of (settings.begin(), settings.end(),
                          [&] (const std::string& setting) { return variableName (setting) == variableName (*variable); }))
            variables.emplace_back (*variable);

    return variables;
}

std::vector<char*> pointersTo (std::vector<std::string>& texts)
{
    std::vector<char*> pointers;

    for (auto& text : texts)
        pointers.push_back (text.data());

    pointers.push_back (nullptr);
    return pointers;
}

/** Runs the program and returns its wait status, or nothing when it had not ended after the
    time-out; it is killed then. */
std::optional<int> runWithTimeOut (std::vector<std::string> arguments, std::vector<std::string> environment, int timeOutMs)
{
    pid_t child = 0;

    if (posix_spawn (&child, arguments.front().c_str(), nullptr, nullptr, pointersTo (arguments).data(),
                     pointersTo (environment).data()) != 0)
        return W_EXITCODE (127, 0);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeOutMs;
    int status = 0;

    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return std::nullopt;
        }

        juce::Thread::sleep (10);
    }

    return status;
}

class ModuleUnload : public testing::TestWithParam<UnloadCase>
{
};
} // namespace

TEST_P (ModuleUnload, ReturnsAndTheHostEnds)
{
    const auto& [format, moment, instance] = GetParam();
    const juce::TemporaryFile started ("started"), loaded ("loaded");
    const auto startedPath = started.getFile().getFullPathName().toStdString();
    const auto loadedPath = loaded.getFile().getFullPathName().toStdString();

    const auto status = runWithTimeOut ({ UNLOADING_HOST, format, moment, instance, startedPath, loadedPath },
                                        environmentWith ({ "LD_PRELOAD=" SLOW_LIBCURL_LOAD,
                                                           "SLOW_LIBCURL_DELAY_MS=1500",
                                                           "SLOW_LIBCURL_STARTED=" + startedPath,
                                                           "SLOW_LIBCURL_LOADED=" + loadedPath,
                                                           // In a sanitizer build: its runtime then loads after the shim.
                                                           "ASAN_OPTIONS=verify_asan_link_order=0" }),
                                        30000);

    ASSERT_TRUE (status.has_value()) << "the host hung";
    ASSERT_TRUE (WIFEXITED (*status)) << "the host ended by signal " << WTERMSIG (*status);
    EXPECT_NE (WEXITSTATUS (*status), 2) << "the host missed its moment";
    EXPECT_EQ (WEXITSTATUS (*status), 0);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, ModuleUnload,
                          testing::Combine (testing::Values ("vst3", "clap"), testing::Values ("before", "during", "after"),
                                            testing::Values ("deleted", "alive")),
                          nameOf);
