/*
 * Tests for reading XML documents and files under fixed limits. A parametrised suite parses the
 * plugin's own preset, host chunk and settings text, plus hand-written samples, with both
 * parseUntrustedXml and juce::XmlDocument::parse, and requires equivalent trees. Corpus documents
 * marked as not allowed to load must come back null. Chunk parsing needs the magic number and
 * stops at the chunk's end. The bounded number readers return the default for over-long or
 * out-of-range text, and readRegularFileText accepts only regular files, or links to them, within
 * a byte limit.
 */
#include "support/DataFolderSandbox.h"
#include "support/HostileXml.h"
#include "support/ProcessorStateHelpers.h"
#include "support/Watchdog.h"

#include "framework/io/RegularFileText.h"
#include "framework/io/UntrustedXml.h"
#include "framework/settings/PluginSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace
{
using testing_data::writeBytes;

/** True when both trees hold the same tags, attributes (in order) and texts. */
::testing::AssertionResult sameTree (const juce::XmlElement* ours, const juce::XmlElement* juces)
{
    // Reports which side is null, so a refusal by one parser is not mistaken for a content
    // mismatch.
    if (ours == nullptr || juces == nullptr)
        return ::testing::AssertionFailure() << (ours == nullptr ? "ours" : "JUCE's") << " is null";

    // Passing false makes attribute order significant, so the trees must match attribute for
    // attribute in sequence.
    if (! ours->isEquivalentTo (juces, false))
        return ::testing::AssertionFailure() << ours->toString() << "\nversus\n" << juces->toString();

    return ::testing::AssertionSuccess();
}

// The label names the test instance and is what PrintTo prints. The text is produced by a
// function, so documents built from a processor are created only when the test runs, inside its
// sandbox.
struct Document
{
    const char* label;
    std::function<std::string()> text;
};

void PrintTo (const Document& d, std::ostream* out) { *out << d.label; }

class WhatJuceReads : public testing::TestWithParam<Document>
{
protected:
    testing_data::ScopedDataFolder sandbox;
};

TEST_P (WhatJuceReads, ReadsAsJuceReadsIt)
{
    // Both parsers receive the same String decoded from UTF-8 bytes.
    const auto text = juce::String::fromUTF8 (GetParam().text().c_str());
    EXPECT_TRUE (sameTree (torsel::parseUntrustedXml (text).get(), juce::XmlDocument::parse (text).get()));
}

std::string presetText()
{
    OstravelProcessor processor;
    testing_state::setDistinctState (processor);
    return processor.createStateXml()->toString().toStdString();
}

std::string chunkText()
{
    OstravelProcessor processor;
    testing_state::setDistinctState (processor);
    processor.setParameterLockText ("Contour Low||Master Bypass");
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    // Skips the 8-byte header that getStateInformation writes before the XML text.
    return std::string (static_cast<const char*> (chunk.getData()) + 8);
}

std::string settingsText()
{
    torsel::PluginSettings settings ("Ostravel", "Ombrique");
    settings.setProductDouble ("WindowSize", 1.25, false);
    settings.setProductInt ("Limiting", 1, true);
    // Reads back the settings file after the two writes, so the text holds both values exactly as
    // stored.
    return juce::File (settings.getProductSettingsFile()).loadFileAsString().toStdString();
}

INSTANTIATE_TEST_SUITE_P (
    OurDocuments, WhatJuceReads,
    testing::Values (
        Document { "PresetFile", presetText },
        Document { "HostChunk", chunkText },
        Document { "SettingsFile", settingsText },
        Document { "FeedWithChildrenTextAndEntities", [] {
                      // Covers a declaration, a comment, nested and empty elements, named and
                      // numeric character references, and a raw two-byte UTF-8 sequence in element
                      // text.
                      return std::string ("<?xml version=\"1.0\"?>\n<!-- feed -->\n<feed version=\"1.4.0\" id=\"news &amp; more\">\n"
                                          "  <item at=\"&lt;&quot;&#65;&#x42;\">Text &amp; more \xc3\xa9</item>\n"
                                          "  <empty/>\n</feed>\n"); } },
        Document { "OtherEncodingDeclared", [] {
                      // The declared encoding differs from the UTF-8 bytes actually given; the
                      // test requires only that both parsers build the same tree.
                      return std::string ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xc3\xa9\"/>"); } }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (UntrustedXml, RefusesEveryHostileDocumentThatMayNotLoad)
{
    // Only documents that may not load are checked; the rest of the corpus is skipped. Each parse
    // runs under a named 60-second watchdog.
    for (const auto& document : testing_hostile::hostileXmlCorpus ("<a b=\"1\" c=\"2\"/>"))
    {
        if (document.mayLoad)
            continue;

        const testsupport::Watchdog watchdog (document.name, std::chrono::seconds (60));
        EXPECT_EQ (torsel::parseUntrustedXml (juce::String::fromUTF8 (document.text.data(), (int) document.text.size())), nullptr)
            << document.name;
    }
}

// Layout used by chunkAround, as the edits below show: a 4-byte magic, then a 32-bit length, then
// the text. A length one byte short of the text, a header alone or a null pointer are all refused.
TEST (UntrustedXml, ChunkTextIsCutToTheChunkAndNeedsTheMagicNumber)
{
    const auto text = std::string ("<a b=\"1\"/>");
    const auto chunk = testing_state::chunkAround (text);
    const auto* bytes = static_cast<const char*> (chunk.getData());

    EXPECT_NE (torsel::parseUntrustedXmlChunk (bytes, chunk.getSize()), nullptr);
    EXPECT_EQ (torsel::parseUntrustedXmlChunk (bytes, 8 + text.size() - 1), nullptr) << "truncated";
    EXPECT_EQ (torsel::parseUntrustedXmlChunk (bytes, 8), nullptr);
    EXPECT_EQ (torsel::parseUntrustedXmlChunk (nullptr, 100), nullptr);

    auto lying = chunk;
    // A length field far larger than the chunk still parses, because the text is cut at the
    // chunk's real size.
    static_cast<juce::uint32*> (lying.getData())[1] = 0xffffffffu; // a length far beyond the chunk
    EXPECT_NE (torsel::parseUntrustedXmlChunk (lying.getData(), lying.getSize()), nullptr);

    auto wrongMagic = chunk;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    EXPECT_EQ (torsel::parseUntrustedXmlChunk (wrongMagic.getData(), wrongMagic.getSize()), nullptr);
}

struct NumberText
{
    const char* text;
    double expected; // the default is -7
};

void PrintTo (const NumberText& n, std::ostream* out) { *out << '"' << n.text << '"'; }

class BoundedNumbers : public testing::TestWithParam<NumberText> {};

TEST_P (BoundedNumbers, ReadAsJuceReadsThemUnlessTooLong)
{
    juce::XmlElement element ("a");
    element.setAttribute ("n", GetParam().text);
    EXPECT_EQ (torsel::readBoundedDoubleAttribute (element, "n", -7.0), GetParam().expected);
}

// A 22-character decimal and a 16-character exponent with leading zeros are read normally, and
// "abc" gives 0 just as JUCE reads it. Exponents out of range and the 42-character decimal return
// the default of -7.
INSTANTIATE_TEST_SUITE_P (
    Texts, BoundedNumbers,
    testing::Values (NumberText { "0.28000000119209289551", 0.28000000119209289551 },
                     NumberText { " 0.5", 0.5 },
                     NumberText { "abc", 0.0 },
                     NumberText { "1e300", 1e300 },
                     NumberText { "1e-0000000000005", 1e-5 },
                     NumberText { "1e99999999999", -7.0 },
                     NumberText { "-1E+123456", -7.0 },
                     NumberText { "0.1234567890123456789012345678901234567890", -7.0 }));

// Up to nine characters are read, so 999999999 is accepted. Ten characters, or "-2147483648" at
// eleven, return the default even though the latter fits in an int; a missing attribute does too.
TEST (BoundedNumbers, WholeNumbersOfMoreThanNineCharactersCountAsMissing)
{
    juce::XmlElement element ("a");

    for (const auto& [text, expected] : { std::pair { "3", 3 }, std::pair { "-12", -12 }, std::pair { "999999999", 999999999 },
                                          std::pair { "9999999999", -7 }, std::pair { "-2147483648", -7 } })
    {
        element.setAttribute ("n", text);
        EXPECT_EQ (torsel::readBoundedIntAttribute (element, "n", -7), expected) << text;
    }

    EXPECT_EQ (torsel::readBoundedIntAttribute (element, "missing", -7), -7);
}

//==============================================================================
class RegularFileText : public testing::Test
{
protected:
    juce::File path (const char* name) const { return sandbox.root.getChildFile (name); }

    // Creates a POSIX symbolic link in the sandbox. The ASSERT returns only from this helper on
    // failure, not from the calling test.
    void link (const juce::String& target, const char* name) const
    {
        ASSERT_EQ (::symlink (target.toRawUTF8(), path (name).getFullPathName().toRawUTF8()), 0);
    }

    testing_data::ScopedDataFolder sandbox;
};

// With a limit of 100 bytes, a regular file is read, a link to it is followed, and a 101-byte file
// is read when the limit is 101, so the limit is inclusive. Oversized files, links to a device,
// dangling links, directories, FIFOs and missing paths give no value.
TEST_F (RegularFileText, ReadsOnlyRegularFilesWithinTheLimit)
{
    writeBytes (path ("small.oqs"), "<a/>");
    writeBytes (path ("large.oqs"), std::string (101, 'x'));
    link (path ("small.oqs").getFullPathName(), "link-to-small");
    link ("/dev/zero", "link-to-zero");
    link (path ("nowhere").getFullPathName(), "dangling");
    path ("folder").createDirectory();
    ASSERT_EQ (::mkfifo (path ("fifo").getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a FIFO for reading blocks on POSIX until a writer appears, so the watchdog bounds
    // that case.
    const testsupport::Watchdog watchdog ("reading a FIFO", std::chrono::seconds (60));

    EXPECT_EQ (torsel::readRegularFileText (path ("small.oqs"), 100), juce::String ("<a/>"));
    EXPECT_EQ (torsel::readRegularFileText (path ("link-to-small"), 100), juce::String ("<a/>"));
    EXPECT_EQ (torsel::readRegularFileText (path ("large.oqs"), 101)->length(), 101);

    for (const auto* refused : { "large.oqs", "link-to-zero", "dangling", "folder", "fifo", "missing" })
        EXPECT_FALSE (torsel::readRegularFileText (path (refused), 100).has_value()) << refused;

    EXPECT_FALSE (torsel::readRegularFileText (juce::File ("/dev/zero"), 100).has_value());
    // Refusing the dangling link must not create the file it points to.
    EXPECT_FALSE (path ("nowhere").exists());
}
} // namespace
