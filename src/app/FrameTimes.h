// Frame times for the benchmarks: with BARRAGE_FRAME_TIMES=FILE in the environment, each frame's
// wall time in microseconds, one a line, is written to FILE when the run's world ends
// (bench/web_frame_ratio.py compares the desktop and node builds by them). A measurement only:
// nothing in the game reads it.
#pragma once

namespace platform {
class World;
}

namespace barrage {

// Adds the recording frame hook to `world` when the environment asks for it.
void RecordFrameTimesIfAsked(platform::World& world);

}  // namespace barrage
