#pragma once

/** The knob filmstrips in images/ (knob_*.png): the art tool draws them, the editor cuts them. */
namespace KnobFilmstrip
{
/** Frames in each strip, from the lowest value to the highest. */
inline constexpr int frames = 129;
} // namespace KnobFilmstrip
