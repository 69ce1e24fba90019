#pragma once

#include "DataFolderSandbox.h"
#include "ImageTestHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a user does with the preset arrows of the built plug-in, and what the host then saves,
// told once for every plug-in format: each format's tests give a HostSession of their own.
namespace testing_presets
{
/** One instance of the built plug-in in a host; its editor, when it has one open, lies at the
    top-left corner of the screen at scale 1. */
class HostSession
{
public:
    virtual ~HostSession() = default;

    /** The plug-in's own 25 parameters, as the host reads them. */
    virtual std::vector<double> values() const = 0;
    virtual void setValues (const std::vector<double>& values) = 0;

    /** A real click on the editor's next-preset button, through the X server. */
    virtual void clickNextPreset() = 0;
    /** Runs the host's loop until the condition holds or the time is up; gives the condition. */
    virtual bool runUntil (const std::function<bool()>& condition, int timeoutMs) = 0;
    /** The preset box's label as the screen shows it once the editor holds still. */
    virtual juce::Image presetLabel() = 0;

    /** Where the editor's top-left corner lies on the screen (a window manager moves it). */
    virtual juce::Point<int> editorOrigin() = 0;
    /** Runs xdotool with the arguments, through the X server, while the host's loop runs. */
    virtual bool xdotool (const juce::StringArray& arguments) = 0;
    /** The editor as the screen shows it now. */
    virtual juce::Image editorImage() = 0;

    /** The preset the state the host saves now names. */
    virtual juce::String savedPresetName() const = 0;
    /** The state the host saves now, loaded into a fresh instance: the values it comes back with. */
    virtual std::vector<double> valuesReopened() const = 0;
};

/** Opens a session; withEditor opens the editor too. */
using SessionOpener = std::function<std::unique_ptr<HostSession> (bool withEditor)>;

inline constexpr int masterMixIndex = 22;
inline constexpr int loadTimeoutMs = 5000;

/** Writes a file byte for byte, with its folders (names JUCE would refuse included). */
inline void writeText (const std::string& path, const std::string& text)
{
    std::filesystem::create_directories (std::filesystem::path (path).parent_path());
    std::ofstream (path) << text;
}

/** A preset that sets every parameter away from its default, Master Mix to the value given. */
inline std::string presetWithMix (const char* mix)
{
    const char* const attributes[] = {
        "ContourLow", "ContourHigh", "ContourBypass", "VibeDepth", "VibeRate", "VibeSpread", "VibeBypass",
        "SlapbackLevel", "SlapbackDelay", "SlapbackSpread", "SlapbackBypass", "AmbienceLevel", "AmbienceSize",
        "AmbienceDamping", "AmbienceBypass", "EnsembleAmount", "EnsembleDepth", "EnsembleSpread", "EnsembleBypass",
        "StereoSideLevel", "StereMonoBass", "StereoBypass", "MasterMix", "MasterGain", "MasterBypass",
    };

    std::string text = "<Ostravel_SETTINGS";

    for (int i = 0; i < 25; ++i)
        text += std::string (" ") + attributes[i] + "=\"" + (i == masterMixIndex ? std::string (mix) : std::to_string (0.61 - 0.02 * i)) + "\"";

    return text + "/>";
}

inline std::string presetsFolderUnder (const std::string& dataHome)
{
    return dataHome + "/Ombrique/Presets/Ostravel";
}

/** The presets folder of the process's data folder, emptied: other tests of the same process
    leave files there, some with names JUCE cannot list. */
inline std::string emptiedPresetsFolder()
{
    const auto folder = presetsFolderUnder (std::getenv ("XDG_DATA_HOME"));
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    return folder;
}

inline std::function<bool()> mixIs (const HostSession& session, double value)
{
    return [&session, value] { return std::abs (session.values()[masterMixIndex] - value) < 1.0e-4; };
}

/** Preset names as files may carry them, all well-formed UTF-8; only those an XML document can
    hold are listed in the preset menu (the current preset's path goes into every state), and a
    state that would name any other all the same still reopens with every value. */
inline void expectStatesAroundNamesThatXmlCannotHoldToReopen (const SessionOpener& open)
{
    const struct { const char* name; bool listed; } cases[] = {
        { "Plain", true },
        { "Tab\tTab", true },
        { "Lead\x01", false },
        { "Pad\xef\xbf\xbe", false }, // U+FFFE
        { "Esc\x1b[0m", false },
    };

    for (const auto& [name, listed] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (std::string (name)));
        const auto preset = emptiedPresetsFolder() + "/" + name + ".oqp";
        writeText (preset, presetWithMix ("0.25"));

        const auto first = open (true);
        ASSERT_NE (first, nullptr);
        std::vector<double> distinct;

        for (int i = 0; i < 25; ++i)
            distinct.push_back (0.03 * (i + 1));

        first->setValues (distinct);
        first->clickNextPreset();

        if (listed)
            EXPECT_TRUE (first->runUntil (mixIs (*first, 0.25), loadTimeoutMs)) << first->values()[masterMixIndex];
        else
            EXPECT_FALSE (first->runUntil (mixIs (*first, 0.25), 1500)) << "not in the menu";

        EXPECT_EQ (first->savedPresetName(), listed ? juce::String::fromUTF8 (preset.c_str()) : juce::String ("Default"));
        EXPECT_EQ (first->valuesReopened(), first->values());

        if (listed)
            continue;

        // The Init preset of a data folder whose path holds the name: loaded at construction,
        // it becomes the current preset, which the state cannot name.
        const auto dataHome = std::string (std::getenv ("XDG_DATA_HOME")) + "/" + name;
        writeText (presetsFolderUnder (dataHome) + "/Init.oqp", presetWithMix ("0.625"));
        std::unique_ptr<HostSession> withInit;
        {
            const testing_data::ScopedEnvironmentVariable xdgDataHome ("XDG_DATA_HOME", dataHome);
            withInit = open (false);
        }

        ASSERT_NE (withInit, nullptr);
        EXPECT_TRUE (mixIs (*withInit, 0.625)());
        EXPECT_EQ (withInit->savedPresetName(), juce::String());
        EXPECT_EQ (withInit->valuesReopened(), withInit->values());
    }
}

/** Stepping onto a listed preset that has gone since the folder was read loads nothing and
    keeps the loaded preset, by name and in the box; the next step goes past the gone one. */
inline void expectASteppedToPresetThatVanishedToKeepTheLoadedOne (const SessionOpener& open)
{
    const std::pair<const char*, std::function<void (const std::string&)>> cases[] = {
        { "deleted", [] (const std::string& path) { std::filesystem::remove (path); } },
        { "turned into a folder", [] (const std::string& path) { std::filesystem::remove (path); std::filesystem::create_directory (path); } },
        { "replaced by a fifo", [] (const std::string& path) { std::filesystem::remove (path); mkfifo (path.c_str(), 0644); } },
    };

    for (const auto& [what, replace] : cases)
    {
        SCOPED_TRACE (what);
        const auto folder = emptiedPresetsFolder();

        for (const auto& [file, mix] : { std::pair ("A", "0.25"), std::pair ("B", "0.5"), std::pair ("C", "0.75") })
            writeText (folder + "/" + file + ".oqp", presetWithMix (mix));

        const auto session = open (true);
        ASSERT_NE (session, nullptr);
        session->clickNextPreset();
        ASSERT_TRUE (session->runUntil (mixIs (*session, 0.25), loadTimeoutMs));
        const auto labelOfA = session->presetLabel();

        replace (folder + "/B.oqp");
        session->clickNextPreset();
        session->runUntil ([] { return false; }, 1500);
        EXPECT_TRUE (mixIs (*session, 0.25)()) << session->values()[masterMixIndex];
        EXPECT_EQ (session->savedPresetName(), juce::String (folder + "/A.oqp"));
        EXPECT_TRUE (testsupport::samePixels (session->presetLabel(), labelOfA)) << "the box shows A again";

        session->clickNextPreset();
        EXPECT_TRUE (session->runUntil (mixIs (*session, 0.75), loadTimeoutMs)) << session->values()[masterMixIndex];
        EXPECT_EQ (session->savedPresetName(), juce::String (folder + "/C.oqp"));
        EXPECT_FALSE (testsupport::samePixels (session->presetLabel(), labelOfA)) << "the box shows C";
    }
}
} // namespace testing_presets
