#pragma once

#include <juce_core/juce_core.h>

namespace torsel
{
/** Shows an existing folder in the desktop's file manager. Returns false when it is not an
    existing folder or the opener could not be started. */
bool revealFolder (const juce::File& folder);

/** Opens an https address in the default browser. Any other scheme is refused (false). */
bool openWebAddress (const juce::String& address);
} // namespace torsel
