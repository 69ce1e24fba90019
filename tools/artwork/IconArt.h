#pragma once

#include "ArtCanvas.h"

namespace artwork
{
/** The top-bar button pairs (normal and lit image of each glyph) and the padlock badges. */
ImageList drawIconArt();
} // namespace artwork
