/*
 * Checks where bytes from the operating system become juce::String: the UTF-8 validator and
 * converter, the XML-storable text check, environment variables, and folder listing and link
 * resolution through FolderReader, linkTargetOf and realPathOf. Paths are built and created
 * through POSIX calls on std::string, so names that aren't UTF-8 really exist on disk. The code
 * under test must then give an empty name, the path asked about, or no value, rather than a string
 * made from those bytes.
 */
#include "support/DataFolderSandbox.h"

#include "framework/io/FolderReader.h"
#include "framework/io/UntrustedText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

// Names and bytes the user's system supplies reach juce::String only when they are
// well-formed UTF-8: JUCE's own UTF-8 constructor writes past its buffer otherwise.

using torsel::FolderReader;

TEST (OutsideNames, OnlyWellFormedUtf8BecomesAString)
{
    const std::pair<std::string, bool> cases[] = {
        { "", true },
        { "Warm Room.oqp", true },
        { "Voil\xc3\xa0", true },
        { "\xe2\x82\xac", true },             // U+20AC
        { "\xf0\x9f\x8e\xb9", true },         // U+1F3B9
        { "\xf4\x8f\xbf\xbf", true },         // U+10FFFF, the last one
        { "Voil\xe0", false },                // Latin-1
        { "\x80" + std::string (200, 'A'), false }, // a stray continuation byte
        { "\xc0\x80", false },                // overlong zero
        { "\xc1\x81", false },                // overlong "A"
        { "\xe0\x80\x80", false },
        { "\xe0\x9f\xbf", false },
        { "\xf0\x80\x80\x80", false },
        { "\xed\xa0\x80", false },            // a surrogate half
        { "\xf4\x90\x80\x80", false },        // above U+10FFFF
        { "\xf5\x80\x80\x80", false },
        { "\xff", false },
        { "\xc3", false },                    // cut short
        { "\xe2\x82", false },
        { std::string ("a\0b", 3), false },   // a zero byte
    };

    for (const auto& [bytes, wellFormed] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (bytes));
        EXPECT_EQ (torsel::isWellFormedUtf8 (bytes.data(), bytes.size()), wellFormed);

        const auto text = torsel::stringFromUntrustedBytes (bytes.data(), bytes.size());
        // ASSERT ends the case on a mismatch, so the dereference below runs only when the
        // conversion produced a value.
        ASSERT_EQ (text.has_value(), wellFormed);

        // For well-formed input the round trip must give back exactly the same bytes.
        if (wellFormed)
            EXPECT_EQ (text->toStdString(), bytes);
    }
}

TEST (OutsideNames, OnlyCharactersAnXmlDocumentCarriesAreStorable)
{
    const std::pair<const char*, bool> cases[] = {
        { "", true },
        { "Plain", true },
        { "Tab\tTab", true },
        { "Line\nFeed\rReturn", true },
        { "Voil\xc3\xa0 \xe2\x82\xac \xf0\x9f\x8e\xb9", true },
        { "\xef\xbf\xbd", true },        // U+FFFD
        { "\xef\xbf\xbf" "A", false },   // U+FFFF
        { "Pad\xef\xbf\xbe", false },    // U+FFFE
        { "\xf4\x8f\xbf\xbf", true },    // U+10FFFF
        { "Lead\x01", false },
        { "Esc\x1b[0m", false },
        { "\x1f", false },
        { "\x0b", false },
        { "\x7f", true },                // DEL is allowed in XML 1.0
        { " ", true },
    };

    for (const auto& [bytes, storable] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (std::string (bytes)));
        // Each case is converted with fromUTF8 first, so only the characters themselves decide
        // whether the text is storable.
        EXPECT_EQ (torsel::isXmlStorableText (juce::String::fromUTF8 (bytes)), storable);
    }
}

TEST (OutsideNames, AnEnvironmentVariableThatIsNotUtf8ReadsAsUnset)
{
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        { "/srv/donn\xc3\xa9" "es", "/srv/donn\xc3\xa9" "es" },
        { "/srv/donn\xe9" "es", "" },
        { "/srv/\xc0\x80" + std::string (200, 'A'), "" },
        { std::nullopt, "" },
    };

    for (const auto& [value, expected] : cases)
    {
        const testing_data::ScopedEnvironmentVariable variable ("OSTRAVEL_TEST_VARIABLE", value);
        // Only the UTF-8 value comes back as it stands. The two values that aren't UTF-8 and the
        // absent one all read as an empty string.
        EXPECT_EQ (torsel::environmentVariable ("OSTRAVEL_TEST_VARIABLE").toStdString(), expected);
    }
}

namespace
{
class FolderReading : public testing::Test
{
protected:
    // Joins as std::string rather than through juce::File, so names that aren't UTF-8 reach the
    // POSIX calls byte for byte.
    std::string path (const std::string& relative) const { return folder.getFullPathName().toStdString() + "/" + relative; }

    void write (const std::string& relative) const { std::ofstream (path (relative)) << "x"; }

    void link (const std::string& target, const std::string& relative) const
    {
        ASSERT_EQ (symlink (target.c_str(), path (relative).c_str()), 0);
    }

    testing_data::ScopedDataFolder sandbox;
    const juce::File folder = sandbox.root.getChildFile ("listed");
};
} // namespace

TEST_F (FolderReading, GivesEachEntryWithWhatItIsAndNoNameForNamesThatAreNotUtf8)
{
    // JUCE's createDirectory also creates the missing "listed" parent, which the POSIX writes
    // below need.
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    write ("a.oqp");
    write (".hidden");
    write ("Voil\xe0.oqp");
    write ("\xc0\x80" + std::string (100, 'A'));
    ASSERT_EQ (mkdir (path ("Caf\xe9").c_str(), 0755), 0);
    ASSERT_EQ (mkfifo (path ("pipe").c_str(), 0644), 0);
    link ("sub", "to sub");
    link ("a.oqp", "to file");
    link ("missing", "gone");

    // Keyed by name, so each named entry must appear once; nameless entries are only counted.
    std::map<juce::String, std::pair<FolderReader::Kind, bool>> entries;
    int withoutName = 0;
    FolderReader reader (folder);

    while (const auto entry = reader.next())
    {
        if (entry->name.isEmpty())
            ++withoutName;
        else
            entries[entry->name] = { entry->kind, entry->isLink };
    }

    using Kind = FolderReader::Kind;
    // "." and ".." are absent while hidden names are kept. A link reports its target's kind with
    // isLink set, and the dangling "gone" reports other.
    const std::map<juce::String, std::pair<Kind, bool>> expected {
        { "sub", { Kind::folder, false } },    { "a.oqp", { Kind::file, false } },
        { ".hidden", { Kind::file, false } },  { "pipe", { Kind::other, false } },
        { "to sub", { Kind::folder, true } },  { "to file", { Kind::file, true } },
        { "gone", { Kind::other, true } },
    };

    EXPECT_EQ (entries, expected);
    // The three names written above that aren't UTF-8 arrive with empty names.
    EXPECT_EQ (withoutName, 3);
    // A folder that doesn't exist yields no entries at all.
    EXPECT_FALSE (FolderReader (folder.getChildFile ("not there")).next().has_value());
}

TEST_F (FolderReading, LinksAndRealPathsThatAreNotUtf8StandForNothingElse)
{
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    ASSERT_EQ (mkdir (path ("Caf\xe9").c_str(), 0755), 0);
    link ("sub", "relative");
    link (path ("sub"), "absolute");
    link ("Caf\xe9", "latin");

    // A relative target resolves against the link's own folder, and an absolute one is taken as it
    // stands. A target that isn't UTF-8, and a path that isn't a link, both give back the path
    // asked about.
    EXPECT_EQ (torsel::linkTargetOf (folder.getChildFile ("relative")), folder.getChildFile ("sub"));
    EXPECT_EQ (torsel::linkTargetOf (folder.getChildFile ("absolute")), folder.getChildFile ("sub"));
    EXPECT_EQ (torsel::linkTargetOf (folder.getChildFile ("latin")), folder.getChildFile ("latin"));
    EXPECT_EQ (torsel::linkTargetOf (folder.getChildFile ("sub")), folder.getChildFile ("sub"));

    EXPECT_EQ (torsel::realPathOf (folder.getChildFile ("relative")), juce::String (std::filesystem::canonical (path ("sub")).string()));
    // realPathOf gives no value when the resolved path isn't UTF-8 or the file doesn't exist.
    EXPECT_FALSE (torsel::realPathOf (folder.getChildFile ("latin")).has_value());
    EXPECT_FALSE (torsel::realPathOf (folder.getChildFile ("not there")).has_value());
}
