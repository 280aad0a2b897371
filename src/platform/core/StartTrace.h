// Where the program's start goes: with BARRAGE_FRAME_TRACE set in the environment, each step of
// the start prints one line to standard error,
//
//   start STEP MS
//
// MS the milliseconds since StartTraceBegin() ran (main calls it first thing). The desktop window
// also prints the wall clock (microseconds since 1970) when its first frame is on screen, so a
// script can measure from the moment it launched the program (bench/startup.sh does).
//
// Nothing is printed or measured without the variable; the game never reads these clocks.
#pragma once

namespace platform {

void StartTraceBegin();
bool StartTraceOn();
void TraceStartStep(const char* step);

}  // namespace platform
