#pragma once

#include "ArtCanvas.h"

namespace artwork
{
/** The seven knob filmstrips and the three-position selector. */
ImageList drawKnobArt();


} // namespace artwork
