/*
 * Tests the editor's preset list against a presets folder kept in a sandboxed data folder. Files
 * whose names are not valid UTF-8 are left out of both the list and the next and previous buttons.
 * A data-home variable that is not UTF-8 falls back to the home folder. A large tree is read once,
 * without following links that lead out of it. Folder reads are counted with Linux inotify, and
 * folder times are set with utimensat.
 */
#include "EditorFixture.h"
#include "support/DataFolderSandbox.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

// The presets folder as users' disks hold it, read by the plug-in's own editor: names that
// are not UTF-8, big trees and links that lead out of the folder.

using testsupport::pumpMessages;
using testsupport::pumpUntil;

namespace
{
/** A preset whose Master Mix tells which one was loaded. */
std::string presetWithMix (double mix)
{
    // std::to_string writes the mix with six decimals; which preset loaded is told by reading the
    // Master Mix parameter back.
    return "<Ostravel_SETTINGS MasterMix=\"" + std::to_string (mix) + "\"/>";
}

class PresetFolder : public editortest::EditorFixture
{
protected:
    torsel::ComboboxSubmenu& box() { return window().presetBox; }

    float mix() { return processor().getFloatParameter (ParameterIndex::masterMix)->getValue(); }

    /** Writes a file whose path below the presets folder is taken byte for byte. */
    void writeRaw (const std::string& relativePath, const std::string& content) const
    {
        // On POSIX, a path built from a std::string keeps its bytes unchanged, so names that are
        // not UTF-8 reach the disk as written.
        const std::filesystem::path path (presetsPath() + "/" + relativePath);
        std::filesystem::create_directories (path.parent_path());
        std::ofstream (path) << content;
    }

    std::string presetsPath() const { return sandbox.presetsFolder().getFullPathName().toStdString(); }
};
} // namespace

//==============================================================================
TEST_F (PresetFolder, HostileNamesAreLeftOutWhenTheEditorOpensAndSteps)
{
    writeRaw ("Init.oqp", presetWithMix (0.5));
    writeRaw ("Bright.oqp", presetWithMix (0.2));
    writeRaw ("Dark.oqp", presetWithMix (0.8));
    writeRaw ("Voil\xe0 - Ambient Pad 01.oqp", presetWithMix (0.1));
    writeRaw ("\x80" + std::string (200, 'A') + ".oqp", presetWithMix (0.1));
    writeRaw ("\xc0\x80" + std::string (200, 'A') + ".oqp", presetWithMix (0.1));
    writeRaw ("Caf\xe9/Inside.oqp", presetWithMix (0.1));

    openEditor();
    waitForPresetList();
    // Seven files are written but only three are listed; a next item id of 4 means that ids 1 to 3
    // are in use.
    EXPECT_EQ (box().getNextItemId(), 4);

    // Stepping follows name order and wraps: after Init the next preset is Bright again.
    const std::pair<const char*, float> steps[] = { { "Bright", 0.2f }, { "Dark", 0.8f }, { "Init", 0.5f }, { "Bright", 0.2f } };

    for (const auto& [name, expectedMix] : steps)
    {
        SCOPED_TRACE (name);
        window().nextButton.onClick();
        EXPECT_EQ (box().getText(), name);
        // The preset loads asynchronously, so the test pumps until the mix is within 1e-4 of the
        // expected value.
        EXPECT_TRUE (pumpUntil ([&, expected = expectedMix] { return std::abs (mix() - expected) < 1.0e-4f; }, 2000));
    }

    // Stepping back from Bright, the first entry, wraps around to Init, the last.
    window().prevButton.onClick();
    EXPECT_EQ (box().getText(), "Init");
}

TEST_F (PresetFolder, AnXdgDataHomeThatIsNotUtf8CountsAsUnset)
{
    const auto home = sandbox.root.getChildFile ("home");
    // The variable is set only for this object's scope.
    const testing_data::ScopedEnvironmentVariable xdg ("XDG_DATA_HOME", sandbox.root.getFullPathName().toStdString() + "/\x80" + std::string (200, 'A'));

    openEditor();
    waitForPresetList();

    // The settings folder appears under the sandbox home instead, and the preset list is empty
    // (next id 1).
    EXPECT_TRUE (home.getChildFile (".local/share/Ombrique/Settings").isDirectory());
    EXPECT_EQ (box().getNextItemId(), 1);
}

//==============================================================================
namespace
{
/** Watches folders for being opened (as a scan opens each folder it reads). */
class FolderOpenWatch
{
public:
    FolderOpenWatch() : descriptor (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderOpenWatch() { close (descriptor); }

    void watch (const std::string& folder) { inotify_add_watch (descriptor, folder.c_str(), IN_OPEN | IN_ONLYDIR); }

    /** How many times a watched folder itself was opened since the last call. */
    int foldersOpened()
    {
        // The buffer is aligned for inotify_event. Reads continue until the non-blocking read
        // returns no more data.
        alignas (inotify_event) char buffer[64 * 1024];
        int opened = 0;

        for (ssize_t got; (got = read (descriptor, buffer, sizeof (buffer))) > 0;)
            for (auto* next = buffer; next < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (next);
                // Counts only events about a watched folder itself: a directory event with no name
                // length, not an event about an entry inside it.
                opened += (event->mask & IN_ISDIR) != 0 && event->len == 0 ? 1 : 0;
                // Events have variable length: a header followed by a name of len bytes.
                next += sizeof (inotify_event) + event->len;
            }

        return opened;
    }

private:
    const int descriptor;
};

/** Sets a folder's times an hour back, as those of a tree written long before. */
void settle (const std::string& folder)
{
    // Sets both access and modification times; the result of utimensat is not checked.
    const timespec anHourAgo { std::time (nullptr) - 3600, 0 };
    const timespec times[] = { anHourAgo, anHourAgo };
    utimensat (AT_FDCWD, folder.c_str(), times, 0);
}
} // namespace

TEST_F (PresetFolder, ABigTreeIsReadOnceAndNeitherStepsNorTheNextEditorReadItAgain)
{
    // 20 banks of 1000 presets each gives 20000 presets, so the next id must be 20001.
    constexpr int banks = 20, presetsPerBank = 1000;
    std::vector<std::string> folders { presetsPath() };
    const auto outside = sandbox.root.getFullPathName().toStdString() + "/Outside Bank";

    for (int bank = 0; bank < banks; ++bank)
    {
        const auto folder = presetsPath() + "/Bank " + std::to_string (bank);
        std::filesystem::create_directories (folder);
        folders.push_back (folder);

        for (int preset = 0; preset < presetsPerBank; ++preset)
            std::ofstream (folder + "/Preset " + std::to_string (preset) + ".oqp") << presetWithMix (preset / 1000.0);
    }

    std::filesystem::create_directories (outside);
    std::ofstream (outside + "/Far.oqp") << presetWithMix (0.9);
    // One link leads to a folder outside the presets folder and one to a system folder; neither
    // may appear as a submenu or be opened.
    std::filesystem::create_directory_symlink (outside, presetsPath() + "/Outside");
    std::filesystem::create_directory_symlink ("/usr", presetsPath() + "/System");

    for (const auto& folder : folders)
        settle (folder);

    FolderOpenWatch outsideWatch;
    outsideWatch.watch (outside);

    openEditor();
    waitForPresetList();
    ASSERT_EQ (box().getNextItemId(), banks * presetsPerBank + 1);

    juce::StringArray submenus;

    for (juce::PopupMenu::MenuItemIterator it (box().getMenu()); it.next();)
        if (it.getItem().subMenu != nullptr)
            submenus.add (it.getItem().text);

    EXPECT_EQ (submenus.size(), banks);
    EXPECT_FALSE (submenus.contains ("Outside Bank") || submenus.contains ("usr"));
    EXPECT_EQ (outsideWatch.foldersOpened(), 0) << "links out of the presets folder are not followed";

    // This watch is set up after the first scan, so only opens caused by later stepping or
    // reopening are counted.
    FolderOpenWatch treeWatch;

    for (const auto& folder : folders)
        treeWatch.watch (folder);

    // Ten steps forward and twelve back leave the selection two steps before its start, which the
    // expected path pins down; none of these steps may reopen a folder.
    for (int i = 0; i < 10; ++i)
        window().nextButton.onClick();

    for (int i = 0; i < 12; ++i)
        window().prevButton.onClick();

    EXPECT_EQ (box().getCurrentPresetPath(), sandbox.presetsFolder().getChildFile ("Bank 19/Preset 997.oqp").getFullPathName());

    // The reopened editor must list the same 20000 presets without opening any folder in the tree.
    closeEditor();
    openEditor();
    waitForPresetList();

    EXPECT_EQ (box().getNextItemId(), banks * presetsPerBank + 1);
    EXPECT_EQ (treeWatch.foldersOpened(), 0);
}
