/*
 * Produces fuzz inputs from seed texts: mutate picks one seed and applies one to four random
 * edits, and each edit may splice in another seed. Every choice comes from a single juce::Random.
 * So a Mutator built with the same seed number and given the same seeds yields the same sequence
 * of texts.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace testing_hostile
{
/** Makes variants of seed texts the way a fuzzer does: byte changes, XML tokens inserted,
    ranges deleted or repeated, two seeds spliced, truncations. Deterministic for a seed
    number, so that a failure can be replayed. */
class Mutator
{
public:
    explicit Mutator (juce::int64 seed) : random (seed) {}

    // seeds must not be empty, since pick draws an index below its size.
    std::string mutate (const std::vector<std::string>& seeds)
    {
        auto text = pick (seeds);

        // 1 + nextInt(4) gives 1 to 4 steps, and each step draws its own partner seed for
        // splicing.
        for (int steps = 1 + random.nextInt (4); --steps >= 0;)
            step (text, pick (seeds));

        return text;
    }

private:
    const std::string& pick (const std::vector<std::string>& seeds)
    {
        return seeds[(size_t) random.nextInt ((int) seeds.size())];
    }

    // Ranges over 0..size inclusive, so inserts and cuts may fall at the very end of the text.
    size_t position (const std::string& text) { return (size_t) random.nextInt ((int) text.size() + 1); }

    void step (std::string& text, const std::string& other)
    {
        static const std::vector<std::string> tokens {
            "<", ">", "/>", "</", "\"", "'", "=", " ", "&", "&amp;", "&#", "&#x", ";", "<?", "?>", "<!--", "-->",
            "<!DOCTYPE a [", "<!ENTITY e \"x\">", "]>", "<![CDATA[", "]]>", "<?\?><-><?\?>\"", "Ostravel_SETTINGS",
            "ContourLow", "MasterGain", "Module0", "Module5", "Preset", "ParameterLock", "RandomLock", "|",
            "Contour Low", "Master Bypass", "1e99999999999", "-0", "nan", "inf", "0.5", "99999999999999999999",
            std::string (1, '\0'), "\xff\xfe", "\xc3", "VC2!", "JUCEPrivateData", std::string (200, '9'),
        };

        switch (random.nextInt (7))
        {
            case 0:
                // An empty text has no byte to overwrite, and nextInt needs a positive bound.
                if (! text.empty())
                    text[(size_t) random.nextInt ((int) text.size())] = (char) random.nextInt (256);
                break;

            case 1: text.insert (position (text), tokens[(size_t) random.nextInt ((int) tokens.size())]); break;

            case 2:
            {
                const auto at = position (text);
                // Removes up to 16 characters; erase stops at the end of the text, and the
                // position never exceeds its size.
                text.erase (at, (size_t) random.nextInt (17));
                break;
            }

            case 3:
            {
                const auto at = position (text);
                // Copies up to 64 characters and inserts them 1 to 8 times, each at a fresh
                // position in the growing text.
                const auto piece = text.substr (at, (size_t) random.nextInt (65));

                for (int times = 1 + random.nextInt (8); --times >= 0;)
                    text.insert (position (text), piece);

                break;
            }

            // Keeps a random prefix of this text and appends a random suffix of the other seed.
            case 4: text = text.substr (0, position (text)) + other.substr (std::min (position (other), other.size())); break;
            case 5: text.resize (position (text)); break;
            // Inserts a run of 0 to 299 copies of one character picked from '<', 'a' and '>'.
            default: text.insert (position (text), std::string ((size_t) random.nextInt (300), "<a>"[random.nextInt (3)])); break;
        }
    }

    juce::Random random;
};
} // namespace testing_hostile
