#pragma once

/** The knob filmstrips in images/ (knob_*.png): the art tool draws them, the editor cuts them. */
namespace KnobFilmstrip
{
/** Frames in each strip, from the lowest value to the highest. */
inline constexpr int frames = 129;

/** Frames in the three-way selector's strip (knob_3.png), one for each choice. */
inline constexpr int selectorFrames = 3;
} // namespace KnobFilmstrip
