#pragma once

#include "DataFolderSandbox.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <initializer_list>

namespace testing_data
{
/** For a scope, PATH names one folder holding links to only the given programs, found where
    the PATH before found them: a system without zenity or kdialog, whatever is installed here.
    JUCE looks for those two once per process, at the first file dialog, and keeps the answer. */
class ScopedProgramsOnly
{
public:
    explicit ScopedProgramsOnly (std::initializer_list<const char*> programs)
        : folder (linkFolder (programs)),
          path ("PATH", folder.getFullPathName().toStdString())
    {
    }

    ~ScopedProgramsOnly() { folder.deleteRecursively(); }

private:
    static juce::File linkFolder (std::initializer_list<const char*> programs)
    {
        auto folder = juce::File::createTempFile ("programs");
        folder.createDirectory();
        const auto* searchPath = std::getenv ("PATH");
        const auto folders = juce::StringArray::fromTokens (searchPath != nullptr ? searchPath : "", ":", "");

        for (const auto* name : programs)
            for (const auto& searched : folders)
                if (const juce::File program (searched + "/" + name); program.existsAsFile())
                {
                    program.createSymbolicLink (folder.getChildFile (name), false);
                    break;
                }

        return folder;
    }

    const juce::File folder;
    ScopedEnvironmentVariable path;

    JUCE_DECLARE_NON_COPYABLE (ScopedProgramsOnly)
};
} // namespace testing_data
