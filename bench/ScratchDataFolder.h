#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** An empty temporary data folder for the benchmark's processors (XDG_DATA_HOME points into
    it), so that they read no user settings, presets or Init preset; removed at the end. */
class ScratchDataFolder
{
public:
    ScratchDataFolder()
    {
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchDataFolder() { folder.deleteRecursively(); }

    /** Writes a settings file of the maker's folder with one root element and its attributes. */
    void writeSettings (const juce::String& fileName, const juce::String& rootTag, const juce::String& attributes) const
    {
        const auto file = folder.getChildFile ("Ombrique/Settings").getChildFile (fileName);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " " + attributes + "/>\n");
    }

private:
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("ostravel-bench", {}, false);

    JUCE_DECLARE_NON_COPYABLE (ScratchDataFolder)
};
