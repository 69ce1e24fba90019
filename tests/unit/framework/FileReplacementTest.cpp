/*
 * Drives the real save paths of four kinds of file through faults that strike while the file is
 * replaced, and checks that a failed save leaves the old bytes and the folder listing as they
 * were, that the running objects keep the user's change, and that the next save works. Each
 * SaveScene subclass writes the old file and builds the objects that save it, and FailedSave pairs
 * every scene with every fault, preparing the fault before the scene makes any file. KilledSave
 * plants a leftover temporary file, checks that the next save takes it over, and checks that the
 * preset tree never lists it. The FileReplacement fixture calls replaceFile directly, racing
 * writers against a reader and placing things that are not files at the temporary name.
 */
#include "FileFaults.h"
#include "LocalHttpServer.h"

#include "engine/OstravelProcessor.h"
#include "framework/io/FileReplacement.h"
#include "framework/notifications/PluginNotifications.h"
#include "framework/ui/PresetTree.h"
#include "support/DataFolderSandbox.h"
#include "support/MessagePump.h"
#include "support/ProcessorStateHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using testing_data::readBytes;
using testing_data::writeBytes;

namespace
{
// The XML declaration and blank line put ahead of each hand-written settings and preset file.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

/** An attribute value this version keeps but does not own, long enough to make a file of more
    than one 4 KiB page. */
const std::string notOurs (5000, 'k');

// Lists the direct children of a folder, files and folders alike, without recursing. Comparing the
// sets taken before and after a save shows whether a temporary or stray file was left behind.
std::set<std::string> namesIn (const juce::File& folder)
{
    std::set<std::string> names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.insert (entry.getFile().getFileName().toStdString());

    return names;
}

// The name replaceFile stages its data under within a folder; tests plant things there to stand
// for a killed save or a squatter.
juce::File temporaryIn (const juce::File& folder)
{
    return folder.getChildFile (torsel::replacementTemporaryName);
}

//==============================================================================
/** One kind of file the plug-in replaces, with the real objects that save it: the old file is
    in place and the objects are built from the data folder as it is. */
class SaveScene
{
public:
    // The test calls file, then saveChange while the fault strikes, then expectChangeHeld,
    // saveAgain and expectSaved, in that order.
    virtual ~SaveScene() = default;

    /** The file the save replaces. */
    virtual juce::File file() const = 0;

    /** The user's change, saved through the product's own path; whether the save took. */
    virtual bool saveChange() = 0;

    /** After a failed save: the running instance holds what the user chose, or says why. */
    virtual void expectChangeHeld() const = 0;

    /** The save that follows, once the fault has passed; whether it took. */
    virtual bool saveAgain() { return saveChange(); }

    /** The file holds what the last save wrote. */
    virtual void expectSaved() const = 0;
};

// Returns null when the file is not well-formed XML, which every caller asserts against before
// reading attributes.
std::unique_ptr<juce::XmlElement> parsed (const juce::File& file)
{
    return juce::parseXML (juce::String (readBytes (file)));
}

// Fails when a save rewrote the file with only the attributes it knows and dropped the
// 5000-character one.
void expectNotOursKept (const juce::XmlElement& root)
{
    EXPECT_EQ (root.getStringAttribute ("NotOurs").toStdString(), notOurs);
}

// Written as OQ-pnEndpoint in scenes that do not test downloads; MakerWideSettingsScene checks
// that its own saves keep this value.
const char* const offlineEndpoint = "http://127.0.0.1:1/";

// Writes a maker file holding nothing but the endpoint, with no NotOurs, since that file is not
// the one these scenes replace.
void writeOfflineMakerSettings (const testing_data::ScopedDataFolder& sandbox)
{
    writeBytes (sandbox.settingsFolder().getChildFile ("Ombrique.oqs"),
                declaration + "<OMBRIQUE_GLOBAL_SETTINGS OQ-pnEndpoint=\"" + offlineEndpoint + "\"/>\r\n");
}

/** Ostravel.oqs, written by the editor with the window scale the user chose. */
class ProductSettingsScene : public SaveScene
{
public:
    // The comma operator writes the maker settings before path is set. The body writes the product
    // file and then builds the processor, so the processor starts with both files in place.
    explicit ProductSettingsScene (const testing_data::ScopedDataFolder& sandbox)
        : path ((writeOfflineMakerSettings (sandbox), sandbox.settingsFolder().getChildFile ("Ostravel.oqs")))
    {
        // NotOurs makes the file about 5150 bytes long, so NearlyFullDisk leaves (5150 - 1) / 4096
        // = 1 page of room, 4096 bytes, and the save is cut short partway. WindowSize starts at
        // 1.0, so the 1.5 of the change can be told apart.
        writeBytes (path, declaration + "<Ostravel_GLOBAL_SETTINGS AllowModulesToMove=\"1\" Limiting=\"0\" NotOurs=\"" + notOurs
                              + "\"\r\n    StereoCorrelation=\"0\" WindowSize=\"1.0\"/>\r\n");
        processor = std::make_unique<OstravelProcessor>();
    }

    juce::File file() const override { return path; }

    bool saveChange() override
    {
        // The scale is set in memory first; even when saveSettings returns false, expectChangeHeld
        // requires that the preference still reads 1.5.
        processor->getPreferences().setWindowScale (1.5);
        return processor->saveSettings();
    }

    void expectChangeHeld() const override { EXPECT_EQ (processor->getPreferences().getWindowScale(), 1.5); }

    void expectSaved() const override
    {
        const auto root = parsed (path);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getDoubleAttribute ("WindowSize"), 1.5);
        expectNotOursKept (*root);
    }

private:
    const juce::File path;
    std::unique_ptr<OstravelProcessor> processor;
};

/** Ombrique.oqs, written by the options menu's maker-wide switches. */
class MakerWideSettingsScene : public SaveScene
{
public:
    // Members are built before the body runs, so preferences exists before the file is written,
    // and load reads the file only once it stands.
    explicit MakerWideSettingsScene (const testing_data::ScopedDataFolder& sandbox)
        : path (sandbox.settingsFolder().getChildFile ("Ombrique.oqs"))
    {
        writeBytes (path, declaration + "<OMBRIQUE_GLOBAL_SETTINGS NotOurs=\"" + notOurs + "\" OQ-pnEndpoint=\"" + offlineEndpoint + "\"/>\r\n");
        preferences.load();
    }

    juce::File file() const override { return path; }

    bool saveChange() override
    {
        // Toggling the same switch a second time would turn it back off, so saveAgain flips
        // another switch and lastSwitch names whichever one the file must now hold as true.
        lastSwitch = "OQ-LHMouse";
        return preferences.toggleLeftHandedMouse();
    }

    void expectChangeHeld() const override { EXPECT_TRUE (preferences.isLeftHandedMouse()); }

    bool saveAgain() override
    {
        lastSwitch = "OQ-AccelerateGUI";
        return preferences.toggleGuiAcceleration();
    }

    void expectSaved() const override
    {
        const auto root = parsed (path);
        ASSERT_NE (root, nullptr);
        // Streaming lastSwitch into the failure message shows which switch was missing.
        EXPECT_TRUE (root->getBoolAttribute (lastSwitch)) << lastSwitch;
        EXPECT_EQ (root->getStringAttribute ("OQ-pnEndpoint"), offlineEndpoint);
        expectNotOursKept (*root);
    }

private:
    const juce::File path;
    torsel::PluginSettings settings { "Ostravel", "Ombrique" };
    Preferences preferences { settings };
    const char* lastSwitch = nullptr;
};

/** A preset the user saves again under its own name. */
class PresetScene : public SaveScene
{
public:
    // Maker settings come first, then the old preset, then a processor given a distinct state, so
    // the bytes of the new preset differ from the old file.
    explicit PresetScene (const testing_data::ScopedDataFolder& sandbox)
        : path ((writeOfflineMakerSettings (sandbox), sandbox.presetsFolder().getChildFile ("User/Mine.oqp")))
    {
        // The old preset is under a page, so NearlyFullDisk leaves (size - 1) / 4096 = 0 pages and
        // the save gets no room at all.
        writeBytes (path, declaration + "<Ostravel_SETTINGS ContourLow=\"0.875\" Version=\"1.3.0\"/>\r\n");
        processor = std::make_unique<OstravelProcessor>();
        testing_state::setDistinctState (*processor);
    }

    juce::File file() const override { return path; }

    bool saveChange() override
    {
        // The result is kept because expectChangeHeld checks its message: the path followed by ":
        // " and a reason.
        result = processor->savePreset (path);
        return result.wasOk();
    }

    void expectChangeHeld() const override
    {
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not write the preset file " + path.getFullPathName() + ": "))
            << result.getErrorMessage();
    }

    // The expected bytes are the processor's state XML as writeTo emits it by default, and the
    // file must match them byte for byte.
    void expectSaved() const override
    {
        juce::MemoryOutputStream expected;
        processor->createStateXml()->writeTo (expected);
        EXPECT_EQ (readBytes (path), expected.toString().toStdString());
    }

private:
    const juce::File path;
    std::unique_ptr<OstravelProcessor> processor;
    juce::Result result = juce::Result::ok();
};

/** The news cache, replaced by a download that brings a newer answer. */
class NewsCacheScene : public SaveScene
{
public:
    // Points the maker endpoint at the local server's /news/ path, while the cache starts out
    // holding the 1.3.5 feed.
    explicit NewsCacheScene (const testing_data::ScopedDataFolder& sandbox)
        : path (sandbox.dataFolder().getChildFile ("Temp/News/Ostravel.oqn"))
    {
        writeBytes (sandbox.settingsFolder().getChildFile ("Ombrique.oqs"),
                    "<OMBRIQUE_GLOBAL_SETTINGS OQ-pnEndpoint=\"" + server.address ("/news/").toStdString() + "\"/>");
        writeBytes (path, feed ("1.3.5"));
    }

    juce::File file() const override { return path; }

    bool saveChange() override
    {
        // pumpUntil runs the message loop until the download ends or 15000 ms pass. The save
        // counts as taken only when the listing moves to 1.4.0; after a failed save,
        // expectChangeHeld expects 1.3.5.
        service.checkForUpdates();
        EXPECT_TRUE (testsupport::pumpUntil ([this] { return ! service.isDownloading(); }, 15000));
        return listedVersion() == "1.4.0";
    }

    void expectChangeHeld() const override { EXPECT_EQ (listedVersion(), "1.3.5"); }

    void expectSaved() const override { EXPECT_EQ (readBytes (path), feed ("1.4.0")); }

private:
    static std::string feed (const std::string& version)
    {
        return "<ombrique-news latest=\"" + version + "\" id=\"v" + version + "\" notes=\"" + notOurs + "\"/>\r\n";
    }

    std::string listedVersion() const
    {
        const auto notices = service.getNotifications();
        // Takes the text after the last "v." in the first notice's title, so a title ending in
        // "v.1.4.0" gives "1.4.0"; gives an empty string when there are no notices.
        return notices.isEmpty() ? "" : notices[0].title.fromLastOccurrenceOf ("v.", false, false).toStdString();
    }

    const juce::File path;
    // Built with 200 and the 1.4.0 feed, the only newer answer any download here can bring.
    testsupport::LocalHttpServer server { 200, feed ("1.4.0") };
    torsel::PluginNotifications service { { "Ostravel", "Ombrique", "1.3.0", "https://ombrique.example.com/news/",
                                            "https://ombrique.example.com/account", juce::RelativeTime() } };
};

// Test names and PrintTo use the name; make builds a scene inside a given sandbox.
struct FileKind
{
    const char* name;
    std::function<std::unique_ptr<SaveScene> (const testing_data::ScopedDataFolder&)> make;
};

// Lets gtest print the kind's name instead of the bytes of the struct.
void PrintTo (const FileKind& kind, std::ostream* out) { *out << kind.name; }

template <typename Scene>
FileKind kind (const char* name)
{
    // The generic lambda puts off building the scene until a test hands it its sandbox.
    return { name, [] (const auto& sandbox) { return std::make_unique<Scene> (sandbox); } };
}

const FileKind fileKinds[] = { kind<ProductSettingsScene> ("ProductSettings"), kind<MakerWideSettingsScene> ("MakerWideSettings"),
                               kind<PresetScene> ("Preset"), kind<NewsCacheScene> ("NewsCache") };

struct Fault
{
    const char* name;
    // Only NearlyFullDisk uses dataHome, as its mount point.
    std::function<std::unique_ptr<testing_faults::FileFault> (const juce::File& dataHome)> make;
};

// These need no preloaded library; NearlyFullDisk still skips, through unavailable, when mounting
// is refused.
const Fault realFaults[] = {
    { "OnANearlyFullDisk", [] (const juce::File& dataHome) { return std::make_unique<testing_faults::NearlyFullDisk> (dataHome); } },
    { "WithAShortWrite", [] (const juce::File&) { return std::make_unique<testing_faults::ShortWrite>(); } },
};

// These set the variable that the preloaded library reads, and skip when that library's marker
// symbol is absent.
const Fault preloadedFaults[] = {
    { "WhenRenameFails", [] (const juce::File&) { return std::make_unique<testing_faults::FailingCall> ("rename"); } },
    { "WhenFsyncFails", [] (const juce::File&) { return std::make_unique<testing_faults::FailingCall> ("fsync"); } },
};

void PrintTo (const Fault& fault, std::ostream* out) { *out << fault.name; }

using SaveCase = std::tuple<FileKind, Fault>;

// Joins the two names, so Preset with WithAShortWrite runs as PresetWithAShortWrite.
std::string caseName (const testing::TestParamInfo<SaveCase>& info)
{
    return std::string (std::get<0> (info.param).name) + std::get<1> (info.param).name;
}

/** The data folder with the fault prepared in it; the test builds its scene. */
class FailedSave : public testing::TestWithParam<SaveCase>
{
protected:
    // The skip happens before the test body, so no scene is built for a fault this machine cannot
    // make.
    void SetUp() override
    {
        if (const auto why = fault->unavailable(); ! why.empty())
            GTEST_SKIP() << why;
    }

    testing_data::ScopedDataFolder sandbox;
    // Members are built in order, so the sandbox exists first, and the fault is prepared in its
    // xdg folder before the test body makes any file there.
    const std::unique_ptr<testing_faults::FileFault> fault = std::get<1> (GetParam()).make (sandbox.root.getChildFile ("xdg"));
};

TEST_P (FailedSave, LeavesTheOldFileWholeAndTheNextSaveWorks)
{
    const auto scene = std::get<0> (GetParam()).make (sandbox);
    const auto file = scene->file();
    // Captured before the fault strikes, as the baseline that the failed save must leave
    // untouched.
    const auto oldBytes = readBytes (file);
    const auto namesBefore = namesIn (file.getParentDirectory());

    {
        // The fault ends at the closing brace: the limit and the signal handler are restored, or
        // the filler is deleted, or the variable is unset, so the checks and saveAgain run free of
        // it.
        const testing_faults::Striking striking (*fault, file);
        EXPECT_FALSE (scene->saveChange());
    }

    EXPECT_EQ (readBytes (file), oldBytes);
    EXPECT_EQ (namesIn (file.getParentDirectory()), namesBefore) << "no temporary file is left";
    // The save failing must not undo the user's choice in the running objects.
    scene->expectChangeHeld();

    EXPECT_TRUE (scene->saveAgain());
    scene->expectSaved();
    // The second save too must leave no temporary file behind.
    EXPECT_EQ (namesIn (file.getParentDirectory()), namesBefore);
}

INSTANTIATE_TEST_SUITE_P (RealFaults, FailedSave, testing::Combine (testing::ValuesIn (fileKinds), testing::ValuesIn (realFaults)), caseName);

// Run by their own ctest entry, with tests/support/FailingFileCalls.c preloaded.
INSTANTIATE_TEST_SUITE_P (PreloadedFaults, FailedSave, testing::Combine (testing::ValuesIn (fileKinds), testing::ValuesIn (preloadedFaults)), caseName);

//==============================================================================
class KilledSave : public testing::TestWithParam<FileKind>
{
protected:
    // Each test gets a fresh data folder; no fault is involved here.
    testing_data::ScopedDataFolder sandbox;
};

TEST_P (KilledSave, LeavesATemporaryFileTheNextSaveTakesOver)
{
    const auto scene = GetParam().make (sandbox);
    const auto folder = scene->file().getParentDirectory();
    const auto namesBefore = namesIn (folder);

    // What a save killed while writing leaves behind: part of a file under the folder's
    // temporary name, locked by nobody.
    writeBytes (temporaryIn (folder), std::string (20000, '#'));

    // The leftover is 20000 bytes, larger than any file saved here, so a save that wrote over it
    // without cutting it short would leave trailing '#' bytes that expectSaved catches.
    EXPECT_TRUE (scene->saveChange());
    scene->expectSaved();
    // The leftover has gone, so the save took over its name rather than working around it.
    EXPECT_EQ (namesIn (folder), namesBefore);
}

INSTANTIATE_TEST_SUITE_P (Files, KilledSave, testing::ValuesIn (fileKinds), [] (const auto& info) { return std::string (info.param.name); });

// A whole preset and the leftover temporary files share the name-based scan, both at the top and
// inside Sub.
TEST (KilledSave, LeavesNothingThePresetMenuLists)
{
    const testing_data::ScopedDataFolder sandbox;
    const auto folder = sandbox.presetsFolder();
    const auto preset = declaration + "<Ostravel_SETTINGS ContourLow=\"0.875\"/>\r\n";
    writeBytes (folder.getChildFile ("Mine.oqp"), preset);
    writeBytes (temporaryIn (folder), preset);
    writeBytes (temporaryIn (folder.getChildFile ("Sub")), preset);

    const auto tree = torsel::PresetTree::scan (folder, {}, [] { return false; });

    // Only Mine is listed; Sub still shows as a folder, but holds no presets.
    ASSERT_EQ (tree.getRoot().presets.size(), 1u);
    EXPECT_EQ (tree.getRoot().presets[0].name, "Mine");
    ASSERT_EQ (tree.getRoot().subfolders.size(), 1u);
    EXPECT_TRUE (tree.getRoot().subfolders[0].presets.empty());
}

//==============================================================================
class FileReplacement : public testing::Test
{
protected:
    // Adapts a std::string to the pointer-and-size form of replaceFile.
    static juce::Result replace (const juce::File& file, const std::string& bytes)
    {
        return torsel::replaceFile (file, bytes.data(), bytes.size());
    }

    testing_data::ScopedDataFolder sandbox;
    const juce::File folder = sandbox.root.getChildFile ("files");
    const juce::File target = folder.getChildFile ("target.oqs");
    // Initialised after folder and target, so the folder exists before any test body runs; the
    // result is not checked.
    const juce::Result folderMade = folder.createDirectory();
};

TEST_F (FileReplacement, SavesAtOnceTakeTurnsAndReadersSeeOnlyWholeFiles)
{
    // The sizes differ, so a mix or a cut, say the first 30000 of the 70000 'a's, matches none of
    // the three; the first replace makes sure the file exists before reading starts.
    const std::vector<std::string> contents { std::string (70000, 'a'), std::string (30000, 'b'), std::string (50000, 'c') };
    ASSERT_TRUE (replace (target, contents[0]).wasOk());

    // writing counts the writers still running, and the read loop stops when it reaches zero.
    std::atomic<int> writing { (int) contents.size() }, failures { 0 };
    std::vector<std::thread> writers;

    // Each writer copies its content and replaces the file 100 times, 300 replaces racing in all.
    for (const auto& content : contents)
        writers.emplace_back ([&, content]
                              {
                                  for (int i = 0; i < 100; ++i)
                                      failures += replace (target, content).failed() ? 1 : 0;

                                  --writing;
                              });

    int reads = 0, torn = 0;

    while (writing > 0)
    {
        // Read to its end from one opening (JUCE's reading takes the size from the path).
        std::ifstream in (target.getFullPathName().toStdString(), std::ios::binary);
        const std::string bytes { std::istreambuf_iterator<char> (in), {} };
        ++reads;
        // A read is torn when its bytes equal none of the three contents, empty reads included.
        torn += std::find (contents.begin(), contents.end(), bytes) == contents.end() ? 1 : 0;
    }

    for (auto& writer : writers)
        writer.join();

    EXPECT_EQ (failures, 0);
    EXPECT_EQ (torn, 0) << "of " << reads << " reads";
    // After 300 replaces, only the target remains, with no temporary file.
    EXPECT_EQ (namesIn (folder), (std::set<std::string> { "target.oqs" }));
}

// For each squatter at the temporary name, the replace must fail with a message, keep the target's
// old bytes, and leave the file a link points to unchanged.
TEST_F (FileReplacement, RefusesWhatIsNotAFileAtTheTemporaryName)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& at, const juce::File& elsewhere)> make;
    };

    // Creating a file named inside within the temporary name turns that name into a folder.
    const Case cases[] = {
        { "a link", [] (const juce::File& at, const juce::File& elsewhere) { ASSERT_TRUE (elsewhere.createSymbolicLink (at, true)); } },
        { "a folder", [] (const juce::File& at, const juce::File&) { ASSERT_TRUE (at.getChildFile ("inside").create().wasOk()); } },
        { "a FIFO", [] (const juce::File& at, const juce::File&) { ASSERT_EQ (mkfifo (at.getFullPathName().toRawUTF8(), 0600), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeBytes (target, "old");
        const auto elsewhere = sandbox.root.getChildFile ("elsewhere");
        writeBytes (elsewhere, "theirs");
        c.make (temporaryIn (folder), elsewhere);

        const auto result = replace (target, "new");

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (readBytes (target), "old");
        EXPECT_EQ (readBytes (elsewhere), "theirs");

        // Wipes the folder, squatter and all, so the next case starts with nothing at the
        // temporary name; elsewhere lies outside it and is rewritten each time.
        std::filesystem::remove_all (folder.getFullPathName().toStdString());
    }
}
} // namespace
