// The player's settings: look sensitivity for each device, inverted look, three volumes, the
// language, the touch controls' hand, opacity and size, and the drawing quality.
//
// Each is one integer in the key-value store under a key of its own ("settings." + a name), with
// a default and a range; a value that is absent, out of range or otherwise not one the setting
// takes reads as the default, so a damaged store never stops the game. Nothing is written until
// the player changes a setting; a reset deletes the keys. Applying a setting hands it to the
// engine layer at once (LookSettings, SoundSettings, the language choice, the quality choice);
// the touch controls' layout is applied by the scene that has them (PauseMenu).
//
//   key                        range     default  meaning
//   settings.lookMouse         10..300   100      mouse look, % of the game's turn per pixel
//   settings.lookTouch         10..300   100      finger drags (100: the game's 0.32 deg/px)
//   settings.lookGamepad       10..300   100      the right stick
//   settings.invertLook        0..1      0        dragging up looks down
//   settings.volumeMaster      0..100    100      % of all sound
//   settings.volumeMusic       0..100    100      % of the music
//   settings.volumeEffects     0..100    100      % of every other sound
//   settings.language          0..34     0        0 the system's language, k the k-th name
//   settings.leftHanded        0..1      0        joystick right, fire button left
//   settings.controlsOpacity   20..100   100      % of the touch controls' opacity
//   settings.controlsSize      60..150   100      % of the touch controls' size
//   settings.quality           0..3      0        auto, low, medium, high
#pragma once

#include <cstdint>
#include <string>

namespace barrage {

enum class Setting {
  LookMouse,
  LookTouch,
  LookGamepad,
  InvertLook,
  VolumeMaster,
  VolumeMusic,
  VolumeEffects,
  Language,
  LeftHanded,
  ControlsOpacity,
  ControlsSize,
  Quality,
};
inline constexpr int kSettingCount = 12;

struct SettingInfo {
  const char* key;
  int32_t min, max, byDefault, step;
  bool wraps;  // stepping past an end comes round to the other (choices, switches)
};

const SettingInfo& InfoOf(Setting setting);

namespace settings {

// The stored value, or the default when it is absent or not one the setting takes.
int32_t Get(Setting setting);
// Stores `value` (clamped into range) and applies it.
void Set(Setting setting, int32_t value);
// One step up (+1) or down (-1): clamped at the ends, or round for choices and switches.
void Step(Setting setting, int direction);
// Every setting back to its default: the keys are deleted, the defaults applied.
void ResetAll();
// Hands every stored setting to the engine layer (the start of a run).
void ApplyAll();
// Hands every default to the engine layer, whatever is stored (the end of a test's run).
void ApplyDefaults();
// The language name the setting picks, empty for the system's own.
std::string ChosenLanguage();
// A share 0.1..3 of a percent setting.
float Share(Setting setting);

}  // namespace settings
}  // namespace barrage
