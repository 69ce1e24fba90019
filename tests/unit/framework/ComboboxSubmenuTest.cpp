/*
 * Checks ComboboxSubmenu, a combo box that reads a presets folder, builds a nested popup menu from
 * it and steps through the listed presets. Each fixture test gets a sandboxed data folder, a
 * recording opener, one box and a counter of its change messages. A test writes files or links,
 * triggers a read, waits until isReadingFolder turns false, and compares the menu as indented text
 * rows. The on-screen fixture puts the box in a real window and drives its popup with key presses,
 * so picks, the folder item and a pick after the box is destroyed run through the message loop.
 */
#include "framework/ui/ComboboxSubmenu.h"
#include "support/DataFolderSandbox.h"
#include "support/RecordingOpener.h"
#include "support/WidgetTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace widgettest;
using torsel::ComboboxSubmenu;

namespace
{
using Outline = std::vector<std::string>;

/** The menu as indented rows: "[folder]" for a submenu, "name #id" for an item (" *" when
    ticked), "---" for a separator. */
Outline outline (const juce::PopupMenu& menu, const std::string& indent = {})
{
    // Depth-first: a submenu's rows follow its own row with two more spaces of indent, so the
    // nesting shows in one flat list.
    Outline rows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            rows.push_back (indent + "---");
        }
        else if (item.isSectionHeader)
        {
            rows.push_back (indent + item.text.toStdString());
        }
        else if (item.subMenu != nullptr)
        {
            rows.push_back (indent + "[" + item.text.toStdString() + "]");
            const auto inner = outline (*item.subMenu, indent + "  ");
            rows.insert (rows.end(), inner.begin(), inner.end());
        }
        else
        {
            rows.push_back (indent + item.text.toStdString() + " #" + std::to_string (item.itemID) + (item.isTicked ? " *" : ""));
        }
    }

    return rows;
}

// The row of the fixed item that opens the presets folder.
const std::string openFolderRow = "Open presets folder #99999";
// The row expected when a limit cut the scan short.
const std::string notAllListed = ComboboxSubmenu::listCutNotice;

// Registers itself with the broadcaster on construction. Change messages arrive asynchronously
// through the message loop, so count only rises after messages are pumped.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& source) { source.addChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class PresetMenuTest : public testing::Test
{
protected:
    juce::File presetsFolder() const { return sandbox.presetsFolder(); }

    juce::File writePreset (const juce::String& relativePath)
    {
        // Every preset file gets the same minimal settings content; only its path matters to the
        // menu.
        const auto file = presetsFolder().getChildFile (relativePath);
        testing_data::writeBytes (file, "<Ostravel_SETTINGS/>");
        return file;
    }

    /** A preset file whose name (relative to the presets folder) is written byte for byte. */
    void writeRawNamedPreset (const std::string& relativeName) const
    {
        const auto path = presetsFolder().getFullPathName().toStdString() + "/" + relativeName;
        std::filesystem::create_directories (std::filesystem::path (path).parent_path());
        std::ofstream (path) << "<Ostravel_SETTINGS/>";
    }

    // The target is stored as given, so a relative target such as ".." is resolved against the
    // link's own folder. A failed ASSERT returns only from this helper.
    static void link (const juce::File& linkFile, const juce::String& target)
    {
        linkFile.getParentDirectory().createDirectory();
        ASSERT_EQ (symlink (target.toRawUTF8(), linkFile.getFullPathName().toRawUTF8()), 0);
    }

    /** Init and B at the top, a with 10 and 9, a/x with z. */
    void writeExampleTree()
    {
        // Five presets, which the menu numbers z, 9, 10, B, Init.
        for (const auto* path : { "Init.oqp", "B.oqp", "a/10.oqp", "a/9.oqp", "a/x/z.oqp" })
            writePreset (path);
    }

    juce::String pathOf (const juce::String& relativePath) const
    {
        return presetsFolder().getChildFile (relativePath).getFullPathName();
    }

    /** Builds the menu and makes the preset at the path current, as the window does. */
    void pointAt (const juce::String& relativePath)
    {
        box.setPreset (pathOf (relativePath), false, true);
        waitForList();
    }

    /** Waits until the folder has been read and the box has its list. */
    static void waitForList (ComboboxSubmenu& someBox)
    {
        // Fails the test if the box is still reading after the wait.
        ASSERT_TRUE (pumpUntil ([&someBox] { return ! someBox.isReadingFolder(); }, 10000));
    }

    void waitForList() { waitForList (box); }

    void rebuildNow()
    {
        // false rebuilds now rather than deferring; compare the deferred rebuild test.
        box.rebuildMenu (false);
        waitForList();
    }

    int deliveredChanges()
    {
        // Pump first so change messages already queued are counted.
        pumpMessages (20);
        return changes.count;
    }

    // Members are built in this order: the sandbox before the box reads its folder, and the
    // counter after the box it listens to.
    testing_data::ScopedDataFolder sandbox;
    testing_data::RecordingOpener opener; // nothing the tests do opens a real file manager
    ComboboxSubmenu box;
    ChangeCounter changes { box };
};
} // namespace

// Folders come first, and names sort naturally, so 9 precedes 10. Ids run in menu order from 1, so
// the nested z gets 1, and the next free id is 6. setPreset without a rebuild finds each item but
// sends no change message.
TEST_F (PresetMenuTest, ListsFoldersFirstInNaturalOrderAndNumbersTheItems)
{
    writeExampleTree();

    rebuildNow();

    EXPECT_EQ (outline (box.getMenu()), (Outline { "[a]", "  [x]", "    z #1", "  9 #2", "  10 #3", "B #4", "Init #5", "---", openFolderRow }));
    EXPECT_EQ (box.getNextItemId(), 6);

    const struct { const char* file; int id; const char* label; } items[] = {
        { "a/x/z.oqp", 1, "z" }, { "a/9.oqp", 2, "9" }, { "a/10.oqp", 3, "10" }, { "B.oqp", 4, "B" }, { "Init.oqp", 5, "Init" },
    };

    for (const auto& item : items)
    {
        SCOPED_TRACE (item.file);
        box.setPreset (pathOf (item.file), false, false);
        EXPECT_EQ (box.getCurrentItemId(), item.id);
        EXPECT_EQ (box.getCurrentPresetPath(), pathOf (item.file));
        EXPECT_EQ (box.getText(), item.label);
    }

    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (deliveredChanges(), 0);
}

TEST_F (PresetMenuTest, ListsOnlyPresetFilesAndEveryFolder)
{
    // The empty folder is still listed. Only a lowercase .oqp extension counts, so Loud.OQP,
    // notes.txt and the file named oqp are left out. The hidden file is listed as .hidden. Z2 and
    // z10 sort by number regardless of case.
    presetsFolder().getChildFile ("Empty").createDirectory();

    for (const auto* path : { "Mixed/Z2.oqp", "Mixed/z10.oqp", "Mixed/a.oqp", ".hidden.oqp" })
        writePreset (path);

    for (const auto* other : { "Loud.OQP", "notes.txt", "Mixed/oqp" })
        writePreset (other);

    rebuildNow();

    EXPECT_EQ (outline (box.getMenu()), (Outline { "[Empty]", "[Mixed]", "  a #1", "  Z2 #2", "  z10 #3", ".hidden #4", "---", openFolderRow }));
}

TEST_F (PresetMenuTest, FollowsAFolderLinkOnlyToATargetInsideThePresetsFolder)
{
    // The links lead to a folder inside, a folder outside, the parent, the file-system root, and a
    // relative path that leaves the presets folder.
    const auto elsewhere = sandbox.root.getChildFile ("Shared Presets");
    testing_data::writeBytes (elsewhere.getChildFile ("Far.oqp"), "<Ostravel_SETTINGS/>");
    writePreset ("Library/Mine/Near.oqp");
    link (presetsFolder().getChildFile ("Link"), presetsFolder().getChildFile ("Library/Mine").getFullPathName());
    link (presetsFolder().getChildFile ("Outside"), elsewhere.getFullPathName());
    link (presetsFolder().getChildFile ("Up"), "..");
    link (presetsFolder().getChildFile ("Root"), "/");
    link (presetsFolder().getChildFile ("Relative Outside"), "../../../../Shared Presets");

    rebuildNow();
    box.selectNext();

    // The linked folder is listed once, under its target's name, where the link stands.
    EXPECT_EQ (outline (box.getMenu()), (Outline { "[Library]", "[Mine]", "  Near #1", "---", openFolderRow }));
    // The first step from no current item lands on Near, and its path is reported through the real
    // folder rather than the link.
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Library/Mine/Near.oqp"));
}

// Links to the parent, to the folder itself, to the presets root, and to a folder already listed.
// None adds anything, so the menu shows a once and the scan ends instead of looping.
TEST_F (PresetMenuTest, LinksBackUpTheTreeEndTheScan)
{
    writePreset ("a/1.oqp");
    link (presetsFolder().getChildFile ("a/up"), "..");
    link (presetsFolder().getChildFile ("a/self"), ".");
    link (presetsFolder().getChildFile ("a/top"), presetsFolder().getFullPathName());
    link (presetsFolder().getChildFile ("b"), "a");

    rebuildNow();

    EXPECT_EQ (outline (box.getMenu()), (Outline { "[a]", "  1 #1", "---", openFolderRow }));
}

TEST_F (PresetMenuTest, NamesThatAreNotUtf8OrThatNoStateCanHoldAreLeftOutAndTheRestStepsAsBefore)
{
    writeExampleTree();
    writePreset ("Tab\tTab.oqp");

    // A Latin-1 name as an archive made elsewhere unpacks it, a stray continuation byte before
    // a long name, overlong forms (one of them decoding to zero), a surrogate half, and a
    // folder and a link with such names. Then well-formed names with characters that no XML
    // document can carry (the path of the current preset goes into every saved state), in a
    // file, a folder and a link's target.
    for (const auto* name : { "Voil\xe0 - Ambient Pad 01.oqp", "\x80" "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.oqp",
                              "\xc0\x80" "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.oqp", "\xc1\x81\xc1\x81.oqp", "\xed\xa0\x80.oqp",
                              "Caf\xe9/Inside.oqp", "Lead\x01.oqp", "Pad\xef\xbf\xbe.oqp", "Esc\x1b[0m.oqp", "Bell\x07/Inside.oqp",
                              "Nested/Unit\x1f.oqp" })
        writeRawNamedPreset (name);

    // Links whose own name or target carries such bytes.
    const auto root = presetsFolder().getFullPathName().toStdString();
    std::filesystem::create_directory_symlink ("a", root + "/Lien \xe0 a");
    std::filesystem::create_directory_symlink ("Bell\x07", root + "/Bell");

    rebuildNow();

    // Only the well-formed names remain. The tab survives, while Nested stays listed with its file
    // left out, and the left-out names take no ids.
    EXPECT_EQ (outline (box.getMenu()), (Outline { "[a]", "  [x]", "    z #1", "  9 #2", "  10 #3", "[Nested]", "B #4", "Init #5",
                                                   "Tab\tTab #6", "---", openFolderRow }));

    // Six steps from no current item reach Tab and wrap to z on the seventh; one step back from z
    // wraps to the end again.
    const char* const forward[] = { "z", "9", "10", "B", "Init", "Tab\tTab", "z" };

    for (const auto* label : forward)
    {
        box.selectNext();
        EXPECT_EQ (box.getText(), label);
    }

    box.selectPrevious();
    EXPECT_EQ (box.getText(), "Tab\tTab");
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Tab\tTab.oqp"));
}

TEST_F (PresetMenuTest, AScanCutShortByALimitSaysSoInTheMenu)
{
    writeExampleTree();

    // Each limit pair holds an entry count and a time. Three entries cover exactly the top level,
    // a, B and Init, so a is listed empty and the notice follows. A time of 0 lists nothing but
    // the notice. The example tree has exactly seven entries, three on top, three in a and one in
    // x, so a limit of 7 cuts nothing.
    const struct { const char* name; torsel::PresetScanLimits limits; Outline expected; } cases[] = {
        { "entries", { 3, 60.0 }, { "[a]", "B #1", "Init #2", notAllListed, "---", openFolderRow } },
        { "time", { 50000, 0.0 }, { notAllListed, "---", openFolderRow } },
        { "neither", { 7, 60.0 }, { "[a]", "  [x]", "    z #1", "  9 #2", "  10 #3", "B #4", "Init #5", "---", openFolderRow } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        // A box of its own, built with the case's limits; the fixture's box is not used.
        ComboboxSubmenu limited (test.limits);
        limited.rebuildMenu (false);
        waitForList (limited);
        EXPECT_EQ (outline (limited.getMenu()), test.expected);
    }
}

TEST_F (PresetMenuTest, AVeryDeepTreeIsListedToABoundedDepth)
{
    juce::String deepest;

    // 64 nested folders named d.
    for (int level = 0; level < 64; ++level)
        deepest += "d/";

    writePreset ("top.oqp");
    writePreset (deepest + "bottom.oqp");

    rebuildNow();

    // Folders come first and ids follow menu order, so top being #1 shows that the scan never
    // reached bottom.oqp. The row count stays between 4 and 64.
    const auto rows = outline (box.getMenu());
    EXPECT_EQ (rows.front(), "[d]");
    EXPECT_NE (std::find (rows.begin(), rows.end(), "top #1"), rows.end());
    EXPECT_EQ (rows.back(), openFolderRow);
    EXPECT_GT (rows.size(), 4u);
    EXPECT_LT (rows.size(), 64u);
}

TEST_F (PresetMenuTest, WithoutPresetsOnlyTheFolderItemIsListedAndStepsGoNowhere)
{
    // No presets either way: an empty folder, or a file standing where the folder would go.
    const struct { const char* name; std::function<void (const juce::File&)> prepare; } cases[] = {
        { "empty folder", [] (const juce::File& folder) { folder.createDirectory(); } },
        { "folder cannot be made", [] (const juce::File& folder) { testing_data::writeBytes (folder, "not a folder"); } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        presetsFolder().deleteRecursively();
        test.prepare (presetsFolder());
        ComboboxSubmenu fresh;
        ChangeCounter freshChanges (fresh);

        // Text-only, so Old names nothing on disk.
        fresh.setPreset ("Old", true, true);
        waitForList (fresh);
        // Only the separator and the folder row are left, and ids start at 1.
        EXPECT_EQ (outline (fresh.getMenu()), (Outline { "---", openFolderRow }));
        EXPECT_EQ (fresh.getNextItemId(), 1);

        // With nothing listed, a step in either direction clears the text and path, and still
        // sends one change message.
        for (const auto step : { &ComboboxSubmenu::selectNext, &ComboboxSubmenu::selectPrevious })
        {
            fresh.setPreset ("Old", true, false);
            const auto changesBefore = freshChanges.count;
            (fresh.*step)();
            EXPECT_EQ (fresh.getText(), "");
            EXPECT_EQ (fresh.getCurrentPresetPath(), "");
            pumpMessages (20);
            EXPECT_EQ (freshChanges.count, changesBefore + 1);
        }
    }

    EXPECT_FALSE (opener.ran());
}

TEST_F (PresetMenuTest, StepsWrapAroundAndTellTheListener)
{
    writeExampleTree();

    // Steps wrap at both ends: Init to z and back, and from 9 in either direction. From B, going
    // back crosses into the folder above, reaching 10.
    const struct { const char* start; bool next; int id; const char* label; } steps[] = {
        { "Init.oqp", true, 1, "z" },
        { "a/x/z.oqp", false, 5, "Init" },
        { "a/9.oqp", true, 3, "10" },
        { "a/9.oqp", false, 1, "z" },
        { "B.oqp", false, 3, "10" },
    };

    int expectedChanges = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.start) + (step.next ? " next" : " previous"));
        pointAt (step.start);

        step.next ? box.selectNext() : box.selectPrevious();

        EXPECT_EQ (box.getCurrentItemId(), step.id);
        EXPECT_EQ (box.getText(), step.label);
        // Exactly one change message per step; pointAt adds none.
        EXPECT_EQ (deliveredChanges(), ++expectedChanges);
    }

    EXPECT_FALSE (opener.ran());
}

TEST_F (PresetMenuTest, StepsFromNoListedPresetStartAtAnEnd)
{
    writeExampleTree();
    const auto outside = sandbox.root.getChildFile ("Outside.oqp");
    testing_data::writeBytes (outside, "<Ostravel_SETTINGS/>");

    // A preset outside the folder is shown by its file name without the extension, and no item is
    // current, so the id is 0.
    box.setPreset (outside.getFullPathName(), false, true);
    waitForList();
    ASSERT_EQ (box.getCurrentItemId(), 0);
    EXPECT_EQ (box.getText(), "Outside");

    // From no current item, next goes to the first listed preset and previous to the last.
    box.selectNext();
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("a/x/z.oqp"));

    box.setPreset (outside.getFullPathName(), false, true);
    waitForList();
    box.selectPrevious();
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Init.oqp"));
}

TEST_F (PresetMenuTest, StepsUseTheListTheBoxHas)
{
    writeExampleTree();
    pointAt ("B.oqp");

    // Written after the list was read.
    writePreset ("Bass.oqp");
    // The step uses the list already held and starts no read, so Bass stays unlisted and the next
    // id stays 6.
    box.selectNext();

    EXPECT_FALSE (box.isReadingFolder());
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Init.oqp"));
    EXPECT_EQ (box.getCurrentItemId(), 5);
    EXPECT_EQ (box.getNextItemId(), 6);
}

TEST_F (PresetMenuTest, ADeferredRebuildClearsTheCurrentItemAndRescansLater)
{
    writeExampleTree();
    pointAt ("B.oqp");
    presetsFolder().getChildFile ("B.oqp").deleteFile();

    // Deferred: the current id drops to -1 and the path empties at once, while the text and the
    // old next id stay until the read ends.
    box.rebuildMenu (true);

    EXPECT_EQ (box.getCurrentItemId(), -1);
    EXPECT_EQ (box.getCurrentPresetPath(), "");
    EXPECT_EQ (box.getText(), "B");
    EXPECT_EQ (box.getNextItemId(), 6);
    // After the read B is gone, so Init moves down to 4 and nothing is current.
    ASSERT_TRUE (pumpUntil ([this] { return box.getNextItemId() == 5; }, 5000));
    EXPECT_EQ (outline (box.getMenu()), (Outline { "[a]", "  [x]", "    z #1", "  9 #2", "  10 #3", "Init #4", "---", openFolderRow }));
    EXPECT_EQ (box.getCurrentItemId(), -1);
    EXPECT_EQ (box.getText(), "B");
}

TEST_F (PresetMenuTest, StepsWhileARebuildIsPending)
{
    writeExampleTree();
    int expectedChanges = 0;

    // While the read is pending, next leaves nothing current with empty text, and previous lands
    // on Init, id 5, the old list's last item.
    const struct { bool next; int id; const char* label; const char* path; } cases[] = {
        { true, 0, "", "" },
        { false, 5, "Init", "Init.oqp" },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.next ? "next" : "previous");
        pointAt ("B.oqp");
        box.rebuildMenu (true);

        test.next ? box.selectNext() : box.selectPrevious();

        EXPECT_EQ (box.getCurrentItemId(), test.id);
        EXPECT_EQ (box.getText(), test.label);
        EXPECT_EQ (box.getCurrentPresetPath(), juce::String (test.path).isEmpty() ? juce::String() : pathOf (test.path));
        EXPECT_EQ (deliveredChanges(), ++expectedChanges);
    }
}

TEST_F (PresetMenuTest, PointsAtPresetsByTextInitOrPath)
{
    writeExampleTree();
    writePreset ("Drive D:Mixes/Warm.oqp");
    writePreset ("Drive Mixes/Warm.oqp");
    writePreset ("MIX: Wide.oqp");
    writePreset ("MIX Wide.oqp");
    // Turns a path into a Windows-style one with the given prefix and backslashes.
    const auto windowsStyle = [this] (const char* drive, const juce::String& relativePath)
    { return juce::String (drive) + pathOf (relativePath).replaceCharacter ('/', '\\'); };

    // The cases show which inputs make a listed preset current and which only set the text. A full
    // path or a Windows form with an uppercase drive finds its file, and a colon inside a name is
    // matched as it stands. Text-only input, a lowercase drive, a missing file, lowercase init, a
    // relative path and a folder all leave B current.
    const struct { juce::String path; bool textOnly; const char* label; const char* current; } cases[] = {
        { "Init", false, "Init", "a/x/z.oqp" },
        { "anything at all", true, "anything at all", "B.oqp" },
        { pathOf ("a/10.oqp"), false, "10", "a/10.oqp" },
        { windowsStyle ("C:", "a/9.oqp"), false, "9", "a/9.oqp" },
        { windowsStyle ("Z:", "Init.oqp"), false, "Init", "Init.oqp" },
        { windowsStyle ("/D:", "a/x/z.oqp"), false, "z", "a/x/z.oqp" },
        { windowsStyle ("c:", "Init.oqp"), false, "Init", "B.oqp" },
        { pathOf ("Drive D:Mixes/Warm.oqp"), false, "Warm", "Drive D:Mixes/Warm.oqp" },
        { pathOf ("MIX: Wide.oqp"), false, "MIX: Wide", "MIX: Wide.oqp" },
        { windowsStyle ("C:", "MIX: Wide.oqp"), false, "MIX: Wide", "MIX: Wide.oqp" },
        { pathOf ("Gone.oqp"), false, "Gone", "B.oqp" },
        { "init", false, "init", "B.oqp" },
        { "Relative/Name.oqp", false, "Name", "B.oqp" },
        { pathOf ("a"), false, "a", "B.oqp" },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.path);
        pointAt ("B.oqp");
        ASSERT_EQ (box.getCurrentPresetPath(), pathOf ("B.oqp"));

        box.setPreset (test.path, test.textOnly, false);

        EXPECT_EQ (box.getText(), test.label);
        EXPECT_EQ (box.getCurrentPresetPath(), pathOf (test.current));
        // setPreset never sends a change message.
        EXPECT_EQ (deliveredChanges(), 0);
    }
}

TEST_F (PresetMenuTest, GoingBackAfterAFailedLoadShowsThePresetStillLoadedAndRescans)
{
    writeExampleTree();
    pointAt ("B.oqp");
    // Deleted while the list still has it.
    juce::File (pathOf ("Init.oqp")).deleteFile();
    box.selectNext(); // onto Init, which the list still has

    EXPECT_EQ (box.getText(), "Init");
    // returnTo shows the preset still loaded and reads the folder again, after which Init is no
    // longer listed.
    box.returnTo (pathOf ("B.oqp"));
    EXPECT_EQ (box.getText(), "B");
    waitForList();
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("B.oqp"));
    EXPECT_EQ (box.getNextItemId(), 5) << "Init is no longer listed";

    // A preset that is not listed (from a host's state, say): no item is current.
    box.selectPrevious();
    // A path outside the folder: the text comes from its name and no item is current.
    box.returnTo ("/elsewhere/Kept.oqp");
    waitForList();
    EXPECT_EQ (box.getText(), "Kept");
    EXPECT_EQ (box.getCurrentItemId(), 0);
    EXPECT_EQ (deliveredChanges(), 2) << "only the steps tell the listener";
}

TEST_F (PresetMenuTest, TheFirstCallBuildsTheMenuAfterLookingUpThePath)
{
    writeExampleTree();

    // The path is looked up before any list exists, so no item becomes current, yet the list is
    // still read, as the next id of 6 shows.
    box.setPreset (pathOf ("B.oqp"), false, false);
    waitForList();

    EXPECT_EQ (box.getText(), "B");
    EXPECT_EQ (box.getCurrentItemId(), 0);
    EXPECT_EQ (box.getNextItemId(), 6);
}

TEST_F (PresetMenuTest, ASavedPresetIsListedAndCurrentAfterARebuild)
{
    writeExampleTree();
    pointAt ("B.oqp");
    rebuildNow();
    // Row 5 is B, ticked as current.
    ASSERT_EQ (outline (box.getMenu())[5], "B #4 *");

    writePreset ("Bright.oqp");
    // The rebuild lists the new file, which takes id 5 and moves Init to 6.
    box.setPreset (pathOf ("Bright.oqp"), false, true);
    waitForList();

    EXPECT_EQ (box.getText(), "Bright");
    EXPECT_EQ (box.getCurrentItemId(), 5);
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Bright.oqp"));
    EXPECT_EQ (outline (box.getMenu()), (Outline { "[a]", "  [x]", "    z #1", "  9 #2", "  10 #3", "B #4 *", "Bright #5", "Init #6", "---", openFolderRow }));
}

namespace
{
/** The box in a window on the X display, as the top bar holds it. */
class PresetBoxOnScreen : public PresetMenuTest
{
protected:
    void SetUp() override
    {
        // Sorted, the menu reads Echo 2 and Echo 10 inside Tape, then Init, Warm Room, the
        // separator and the folder row.
        for (const auto* path : { "Init.oqp", "Warm Room.oqp", "Tape/Echo 2.oqp", "Tape/Echo 10.oqp" })
            writePreset (path);

        window.addAndMakeVisible (box);
        box.setBounds (322, 10, 202, 25);
        box.setChildLookAndFeel (&lookAndFeel);
        box.setPreset (pathOf ("Warm Room.oqp"), false, true);
        waitForList();

        // An open menu closes as soon as its timer finds no window of the process focused.
        window.setWantsKeyboardFocus (true);
        window.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 2000));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (5);
    }

    // The open popup appears as a visible child named "menu" of the test window; nullptr when none
    // is open.
    juce::Component* menuWindow()
    {
        for (auto* child : window.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;

        return nullptr;
    }

    /** Opens the menu with a click and picks the item so many rows from the bottom. */
    void pickFromBottom (int rowsUp)
    {
        box.mouseDown (mouseEvent (box, leftButton));
        auto* menu = menuWindow();
        ASSERT_NE (menu, nullptr);

        // rowsUp + 1 presses: the first lands on the bottom row, the folder item, so 0 picks the
        // folder item and 2 picks Init, skipping the separator.
        for (int i = 0; i <= rowsUp; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));

        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void savePng (const juce::Image& image, const juce::String& name)
    {
        // Deleted first, since a JUCE FileOutputStream writes onto the end of an existing file.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        std::cout << name << ": " << file.getFullPathName() << std::endl;
    }

    // Declared before the window that uses it, so the window is destroyed first.
    torsel::TorselLookAndFeel lookAndFeel;
    TestWindow window { lookAndFeel, 900, 300 };
};
} // namespace

TEST_F (PresetBoxOnScreen, AClickOpensTheMenuInTheWindowAndAPickTellsTheListener)
{
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    pickFromBottom (2); // Warm Room, Init, separator skipped, folder item

    // The pick reaches the box through the message loop.
    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 0; }, 2000));
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Init.oqp"));
    EXPECT_EQ (deliveredChanges(), 1);
    EXPECT_FALSE (opener.ran());
}

TEST_F (PresetBoxOnScreen, TheFolderItemOnlyOpensTheFolder)
{
    const auto currentBefore = box.getCurrentItemId();

    pickFromBottom (0);

    ASSERT_TRUE (pumpUntil ([this] { return opener.ran(); }, 5000));
    // The recording opener got the presets folder's path as its only argument, and the box's
    // current item and text did not change.
    EXPECT_EQ (opener.arguments(), juce::StringArray { presetsFolder().getFullPathName() });
    EXPECT_EQ (box.getCurrentItemId(), currentBefore);
    EXPECT_EQ (box.getText(), "Warm Room");
    EXPECT_EQ (deliveredChanges(), 0);
}

TEST_F (PresetBoxOnScreen, APickAfterTheBoxIsGoneDoesNothing)
{
    auto doomed = std::make_unique<ComboboxSubmenu>();
    window.addAndMakeVisible (*doomed);
    doomed->setBounds (600, 10, 202, 25);
    doomed->setChildLookAndFeel (&lookAndFeel);
    doomed->setPreset ("Init", false, true);
    waitForList (*doomed);
    // One up press highlights the folder item; return picks it, and the box is destroyed before
    // the pick is delivered.
    doomed->mouseDown (mouseEvent (*doomed, leftButton));
    auto* menu = menuWindow();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    doomed.reset();
    pumpMessages (300);

    // The pick opened nothing, and the menu closed.
    EXPECT_FALSE (opener.ran());
    EXPECT_EQ (menuWindow(), nullptr);
}

// Writes the box alone and with its menu open, at scale 1 and 2, for a look.
TEST_F (PresetBoxOnScreen, RendersTheBoxAndItsMenu)
{
    const auto boxArea = box.getBounds().expanded (8);
    // Snapshot of the closed box and a margin of 8, at scale 2.
    const auto closed = window.createComponentSnapshot (boxArea, true, 2.0f);

    // The name is drawn in light grey on the dark bar, centred in the box.
    int lightPixels = 0;
    int leftmost = closed.getWidth(), rightmost = 0;

    for (int y = 0; y < closed.getHeight(); ++y)
        for (int x = 0; x < closed.getWidth(); ++x)
            if (closed.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                ++lightPixels;
                leftmost = juce::jmin (leftmost, x);
                rightmost = juce::jmax (rightmost, x);
            }

    EXPECT_GT (lightPixels, 50);
    // The midpoint between the leftmost and rightmost light pixels must lie within 6 pixels of the
    // image's centre.
    EXPECT_NEAR ((leftmost + rightmost) / 2, closed.getWidth() / 2, 6);
    savePng (closed, "preset-box.png");

    box.mouseDown (mouseEvent (box, leftButton));
    auto* menu = menuWindow();
    ASSERT_NE (menu, nullptr);
    // Down highlights the first row, the Tape folder, and right opens its submenu.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    pumpMessages (300);

    ASSERT_EQ (menuWindow(), menu);
    // The menu is at least as wide as the box.
    EXPECT_GE (menu->getWidth(), box.getWidth());
    savePng (window.createComponentSnapshot ({ 300, 0, 360, 240 }, true, 1.0f), "preset-menu.png");
    savePng (window.createComponentSnapshot ({ 300, 0, 360, 240 }, true, 2.0f), "preset-menu@2x.png");
}

TEST_F (PresetBoxOnScreen, APickWorksWithNamesThatAreNotUtf8InTheFolder)
{
    // Names that are not valid UTF-8 must be left out without moving the rows a pick counts from
    // the bottom.
    for (const auto* name : { "Voil\xe0.oqp", "\x80" "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.oqp", "Tape/\xc0\x80" "AAAA.oqp" })
        writeRawNamedPreset (name);

    rebuildNow();
    pickFromBottom (2); // Warm Room, Init, separator skipped, folder item

    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 0; }, 2000));
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Init.oqp"));
}

TEST_F (PresetBoxOnScreen, OpeningTheMenuLooksForChangesAndAPickKeepsToTheListShown)
{
    // Sorts before Init, so once it is read, Init moves from id 3 to id 4.
    writePreset ("A.oqp"); // listed before Init from the next list on
    box.mouseDown (mouseEvent (box, leftButton));
    ASSERT_NE (menuWindow(), nullptr);

    // The menu shows the list the box had; the folder changed, so it is read again meanwhile.
    ASSERT_TRUE (pumpUntil ([this] { return box.getNextItemId() == 6; }, 10000));
    auto* menu = menuWindow();
    ASSERT_NE (menu, nullptr);

    for (int i = 0; i <= 2; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // Init, id 3 in the menu shown

    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 0; }, 2000));
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_EQ (box.getCurrentPresetPath(), pathOf ("Init.oqp"));
    // The pick names Init in the list that was shown, and the box reports Init's id in the new
    // list, 4.
    EXPECT_EQ (box.getCurrentItemId(), 4);
}
