#include "BoundedNumber.h"

#include <cstring>

namespace torsel
{
std::optional<double> readBoundedNumber (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();

    if (std::strlen (utf8) > 40)
        return {};

    // JUCE gathers the exponent's digits in an int; past nine of them it overflows.
    if (const auto* e = std::strpbrk (utf8, "eE"))
    {
        const auto* digits = e + 1 + std::strspn (e + 1, "+-");
        digits += std::strspn (digits, "0");

        if (std::strspn (digits, "0123456789") > 4)
            return {};
    }

    return text.getDoubleValue();
}
} // namespace torsel
