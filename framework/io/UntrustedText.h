#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace torsel
{
/** Whether bytes are well-formed UTF-8 as RFC 3629 defines it (no overlong forms, no surrogate
    halves, nothing above U+10FFFF) and hold no zero byte.

    juce::String's UTF-8 constructor trusts its input: it sizes its buffer from the decoded
    characters and then copies the raw bytes, so a stray continuation byte or an overlong form
    writes past the buffer. JUCE's own CharPointer_UTF8::isValidString lets overlong forms
    through, so every byte string from outside is checked here first. */
bool isWellFormedUtf8 (const char* bytes, std::size_t size) noexcept;

/** The bytes as a String, or nothing when they are not well-formed UTF-8. */
std::optional<juce::String> stringFromUntrustedBytes (const char* bytes, std::size_t size);

/** The same for a zero-terminated byte string (nothing for a null pointer). */
std::optional<juce::String> stringFromUntrustedBytes (const char* terminated);

/** Whether a String that JUCE built from outside bytes without checking them (the clipboard,
    a host's chunk) holds well-formed text; only such a String may be worked on further. */
bool isWellFormedText (const juce::String& text) noexcept;

/** Whether well-formed text holds only characters that an XML 1.0 document can carry (in an
    attribute, as a character reference where needed): no C0 control other than tab, line
    feed and carriage return, and neither U+FFFE nor U+FFFF. A state, preset or settings file
    holding any other character is refused by every XML reader, ours included, so such a text
    must never be written into one. */
bool isXmlStorableText (const juce::String& text) noexcept;

/** An environment variable's value; empty when it is unset or is not well-formed UTF-8 (such
    a value could not name anything through a juce::String anyway). */
juce::String environmentVariable (const char* name);
} // namespace torsel
