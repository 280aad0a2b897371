// The pictures the game is drawn with, made from code at start-up: shapes for the screen
// (round buttons, rings, panels with round corners, the crosshair) and surface patterns for
// materials and particles (soft dots, smoke, noise, wood, checks). Content names them in an
// image's "sprite" and a material's "texture".
//
//   white      plain white                     circle     filled disc, smooth edge
//   ring       a ring a tenth of its size thick   disc_soft  disc fading out to its edge
//   panel      rectangle with round corners (sliced: the corners keep their size)
//   panel_line outline of a panel              crosshair  four ticks around a gap
//   hitmark    four diagonal ticks around a wider gap (a hit on the crosshair)
//   disc_rim   a faint disc inside a full rim (a joystick's base)
//   arrow      a triangle pointing right       glow       wide soft light falloff
//   spark      a bright streak                 smoke      soft cloudy blob
//   noise      grey value noise (tiles)        checker    two greys in 8 x 8 checks (tiles)
//   wood       planks with grain (tiles)       metal      brushed grey (tiles)
//   stripes    diagonal warning stripes (tiles)   grass   mottled green (tiles)
//   gradient   white at the top to clear at the bottom
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gl {

struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel, not premultiplied
  // Sliced drawing keeps these many pixels of each edge at their size: left, bottom, right, top.
  int border[4] = {0, 0, 0, 0};
  bool tiles = false;  // made to repeat across a surface
};

// The picture of that name, made on first use; nullptr for a name that is not one.
const Picture* FindPicture(const std::string& name);
const std::vector<std::string>& PictureNames();

}  // namespace platform::gl
