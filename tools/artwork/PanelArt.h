#pragma once

#include "ArtCanvas.h"

namespace artwork
{
/** The window background, the module panel and the two module switch states. */
ImageList drawPanelArt();
} // namespace artwork
