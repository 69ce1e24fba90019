#pragma once

/** The window the art in images/ is drawn for, in layout units (the images carry twice as many
    pixels): the art tool draws background.png to fill it, the editor lays its window out at it. */
namespace WindowArt
{
inline constexpr int width = 900;
inline constexpr int height = 445;
} // namespace WindowArt
