/*
 * Checks PluginSettings, which keeps two XML stores, one for the product and one shared across the
 * maker's products. Their files sit under a data folder worked out at every query from
 * XDG_DATA_HOME, HOME or the password database. Folder getters create what they name and follow
 * symbolic links; reads load a store on first use; loads can sort attributes; sets stay in memory
 * unless told to save. A file the reader refuses, or a path holding something other than a regular
 * file, must read as empty and, where something stands there, never be written over.
 */
#include "support/DataFolderSandbox.h"
#include "support/Watchdog.h"

#include "framework/settings/PluginSettings.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using testing_data::readBytes;
using testing_data::ScopedDataFolder;
using testing_data::ScopedEnvironmentVariable;
using testing_data::writeBytes;

namespace
{
// The product name gives the product file and its root tag, and the maker name gives the shared
// file and its tag.
torsel::PluginSettings makeSettings()
{
    return { "Ostravel", "Ombrique" };
}

juce::File productFile (const ScopedDataFolder& sandbox) { return sandbox.settingsFolder().getChildFile ("Ostravel.oqs"); }
juce::File globalFile (const ScopedDataFolder& sandbox) { return sandbox.settingsFolder().getChildFile ("Ombrique.oqs"); }

//==============================================================================
struct DataFolderCase
{
    const char* label;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected; // "<pw>" stands for the home folder of the password database
};

void PrintTo (const DataFolderCase& c, std::ostream* out) { *out << c.label; }

std::string passwordDatabaseHome()
{
    // The current user's home from the password database, or empty when getpwuid finds no entry.
    const auto* entry = getpwuid (getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

class DataFolderRule : public testing::TestWithParam<DataFolderCase> {};

TEST_P (DataFolderRule, PicksTheFirstUsableVariable)
{
    const auto& c = GetParam();
    const ScopedEnvironmentVariable xdg ("XDG_DATA_HOME", c.xdgDataHome);
    const ScopedEnvironmentVariable home ("HOME", c.home);

    auto expected = juce::String::fromUTF8 (c.expected.c_str()).replace ("<pw>", passwordDatabaseHome());
    EXPECT_EQ (torsel::dataFolderPath ("Ombrique"), expected);
}

// XDG_DATA_HOME is used as it stands, trailing space included, only when it is absolute UTF-8.
// Leading blanks, blanks alone, or an empty, relative or non-UTF-8 value fall back to HOME plus
// .local/share. HOME in turn falls back to the password database when blank, unset, relative or
// not UTF-8.
INSTANTIATE_TEST_SUITE_P (
    Environment, DataFolderRule,
    testing::Values (
        DataFolderCase { "XdgSet", "/srv/xdg", "/srv/home", "/srv/xdg/Ombrique" },
        DataFolderCase { "XdgKeptUnchanged", "/srv/xdg ", "/srv/home", "/srv/xdg /Ombrique" },
        DataFolderCase { "XdgUnset", std::nullopt, "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "XdgEmpty", "", "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "XdgBlank", " \t ", "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "XdgRelative", "data", "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "XdgBlanksBeforePath", "  /srv/xdg", "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "BothBlank", "  ", " ", "<pw>/.local/share/Ombrique" },
        DataFolderCase { "BothUnset", std::nullopt, std::nullopt, "<pw>/.local/share/Ombrique" },
        DataFolderCase { "HomeRelative", std::nullopt, "home", "<pw>/.local/share/Ombrique" },
        // Values that are not UTF-8 could name no folder through a juce::String: they count as unset.
        DataFolderCase { "XdgLatin1", "/srv/donn\xe9" "es", "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "XdgStrayByteBeforeALongName", "/srv/\x80" + std::string (200, 'A'), "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "XdgOverlong", "/srv/\xc0\x80" + std::string (200, 'A'), "/srv/home", "/srv/home/.local/share/Ombrique" },
        DataFolderCase { "HomeLatin1", std::nullopt, "/home/fran\xe7ois", "<pw>/.local/share/Ombrique" },
        DataFolderCase { "XdgUtf8", "/srv/donn\xc3\xa9" "es", "/srv/home", "/srv/donn\xc3\xa9" "es/Ombrique" }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (DataFolderRule, PasswordDatabaseHomeIsAbsoluteAndNotTheRoot)
{
    const ScopedEnvironmentVariable xdg ("XDG_DATA_HOME", std::nullopt);
    const ScopedEnvironmentVariable home ("HOME", "");

    // With XDG unset and HOME empty, the path comes from the password database. It must start with
    // "/" but not with "/.local", which is what an empty home directory would give.
    const auto path = torsel::dataFolderPath ("Ombrique");
    EXPECT_TRUE (path.startsWith ("/")) << path;
    EXPECT_FALSE (path.startsWith ("/.local")) << path;
}

//==============================================================================
TEST (PluginSettingsFolders, AreCreatedOnQueryInsideTheDataFolder)
{
    const ScopedDataFolder sandbox;
    const auto settings = makeSettings();
    const auto data = sandbox.dataFolder();

    // Each getter creates its folder as a side effect, which the isDirectory check confirms.
    // Presets sit under the product name and news under Temp.
    const std::pair<juce::File, juce::File> folders[] = {
        { settings.getDataFolder(), data },
        { settings.getPresetsFolder(), data.getChildFile ("Presets/Ostravel") },
        { settings.getSettingsFolder(), data.getChildFile ("Settings") },
        { settings.getTempFolder(), data.getChildFile ("Temp") },
        { settings.getNewsFolder(), data.getChildFile ("Temp/News") },
    };

    for (const auto& [folder, expected] : folders)
    {
        EXPECT_EQ (folder, expected);
        EXPECT_TRUE (expected.isDirectory()) << expected.getFullPathName();
    }

    EXPECT_EQ (settings.getProductSettingsFile(), data.getChildFile ("Settings/Ostravel.oqs").getFullPathName());
    EXPECT_EQ (settings.getGlobalSettingsFile(), data.getChildFile ("Settings/Ombrique.oqs").getFullPathName());
    EXPECT_EQ (settings.getNotificationCacheFile(), data.getChildFile ("Temp/News/Ostravel.oqn").getFullPathName());
}

TEST (PluginSettingsFolders, NamesLoseTheirSpaces)
{
    const ScopedDataFolder sandbox;
    // Spaces are dropped from both names, so these settings share the folder and files of the
    // plain names.
    const torsel::PluginSettings settings ("Ostra vel", "Omb rique");

    EXPECT_EQ (settings.getDataFolder(), sandbox.dataFolder());
    EXPECT_EQ (settings.getProductSettingsFile(), sandbox.settingsFolder().getChildFile ("Ostravel.oqs").getFullPathName());
}

TEST (PluginSettingsFolders, SymbolicLinksStandForTheirTargets)
{
    const ScopedDataFolder sandbox;
    const auto target = sandbox.root.getChildFile ("elsewhere");
    target.createDirectory();
    sandbox.dataFolder().getParentDirectory().createDirectory();
    // createSymbolicLink turns its argument into a link to the file it is called on, so the data
    // folder becomes a link to "elsewhere". Its parent is created first so the link has somewhere
    // to go.
    ASSERT_TRUE (target.createSymbolicLink (sandbox.dataFolder(), false));

    const auto elsewhereSettings = sandbox.root.getChildFile ("settings-elsewhere");
    elsewhereSettings.createDirectory();
    // Likewise Settings inside the target becomes a link. The getters return each link's resolved
    // folder, level by level.
    ASSERT_TRUE (elsewhereSettings.createSymbolicLink (target.getChildFile ("Settings"), false));

    const auto settings = makeSettings();
    EXPECT_EQ (settings.getDataFolder(), target);
    EXPECT_EQ (settings.getSettingsFolder(), elsewhereSettings);
    EXPECT_EQ (settings.getProductSettingsFile(), elsewhereSettings.getChildFile ("Ostravel.oqs").getFullPathName());
}

TEST (PluginSettingsFolders, FollowTheEnvironmentAtEveryQuery)
{
    const ScopedDataFolder sandbox;
    const auto settings = makeSettings();
    EXPECT_EQ (settings.getDataFolder(), sandbox.dataFolder());

    const auto other = sandbox.root.getChildFile ("other");
    // The same settings object, asked again after the variable changes, answers from the new
    // value.
    const ScopedEnvironmentVariable xdg ("XDG_DATA_HOME", other.getFullPathName().toStdString());
    EXPECT_EQ (settings.getDataFolder(), other.getChildFile ("Ombrique"));
}

//==============================================================================
TEST (PluginSettingsFiles, FirstReadCreatesFoldersAndAnEmptyFileAndGivesDefaults)
{
    const ScopedDataFolder sandbox;
    auto settings = makeSettings();

    // Nothing exists before the first read. The reads then create the folders and both files, left
    // empty, and return the given defaults.
    EXPECT_FALSE (sandbox.dataFolder().exists());
    EXPECT_DOUBLE_EQ (settings.getProductDouble ("WindowSize", 1.0), 1.0);
    EXPECT_TRUE (settings.getProductBool ("AllowModulesToMove", true));
    EXPECT_TRUE (settings.getGlobalBool ("OQ-pn1", true));

    for (const auto& file : { productFile (sandbox), globalFile (sandbox) })
    {
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_EQ (file.getSize(), 0);
    }
}

TEST (PluginSettingsFiles, ProductFileIsWrittenInTheDocumentFormat)
{
    const ScopedDataFolder sandbox;
    auto settings = makeSettings();
    settings.loadProductSettings (true);
    // A false last argument changes only the store in memory; the save below writes all six values
    // at once.
    settings.setProductDouble ("WindowSize", 1.5, false);
    settings.setProductInt ("AllowModulesToMove", 1, false);
    settings.setProductInt ("Limiting", 0, false);
    settings.setProductInt ("StereoCorrelation", 1, false);
    settings.setProductDouble ("Brightness", 0.25, false);
    settings.setProductDouble ("Contrast", -0.125, false);
    ASSERT_TRUE (settings.saveProductSettings());

    // CRLF line ends, a blank line after the declaration, attributes in the order they were set,
    // and a wrap on the long line with the rest aligned under the first attribute.
    EXPECT_EQ (readBytes (productFile (sandbox)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<Ostravel_GLOBAL_SETTINGS WindowSize=\"1.5\" AllowModulesToMove=\"1\" Limiting=\"0\" StereoCorrelation=\"1\"\r\n"
               "                          Brightness=\"0.25\" Contrast=\"-0.125\"/>\r\n");

    // The next load sorts the attributes by name.
    settings.loadProductSettings (true);
    ASSERT_TRUE (settings.saveProductSettings());
    EXPECT_EQ (readBytes (productFile (sandbox)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<Ostravel_GLOBAL_SETTINGS AllowModulesToMove=\"1\" Brightness=\"0.25\" Contrast=\"-0.125\" Limiting=\"0\"\r\n"
               "                          StereoCorrelation=\"1\" WindowSize=\"1.5\"/>\r\n");
}

TEST (PluginSettingsFiles, MakerWideFileHasItsOwnNameAndTag)
{
    const ScopedDataFolder sandbox;
    auto settings = makeSettings();
    // A true argument saves at once, and only the shared file receives the value, under the tag
    // built from the maker name in capitals.
    settings.setGlobalInt ("OQ-LHMouse", 1, true);

    EXPECT_EQ (readBytes (globalFile (sandbox)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<OMBRIQUE_GLOBAL_SETTINGS OQ-LHMouse=\"1\"/>\r\n");

    auto other = makeSettings();
    EXPECT_TRUE (other.getGlobalBool ("OQ-LHMouse", false));
    EXPECT_FALSE (productFile (sandbox).existsAsFile() && productFile (sandbox).getSize() > 0);
}

TEST (PluginSettingsFiles, LoadSortsIgnoringCaseAndDigitsAsCharacters)
{
    const ScopedDataFolder sandbox;
    writeBytes (productFile (sandbox), R"(<Ostravel_GLOBAL_SETTINGS b="2" k9="9" A="1" k10="10" c="3"/>)");

    auto settings = makeSettings();
    const auto* root = settings.loadProductSettings (true);

    juce::StringArray names;
    for (int i = 0; i < root->getNumAttributes(); ++i)
        names.add (root->getAttributeName (i));

    // Sorting ignores case, so "A" precedes "b". Digits compare as characters, so "k10" sorts
    // before "k9" because '1' is below '9', and each value stays with its name.
    EXPECT_EQ (names.joinIntoString (","), "A,b,c,k10,k9");
    EXPECT_EQ (root->getStringAttribute ("k10"), "10");

    // Loading with false keeps the file's order, so "b", which comes first in the file, stays
    // first.
    const auto* unsorted = settings.loadProductSettings (false);
    EXPECT_EQ (unsorted->getAttributeName (0), "b");
}

TEST (PluginSettingsFiles, ForeignRootTagIsReadAndWrittenBackUnderItsOwnTag)
{
    const ScopedDataFolder sandbox;
    writeBytes (productFile (sandbox), R"(<SomethingElse Limiting="1"/>)");

    auto settings = makeSettings();
    EXPECT_TRUE (settings.getProductBool ("Limiting", false));
    // The save keeps the unknown root tag and appends the new attribute after the existing one.
    settings.setProductDouble ("Contrast", 0.5, true);

    EXPECT_EQ (readBytes (productFile (sandbox)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SomethingElse Limiting=\"1\" Contrast=\"0.5\"/>\r\n");
}

TEST (PluginSettingsFiles, UnsavedSetIsLostByTheNextLoad)
{
    const ScopedDataFolder sandbox;
    auto settings = makeSettings();
    settings.setProductInt ("Limiting", 1, false);
    EXPECT_TRUE (settings.getProductBool ("Limiting", false));

    // The load re-reads the file, which never received the unsaved value, so Limiting reads false
    // again.
    settings.loadProductSettings (true);
    EXPECT_FALSE (settings.getProductBool ("Limiting", false));
}

TEST (PluginSettingsFiles, StoresMeetOnlyThroughTheFile)
{
    const ScopedDataFolder sandbox;
    auto first = makeSettings();
    auto second = makeSettings();
    EXPECT_FALSE (second.getProductBool ("Limiting", false));

    first.setProductInt ("Limiting", 1, true);
    EXPECT_FALSE (second.getProductBool ("Limiting", false)); // its own copy, until it loads
    second.loadProductSettings (true);
    EXPECT_TRUE (second.getProductBool ("Limiting", false));
}

TEST (PluginSettingsFiles, NumberThatIsNoNumberReadsAsZero)
{
    const ScopedDataFolder sandbox;
    writeBytes (productFile (sandbox), R"(<Ostravel_GLOBAL_SETTINGS WindowSize="big"/>)");

    auto settings = makeSettings();
    // The default 1.0 applies only to a missing attribute; one that is present but not numeric
    // converts to 0.
    EXPECT_EQ (settings.getProductDouble ("WindowSize", 1.0), 0.0);
}

TEST (PluginSettingsFiles, FailedWriteIsReportedAndLeavesNoFileBehind)
{
    const ScopedDataFolder sandbox;
    auto settings = makeSettings();
    settings.loadProductSettings (true);

    // A folder in place of the file, with something in it, cannot be replaced.
    const auto blocker = productFile (sandbox);
    blocker.deleteFile();
    // Writing "keep" inside the path leaves a non-empty folder where the settings file belongs.
    writeBytes (blocker.getChildFile ("keep"), "x");

    settings.setProductInt ("Limiting", 1, false);
    EXPECT_FALSE (settings.saveProductSettings());
    EXPECT_TRUE (blocker.getChildFile ("keep").existsAsFile());
    // Only the blocker itself remains in the settings folder, so the failed save leaves nothing
    // beside it.
    EXPECT_EQ (sandbox.settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (PluginSettingsFiles, EmptyFileGivesAFreshRootAndIsFilledByTheNextSave)
{
    const ScopedDataFolder sandbox;
    // An empty file is read as a fresh root and written over, unlike the whitespace-only file
    // among the refused cases.
    writeBytes (productFile (sandbox), "");

    auto settings = makeSettings();
    EXPECT_EQ (settings.loadProductSettings (true)->getTagName(), "Ostravel_GLOBAL_SETTINGS");
    settings.setProductInt ("Limiting", 1, false);
    EXPECT_TRUE (settings.saveProductSettings());
    EXPECT_EQ (readBytes (productFile (sandbox)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Ostravel_GLOBAL_SETTINGS Limiting=\"1\"/>\r\n");
}

TEST (PluginSettingsFiles, SortingKeepsChildElementsAndTextForTheNextSave)
{
    const ScopedDataFolder sandbox;
    writeBytes (globalFile (sandbox), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<OMBRIQUE_GLOBAL_SETTINGS b=\"2\" OQ-pnEndpoint=\"http://127.0.0.1:1/\" A=\"1\">\n"
                                      "  <OtherProduct Recent=\"a;b;c\"><Deeper/></OtherProduct>\n"
                                      "  <Note>x &amp; y</Note>\n"
                                      "</OMBRIQUE_GLOBAL_SETTINGS>\n");

    auto settings = makeSettings();
    settings.loadGlobalSettings (true);
    settings.setGlobalInt ("OQ-LHMouse", 1, false);
    EXPECT_TRUE (settings.saveGlobalSettings());

    // The loaded attributes come out sorted regardless of case (A, b, OQ-pnEndpoint), and
    // OQ-LHMouse, set after the load, is appended unsorted. Child elements and text are kept,
    // re-indented two spaces per level with CRLF ends.
    EXPECT_EQ (readBytes (globalFile (sandbox)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<OMBRIQUE_GLOBAL_SETTINGS A=\"1\" b=\"2\" OQ-pnEndpoint=\"http://127.0.0.1:1/\" OQ-LHMouse=\"1\">\r\n"
               "  <OtherProduct Recent=\"a;b;c\">\r\n"
               "    <Deeper/>\r\n"
               "  </OtherProduct>\r\n"
               "  <Note>x &amp; y</Note>\r\n"
               "</OMBRIQUE_GLOBAL_SETTINGS>\r\n");
}

//==============================================================================
/** A settings file that holds something the reader does not accept. */
struct RefusedFileCase
{
    const char* label;
    std::string content;
};

void PrintTo (const RefusedFileCase& c, std::ostream* out) { *out << c.label; }

class RefusedSettingsFile : public testing::TestWithParam<RefusedFileCase> {};

TEST_P (RefusedSettingsFile, GivesAFreshRootIsNeverWrittenOverAndKeepsTheValuesSetSince)
{
    const ScopedDataFolder sandbox;
    // Both files hold the same refused content, and each load returns a fresh root under the
    // store's own tag with no attributes.
    writeBytes (productFile (sandbox), GetParam().content);
    writeBytes (globalFile (sandbox), GetParam().content);

    auto settings = makeSettings();
    const auto* product = settings.loadProductSettings (true);
    const auto* global = settings.loadGlobalSettings (true);

    ASSERT_NE (product, nullptr);
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (product->getTagName(), "Ostravel_GLOBAL_SETTINGS");
    EXPECT_EQ (product->getNumAttributes(), 0);
    EXPECT_EQ (global->getTagName(), "OMBRIQUE_GLOBAL_SETTINGS");
    EXPECT_DOUBLE_EQ (settings.getProductDouble ("WindowSize", 1.0), 1.0);

    settings.setProductInt ("Limiting", 1, false);
    // The saves must fail and leave the refused bytes exactly as they were, which the checks below
    // confirm.
    EXPECT_FALSE (settings.saveProductSettings());
    settings.setGlobalInt ("OQ-LHMouse", 1, false);
    EXPECT_FALSE (settings.saveGlobalSettings());

    EXPECT_EQ (readBytes (productFile (sandbox)), GetParam().content);
    EXPECT_EQ (readBytes (globalFile (sandbox)), GetParam().content);

    // A reload of the same file changes nothing either: the values set hold for this store.
    settings.loadProductSettings (true);
    settings.loadGlobalSettings (true);
    EXPECT_TRUE (settings.getProductBool ("Limiting", false));
    EXPECT_TRUE (settings.getGlobalBool ("OQ-LHMouse", false));
    // A fresh store reads the same refused file and so sees none of the values set in this one.
    EXPECT_FALSE (makeSettings().getProductBool ("Limiting", false));

    // Once the file is gone, the store writes again.
    productFile (sandbox).deleteFile();
    settings.loadProductSettings (true);
    settings.setProductInt ("Limiting", 1, false);
    EXPECT_TRUE (settings.saveProductSettings());
    // With the file deleted, the save went through and a new store now reads the value back.
    EXPECT_TRUE (makeSettings().getProductBool ("Limiting", false));
}

// Builds nested empty elements L0 to L(levels − 1). For example, nested (2) gives
// "<L0><L1></L1></L0>", and inside the root nested (8) makes nine levels.
std::string nested (int levels)
{
    std::string open, close;

    for (int level = 0; level < levels; ++level)
    {
        open += "<L" + std::to_string (level) + ">";
        close = "</L" + std::to_string (level) + ">" + close;
    }

    return open + close;
}

// The binary content is built with an explicit length of 6, so its leading zero byte is kept
// rather than ending the string.
INSTANTIATE_TEST_SUITE_P (
    Garbage, RefusedSettingsFile,
    testing::Values (RefusedFileCase { "Text", "WindowSize=2" },
                     RefusedFileCase { "OnlyWhiteSpace", " \n" },
                     RefusedFileCase { "Binary", std::string ("\0\xff\xfe<\x01\x80", 6) },
                     RefusedFileCase { "Unclosed", "<Ostravel_GLOBAL_SETTINGS WindowSize=\"2\">" },
                     RefusedFileCase { "DocumentType", "<!DOCTYPE Ostravel_GLOBAL_SETTINGS><Ostravel_GLOBAL_SETTINGS WindowSize=\"2\"/>" },
                     RefusedFileCase { "NineLevelsDeep", "<Ostravel_GLOBAL_SETTINGS WindowSize=\"2\">" + nested (8) + "</Ostravel_GLOBAL_SETTINGS>" }),
    [] (const auto& info) { return std::string (info.param.label); });

//==============================================================================
/** A settings file that is not a regular file: what stands at the settings path. */
struct FileKindCase
{
    const char* label;
    // Builds whatever stands at the settings path, given that path and a second path to use as a
    // link target.
    std::function<void (const juce::File& path, const juce::File& elsewhere)> make;
    // Set only for the dangling link, whose target the load must not create.
    bool targetMustStayAbsent;
    bool refused; // something stands there: the store must not write over it
};

void PrintTo (const FileKindCase& c, std::ostream* out) { *out << c.label; }

class OddSettingsFile : public testing::TestWithParam<FileKindCase> {};

TEST_P (OddSettingsFile, IsReadAsEmptyWithoutWaitingGrowingOrCreatingThroughALinkAndKeptWhenRefused)
{
    const ScopedDataFolder sandbox;
    const auto path = productFile (sandbox);
    const auto elsewhere = sandbox.root.getChildFile ("elsewhere/Target.oqs");
    path.getParentDirectory().createDirectory();
    elsewhere.getParentDirectory().createDirectory();
    GetParam().make (path, elsewhere);

    auto settings = makeSettings();
    // The lambda is called at once, so the Watchdog, labelled with the case and given 60 seconds,
    // spans only the load. A FIFO with no writer, or a link to an endless device, must not hold
    // the load.
    const auto* root = [&]
    {
        const testsupport::Watchdog watchdog (GetParam().label, std::chrono::seconds (60));
        return settings.loadProductSettings (true);
    }();

    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumAttributes(), 0);
    EXPECT_EQ (root->getTagName(), "Ostravel_GLOBAL_SETTINGS");
    EXPECT_DOUBLE_EQ (settings.getProductDouble ("WindowSize", 1.0), 1.0);

    if (GetParam().targetMustStayAbsent)
        EXPECT_FALSE (elsewhere.exists()) << "the load must not create the link's target";

    // Records what stands at the path before the save, so a refused case can show it unchanged
    // afterwards.
    const auto before = testing_data::whatIsAt (path);
    settings.setProductInt ("Limiting", 1, false);
    EXPECT_EQ (settings.saveProductSettings(), ! GetParam().refused);

    if (GetParam().refused)
        EXPECT_EQ (testing_data::whatIsAt (path), before);
}

void link (const juce::String& target, const juce::File& path)
{
    // Passes both paths as UTF-8 bytes to POSIX symlink; on failure the ASSERT returns from this
    // helper.
    ASSERT_EQ (::symlink (target.toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, OddSettingsFile,
    testing::Values (
        FileKindCase { "Fifo", [] (const auto& path, const auto&) { ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0); }, false, true },
        FileKindCase { "LinkToDevZero", [] (const auto& path, const auto&) { link ("/dev/zero", path); }, false, true },
        FileKindCase { "LinkToDevUrandom", [] (const auto& path, const auto&) { link ("/dev/urandom", path); }, false, true },
        FileKindCase { "DanglingLink", [] (const auto& path, const auto& elsewhere) { link (elsewhere.getFullPathName(), path); }, true, false },
        FileKindCase { "Folder", [] (const auto& path, const auto&) { path.createDirectory(); }, false, true },
        FileKindCase { "LargerThanAnySettingsFile", [] (const auto& path, const auto&) {
                           // The file is well formed but carries 1100 × 1024 = 1126400 bytes of
                           // padding. The store must read it as empty and refuse to write over it.
                           writeBytes (path, "<Ostravel_GLOBAL_SETTINGS WindowSize=\"2\" Pad=\"" + std::string (1100 * 1024, ' ') + "\"/>"); }, false, true }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (OddSettingsFile, SavingOverADanglingLinkReplacesTheLinkNotItsTarget)
{
    const ScopedDataFolder sandbox;
    const auto path = productFile (sandbox);
    const auto elsewhere = sandbox.root.getChildFile ("Target.oqs");
    path.getParentDirectory().createDirectory();
    link (elsewhere.getFullPathName(), path);

    auto settings = makeSettings();
    // Saving at once over the dangling link must replace the link with a regular file holding the
    // value, and must never create the target.
    settings.setProductInt ("Limiting", 1, true);

    EXPECT_FALSE (elsewhere.exists());
    EXPECT_FALSE (path.isSymbolicLink());
    EXPECT_TRUE (settings.loadProductSettings (true)->getBoolAttribute ("Limiting"));
}
} // namespace
