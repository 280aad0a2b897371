// Entry point of the game: reads the command line and runs the game.
#include <iostream>

#include "app/App.h"
#include "app/CommandLine.h"
#include "game/GameTypes.h"
#include "platform/EngineTypes.h"
#include "platform/core/Log.h"
#include "platform/core/StartTrace.h"

int main(int argc, char** argv) {
  platform::StartTraceBegin();
  platform::RegisterEngineTypes();
  barrage::RegisterGameTypes();
  barrage::Options options;
  std::string error;
  if (!barrage::ParseCommandLine(argc, argv, options, error)) {
    platform::LogError(error);
    return 2;
  }
  if (options.help) {
    std::cout << barrage::UsageText();
    return 0;
  }
  return barrage::RunGame(options, argv[0]);
}
