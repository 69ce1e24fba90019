#pragma once

#include "ArtCanvas.h"

namespace artwork
{
/** A mock-up of the plug-in window at twice its size, built from the drawn images as the
    editor places them, with the editor's labels, so that the art can be judged in place.
    `resources` is the resources folder (for the fonts and the logo). */
juce::Image drawWindowPreview (const ImageList& images, const juce::File& resources);
} // namespace artwork
