#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_data
{
/** Sets an environment variable for a scope (std::nullopt unsets it), then restores it. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const std::optional<std::string>& value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = old;

        set (value);
    }

    ~ScopedEnvironmentVariable() { set (previous); }

private:
    void set (const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};

/** A fresh, empty temporary folder for one test, with XDG_DATA_HOME and HOME inside it; the
    data folder itself is not created. Everything is removed at the end. */
class ScopedDataFolder
{
public:
    ScopedDataFolder()
        : root (createRoot()),
          xdgDataHome ("XDG_DATA_HOME", root.getChildFile ("xdg").getFullPathName().toStdString()),
          home ("HOME", root.getChildFile ("home").getFullPathName().toStdString())
    {
    }

    // Not JUCE's deleteRecursively: its directory scan cannot take the names that are not
    // UTF-8 which some tests leave behind.
    ~ScopedDataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root.getFullPathName().toStdString(), ignored);
    }

    /** Where the maker's data folder goes. */
    juce::File dataFolder() const { return root.getChildFile ("xdg/Ombrique"); }
    juce::File presetsFolder() const { return dataFolder().getChildFile ("Presets/Ostravel"); }
    juce::File settingsFolder() const { return dataFolder().getChildFile ("Settings"); }

    const juce::File root;

private:
    static juce::File createRoot()
    {
        auto folder = juce::File::createTempFile ("ostravel-data");
        folder.createDirectory();
        return folder;
    }

    ScopedEnvironmentVariable xdgDataHome;
    ScopedEnvironmentVariable home;

    JUCE_DECLARE_NON_COPYABLE (ScopedDataFolder)
};

/** A data folder whose maker-wide settings send the notification check to a loopback port
    that refuses connections (a privileged port no test server can take): processors built
    in it never reach any server. */
class ScopedOfflineDataFolder : public ScopedDataFolder
{
public:
    ScopedOfflineDataFolder()
    {
        const auto file = settingsFolder().getChildFile ("Ombrique.oqs");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OMBRIQUE_GLOBAL_SETTINGS OQ-pnEndpoint=\"http://127.0.0.1:1/\"/>\n");
    }
};

/** Writes bytes to a file, creating its folders. */
inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out.write (bytes.data(), bytes.size());
}

inline std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** What stands at a path, to compare before and after: nothing, a link and its target, a FIFO,
    a folder and the names in it, or a regular file and its bytes. */
inline std::string whatIsAt (const juce::File& path)
{
    namespace fs = std::filesystem;
    const fs::path at (path.getFullPathName().toStdString());
    std::error_code error;

    switch (fs::symlink_status (at, error).type())
    {
        case fs::file_type::not_found: return "nothing";
        case fs::file_type::symlink: return "link to " + fs::read_symlink (at, error).string();
        case fs::file_type::fifo: return "fifo";
        case fs::file_type::regular: return "file: " + readBytes (path);

        case fs::file_type::directory:
        {
            std::string folder = "folder:";

            for (const auto& entry : fs::directory_iterator (at, error))
                folder += " " + entry.path().filename().string();

            return folder;
        }

        default: return "something else";
    }
}
} // namespace testing_data
