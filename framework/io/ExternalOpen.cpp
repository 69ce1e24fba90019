#include "ExternalOpen.h"

#include "UntrustedText.h"

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace torsel
{
namespace
{
juce::File findOnPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (environmentVariable ("PATH"), ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

// Starts xdg-open with the target as its one argument: no shell ever reads the target. The
// opener runs in a grandchild, so no zombie is left behind in the host's process.
bool launchOpener (const juce::String& target)
{
    const auto opener = findOnPath ("xdg-open");

    if (opener == juce::File())
        return false;

    const auto programPath = opener.getFullPathName().toStdString();
    const auto argument = target.toStdString();
    char* const argv[] = { const_cast<char*> (programPath.c_str()), const_cast<char*> (argument.c_str()), nullptr };

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        // Only async-signal-safe calls between fork and exec: the host may run other threads.
        if (fork() == 0)
        {
            setsid();
            execve (argv[0], argv, environ);
        }

        _exit (0);
    }

    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    return true;
}
} // namespace

bool revealFolder (const juce::File& folder)
{
    return folder.isDirectory() && launchOpener (folder.getFullPathName());
}

bool openWebAddress (const juce::String& address)
{
    return address.startsWith ("https://") && juce::URL (address).isWellFormed() && launchOpener (address);
}
} // namespace torsel
