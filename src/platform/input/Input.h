// Keyboard and virtual input, read by name: what the movement code asks every frame.
//
// Two sources answer the same names:
//   - virtual axes and buttons that screen controls (the joystick, on-screen buttons) create when
//     they are switched on, feed while a finger moves, and remove when switched off;
//   - the keyboard: axes "Horizontal" (A / Left -1, D / Right +1) and "Vertical" (S / Down -1,
//     W / Up +1), each exactly -1, 0 or +1 (opposite keys held together cancel), and the buttons
//     "Jump" (Space), "Submit" (Return) and "Cancel" (Escape).
// A virtual axis or button of a name hides the keyboard one of the same name while it exists.
//
// Keys arrive as InputEvent KeyDown / KeyUp with SDL key names ("A", "Left", "Space", "F1" ...,
// any case), from the window or from the automation `key` verb. "Down this frame" means: the key
// or button went down in the input phase of the current frame (World::FrameCount), so it reads
// true in every fixed step, update and routine of that frame and false from the next frame on.
// A repeated KeyDown for a key already held is not a new press. Losing focus lets go of every
// held key (a window out of focus gets no key-up).
//
// All state belongs to the current World; without one every read is 0 / false.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/World.h"

namespace platform {

// The player's look settings: how far a drag turns the view, as a share of the game's own turn
// per pixel (1 = as authored), for fingers on the aiming panel, the captured mouse and the
// gamepad's right stick; and whether looking up and down is inverted. Set by the game's
// settings; they outlive Worlds, as the player's choice does. The aiming panel applies `touch`
// and `invertVertical` to every drag; the desktop layer scales its mouse and stick drags by their
// share over the touch share, so each device ends at its own.
struct LookSettings {
  static inline float touch = 1.0f;
  static inline float mouse = 1.0f;
  static inline float gamepad = 1.0f;
  static inline bool invertVertical = false;
  // The desktop layer's factor for a device's drags (mouse or gamepad share over touch's).
  static float OverTouch(float share) { return touch > 0 ? share / touch : share; }
};

// The kind of device the player used last: what the help and the tutorial speak of.
enum class InputDevice { Touch, MouseAndKeys, Gamepad };

class Input {
 public:
  // The axis value in -1..1: a virtual axis of that name if one exists, else the keyboard axis.
  // An unknown name reads 0 (said once on standard error).
  static float GetAxis(const std::string& name);
  // The same value (keyboard axes are never smoothed).
  static float GetAxisRaw(const std::string& name);
  // Held / went down this frame / went up this frame: a virtual button of that name, else the
  // keyboard button ("Jump", "Submit", "Cancel").
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  // A key by SDL name, any case ("space", "Left", "f1").
  static bool GetKey(const std::string& key);
  static bool GetKeyDown(const std::string& key);

  static bool HasVirtualAxis(const std::string& name);
};

// The registry behind Input's names, kept by the World's InputSystem. Entries are owned: only
// the VirtualAxis / VirtualButton that created a name may feed or remove it.
class VirtualInputRegistry {
 public:
  struct AxisEntry {
    uint64_t owner = 0;
    float value = 0;
  };
  struct ButtonEntry {
    uint64_t owner = 0;
    bool held = false;
    int64_t downFrame = -1;
    int64_t upFrame = -1;
  };

  // A fresh owner token, or 0 when `name` is taken already.
  uint64_t AddAxis(const std::string& name);
  uint64_t AddButton(const std::string& name);
  bool SetAxis(const std::string& name, uint64_t owner, float value);
  bool SetButton(const std::string& name, uint64_t owner, bool held, int64_t frame);
  void RemoveAxis(const std::string& name, uint64_t owner);
  void RemoveButton(const std::string& name, uint64_t owner);
  const AxisEntry* FindAxis(const std::string& name) const;
  const ButtonEntry* FindButton(const std::string& name) const;
  size_t AxisCount() const { return axes_.size(); }
  size_t ButtonCount() const { return buttons_.size(); }

 private:
  uint64_t nextOwner_ = 1;
  std::map<std::string, AxisEntry> axes_;
  std::map<std::string, ButtonEntry> buttons_;
};

// A named axis a screen control publishes. Registers on construction (a name already taken is
// said once on standard error and this axis then feeds nothing); removed by Remove() or when
// destroyed. Typical use: construct in OnEnable, reset in OnDisable.
class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name);
  ~VirtualAxis();
  VirtualAxis(const VirtualAxis&) = delete;
  VirtualAxis& operator=(const VirtualAxis&) = delete;

  const std::string& Name() const { return name_; }
  // Whether this object owns its name in the registry.
  bool Registered() const;
  // Sets the value the axis reads (clamped to -1..1).
  void Update(float value);
  float GetValue() const;
  void Remove();

 private:
  std::string name_;
  std::weak_ptr<VirtualInputRegistry> registry_;
  uint64_t owner_ = 0;
};

// A named button a screen control publishes; same ownership rules as VirtualAxis.
class VirtualButton {
 public:
  explicit VirtualButton(std::string name);
  ~VirtualButton();
  VirtualButton(const VirtualButton&) = delete;
  VirtualButton& operator=(const VirtualButton&) = delete;

  const std::string& Name() const { return name_; }
  bool Registered() const;
  // The finger went down / lifted: GetButtonDown / GetButtonUp read true for this frame.
  void Pressed();
  void Released();
  void Remove();

 private:
  std::string name_;
  std::weak_ptr<VirtualInputRegistry> registry_;
  uint64_t owner_ = 0;
};

// The World's input state: held keys, the frames they changed in, and the virtual registry.
class InputSystem final : public System {
 public:
  explicit InputSystem(World& world);

  void HandleInput(const InputEvent& e) override;
  void OnFocusChanged(bool focused) override;

  // Key names folded to one spelling: lower case ("left", "space", "a", "f1").
  static std::string FoldKey(const std::string& key);

  bool KeyHeld(const std::string& key) const;
  bool KeyDownThisFrame(const std::string& key) const;
  bool KeyUpThisFrame(const std::string& key) const;
  // Keyboard axis value, or nullopt-like: `known` false for a name that is no keyboard axis.
  float KeyboardAxis(const std::string& name, bool& known) const;
  // The keys of a keyboard button name ("Jump" -> space), empty when not one.
  static const std::set<std::string>& KeysOfButton(const std::string& name);

  // The device of the latest key, pointer down, mouse motion or pad use: a key or the mouse's
  // pointer (id 0) is the mouse and keys, a finger (ids 1 to 999) touch; the desktop layer's
  // own pointers (1000 on) say nothing of themselves, the layer sets the device it used. A new
  // World starts at the platform's usual device (SetDefaultDevice).
  InputDevice LastDevice() const { return lastDevice_; }
  void SetLastDevice(InputDevice device) { lastDevice_ = device; }
  static void SetDefaultDevice(InputDevice device);

  VirtualInputRegistry& Registry() { return *registry_; }
  const std::shared_ptr<VirtualInputRegistry>& SharedRegistry() const { return registry_; }

 private:
  struct KeyState {
    bool held = false;
    int64_t downFrame = -1;
    int64_t upFrame = -1;
  };
  const KeyState* Find(const std::string& folded) const;

  std::map<std::string, KeyState> keys_;
  InputDevice lastDevice_;
  std::shared_ptr<VirtualInputRegistry> registry_;
};

}  // namespace platform
