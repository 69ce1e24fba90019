#pragma once

#include "ArtCanvas.h"

namespace artwork
{
/** The seven 129-frame knob filmstrips and the three-position selector. */
ImageList drawKnobArt();


} // namespace artwork
