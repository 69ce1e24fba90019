/*
 * Checks byte strings from outside against RFC 3629 before any juce::String is built from them,
 * and checks finished Strings for characters XML can hold. isWellFormedUtf8 walks the bytes one
 * sequence at a time through sequenceLength and fails at the first sequence of length 0.
 * stringFromUntrustedBytes and environmentVariable build a String only after that check passes.
 * isWellFormedText reruns the check on a String that JUCE built without checking.
 */
#include "UntrustedText.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace torsel
{
namespace
{
bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

/** The length of the well-formed sequence at the start of the bytes, or 0 when there is none
    (RFC 3629's table: the second byte's range rules out overlong forms, surrogates and values
    above U+10FFFF). */
std::size_t sequenceLength (const unsigned char* bytes, std::size_t available) noexcept
{
    const auto lead = bytes[0];

    // A zero lead byte falls through every range below and gives 0, so a zero byte fails the whole
    // string.
    if (lead >= 0x01 && lead <= 0x7f)
        return 1;

    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)  length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)  length = 4;
    else                                    return 0;

    // Narrowing the second byte's range does the RFC's work: E0 80 80 (an overlong form of U+0000)
    // fails because E0 needs A0 or more, and ED A0 80 (a surrogate half) fails because ED allows
    // at most 9F.
    if (lead == 0xe0)      secondLow = 0xa0;
    else if (lead == 0xed) secondHigh = 0x9f;
    else if (lead == 0xf0) secondLow = 0x90;
    else if (lead == 0xf4) secondHigh = 0x8f;

    // The length is compared with what remains before bytes[1] is read, so a lead byte such as E2
    // at the very end gives 0 and reads nothing past the end.
    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh)
        return 0;

    for (std::size_t i = 2; i < length; ++i)
        if (! isContinuation (bytes[i]))
            return 0;

    return length;
}
} // namespace

bool isWellFormedUtf8 (const char* bytes, std::size_t size) noexcept
{
    const auto* next = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = next + size;

    while (next < end)
    {
        const auto length = sequenceLength (next, (std::size_t) (end - next));

        if (length == 0)
            return false;

        next += length;
    }

    return true;
}

std::optional<juce::String> stringFromUntrustedBytes (const char* bytes, std::size_t size)
{
    // juce::String::fromUTF8 takes an int length, so a larger size is refused rather than cut off.
    if (size > (std::size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (bytes, size))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, (int) size);
}

std::optional<juce::String> stringFromUntrustedBytes (const char* terminated)
{
    if (terminated == nullptr)
        return std::nullopt;

    return stringFromUntrustedBytes (terminated, std::strlen (terminated));
}

bool isWellFormedText (const juce::String& text) noexcept
{
    // strlen stops at the first zero byte of the raw UTF-8.
    const auto* bytes = text.toRawUTF8();
    return isWellFormedUtf8 (bytes, std::strlen (bytes));
}

bool isXmlStorableText (const juce::String& text) noexcept
{
    const auto isXmlCharacter = [] (juce::juce_wchar c)
    {
        return c >= 0x20 ? (c != 0xfffe && c != 0xffff) : (c == '\t' || c == '\n' || c == '\r');
    };

    for (auto next = text.getCharPointer(); ! next.isEmpty();)
        if (! isXmlCharacter (next.getAndAdvance()))
            return false;

    return true;
}

juce::String environmentVariable (const char* name)
{
    // An unset variable makes getenv return null, which gives nothing and so an empty String.
    return stringFromUntrustedBytes (std::getenv (name)).value_or (juce::String());
}
} // namespace torsel
