#pragma once

#include "DataFolderSandbox.h"

#include <juce_core/juce_core.h>

namespace testing_data
{
/** A stand-in xdg-open first on PATH that writes the arguments it got, one per line. */
class RecordingOpener
{
public:
    RecordingOpener()
        : path ("PATH", (folder.getFullPathName() + ":/usr/bin:/bin").toStdString())
    {
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.getFullPathName() + ".part\"\n"
                                "mv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    ~RecordingOpener() { folder.deleteRecursively(); }

    /** The arguments of the last run, once it has finished (waits up to five seconds). */
    juce::StringArray arguments() const
    {
        for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        return juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
    }

    bool ran() const { return record.existsAsFile(); }

    const juce::File folder = juce::File::createTempFile ("opener");
    const juce::File record = folder.getChildFile ("arguments.txt");

private:
    const bool created = folder.createDirectory().wasOk();
    testing_data::ScopedEnvironmentVariable path;
};
} // namespace testing_data
