/*
 * Builds a list of named XML texts that are malformed, oversized or abusive, for tests of how file
 * loading holds up, each marked by whether the parser may accept it. Two helpers build the
 * repetitive inputs. hostileXmlCorpus combines fixed cases, most built around the settings root
 * tag, with truncations cut from a valid document the caller gives. Callers feed each text to a
 * loader and check it against mayLoad.
 */
#pragma once

#include <string>
#include <vector>

namespace testing_hostile
{
/** An outside text our files never are. Those marked `mayLoad` get through the XML parser
    (they are hostile in what they hold, or JUCE's text decoding repairs them); all others
    must be refused whole. */
struct HostileDocument
{
    std::string name;
    std::string text;
    // Defaults to false, so every entry written with only a name and text is one that must be
    // refused whole.
    bool mayLoad = false;
};

inline std::string repeated (const std::string& piece, size_t times)
{
    std::string text;
    // Reserves the final size once so the loop appends without growing again; times of zero gives
    // an empty string.
    text.reserve (piece.size() * times);

    for (size_t i = 0; i < times; ++i)
        text += piece;

    return text;
}

/** Distinct attributes a0="0.5" a1="0.5" ... */
inline std::string manyAttributes (int count)
{
    std::string attributes;

    for (int i = 0; i < count; ++i)
        attributes += " a" + std::to_string (i) + "=\"0.5\"";

    return attributes;
}

/** The regression corpus: deep nesting, the text that sent JUCE's parser into an endless
    loop, truncations of a valid document, huge and many attributes, entities and document
    types, long numbers and lock lists, broken encodings. */
inline std::vector<HostileDocument> hostileXmlCorpus (const std::string& validDocument)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Most fixed cases use this root tag, so they differ from a real settings document mainly in
    // their hostile part.
    const std::string tag = "Ostravel_SETTINGS";

    // Of the two long Preset-style values, the 1100 KiB ContourLow one must be refused, while the
    // 900 KiB Preset one may load.
    std::vector<HostileDocument> corpus {
        { "Empty", "" },
        { "OnlyWhiteSpace", " \r\n\t " },
        { "OnlyDeclaration", declaration },
        { "LoopingText", "<?\?><-><?\?>\"" },
        { "LoopingTextAfterDeclaration", declaration + "<?\?><-><?\?>\"" },
        { "LoopingTextInsideElement", "<" + tag + " ContourLow=\"0.5\"><?\?><-><?\?>\"</" + tag + ">" },
        { "DeepNesting", repeated ("<" + tag + ">", 30000) + repeated ("</" + tag + ">", 30000) },
        { "DeepNestingUnclosed", repeated ("<a>", 100000) },
        { "NineLevels", repeated ("<" + tag + ">", 9) + repeated ("</" + tag + ">", 9) },
        { "OversizedAttribute", "<" + tag + " ContourLow=\"" + std::string (1100 * 1024, '7') + "\"/>" },
        { "ManyAttributes", "<" + tag + manyAttributes (20000) + "/>" },
        { "ManyChildren", "<" + tag + ">" + repeated ("<b/>", 100000) + "</" + tag + ">" },
        { "ManyTextRuns", "<" + tag + ">" + repeated ("x<b/>", 5000) + "</" + tag + ">" },
        { "BillionLaughs", "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                           "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                           "<" + tag + " Preset=\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"/>" },
        { "ExternalEntity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><" + tag + " Preset=\"&e;\"/>" },
        { "ExternalDocumentType", "<!DOCTYPE x SYSTEM \"file:///dev/zero\"><" + tag + "/>" },
        { "UndefinedEntity", "<" + tag + " ContourLow=\"&e;\"/>" },
        { "UnclosedAttribute", "<" + tag + " ContourLow=\"0.5/>" },
        { "TwoRoots", "<" + tag + "/><" + tag + "/>" },
        { "InvalidUtf8", "<" + tag + " Preset=\"\xff\xfe\xc3\"/>", true },
        { "OverlongUtf8", "<" + tag + " Preset=\"\xc0\x80" + repeated ("\xc1\x81", 200) + "\"/>", true },
        { "ZeroByteInside", std::string ("<" + tag + " ContourLow=\"0.5") + '\0' + "\"/>" },
        { "HugeAttribute", "<" + tag + " Preset=\"" + std::string (900 * 1024, 'p') + "\"/>", true },
        { "LongNumbers", "<" + tag + " ContourLow=\"1" + std::string (5000, '0') + "\" Module0=\"9" + std::string (5000, '9')
                             + "\" MasterGain=\"0." + std::string (5000, '3') + "\"/>", true },
        { "NegativeLongNumbers", "<" + tag + " Module1=\"-" + std::string (4000, '8') + "\" VibeRate=\"-1e"
                                     + std::string (3000, '9') + "\"/>", true },
        { "HugeLockLists", "<" + tag + " ParameterLock=\"" + repeated ("Contour Low|", 40000) + "\" RandomLock=\""
                               + repeated ("NoSuchParameter|", 20000) + "\"/>", true },
    };

    // Trims trailing whitespace so the cuts below fall inside the content; for example, 101 bytes
    // ending in a newline become 100. On an all-whitespace input, npos plus one wraps to zero,
    // giving an empty string.
    const auto valid = validDocument.substr (0, validDocument.find_last_not_of (" \r\n\t") + 1);

    // Each cut keeps size times fraction divided by four bytes, rounded down; 100 bytes give 25,
    // 50 and 75.
    for (const auto fraction : { 1, 2, 3 })
        corpus.push_back ({ "TruncatedAt" + std::to_string (fraction) + "Quarters",
                            valid.substr (0, valid.size() * (size_t) fraction / 4) });

    // Keeps all but the final non-whitespace byte. On an empty valid text, the length wraps to
    // npos, and substr clamps it, so the entry is empty too.
    corpus.push_back ({ "TruncatedByOneByte", valid.substr (0, valid.size() - 1) });
    return corpus;
}
} // namespace testing_hostile
