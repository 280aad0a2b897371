// Held keys, keyboard axes and buttons, and the registry of virtual axes and buttons.
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

namespace platform {

namespace {

// Keyboard axes: the keys that push each way (folded names).
struct KeyboardAxis {
  std::set<std::string> negative, positive;
};

// Several keys may push the same way; InputSystem::KeyboardAxis asks whether at least one of a
// side is held, so two of them push no harder than one.
const std::map<std::string, KeyboardAxis>& KeyboardAxes() {
  static const std::map<std::string, KeyboardAxis> axes = {
      {"Horizontal", {{"a", "left"}, {"d", "right"}}},
      {"Vertical", {{"s", "down"}, {"w", "up"}}},
  };
  return axes;
}

const std::map<std::string, std::set<std::string>>& KeyboardButtons() {
  static const std::map<std::string, std::set<std::string>> buttons = {
      {"Jump", {"space"}}, {"Submit", {"return"}}, {"Cancel", {"escape"}}};
  return buttons;
}

// Null both without a World and when the World was made without an InputSystem, so callers have
// one pointer to check.
InputSystem* CurrentInput() {
  World* w = World::CurrentOrNull();
  return w ? w->GetSystem<InputSystem>() : nullptr;
}

// Handed out shared so that virtual controls can hold it weakly: a control that outlives its World
// then finds an expired pointer, not a dangling one.
std::shared_ptr<VirtualInputRegistry> CurrentRegistry() {
  InputSystem* input = CurrentInput();
  return input ? input->SharedRegistry() : nullptr;
}

int64_t CurrentFrame() {
  World* w = World::CurrentOrNull();
  return w ? w->FrameCount() : -1;
}

}  // namespace

// --- registry ---

uint64_t VirtualInputRegistry::AddAxis(const std::string& name) {
  // The first owner keeps the name; a second is refused, not merged. 0 can mean refusal because
  // tokens start at 1.
  if (axes_.count(name)) return 0;
  const uint64_t owner = nextOwner_++;
  axes_[name] = {owner, 0};
  return owner;
}

uint64_t VirtualInputRegistry::AddButton(const std::string& name) {
  if (buttons_.count(name)) return 0;
  const uint64_t owner = nextOwner_++;
  buttons_[name] = {owner, false, -1, -1};
  return owner;
}

// The token keeps a former owner from feeding its successor. If token 1 gave up "Horizontal" and
// token 2 took it since, a late SetAxis with token 1 returns false and the value stays as token 2
// left it.
bool VirtualInputRegistry::SetAxis(const std::string& name, uint64_t owner, float value) {
  const auto it = axes_.find(name);
  if (it == axes_.end() || it->second.owner != owner) return false;
  it->second.value = std::clamp(value, -1.0f, 1.0f);
  return true;
}

bool VirtualInputRegistry::SetButton(const std::string& name, uint64_t owner, bool held,
                                     int64_t frame) {
  const auto it = buttons_.find(name);
  if (it == buttons_.end() || it->second.owner != owner) return false;
  ButtonEntry& b = it->second;
  // Frames are stamped on a change alone: a button pressed in frame 10 and reported held again in
  // frame 12 keeps downFrame 10. Pressed and released both within frame 10, it ends with both
  // frames at 10 and held false, so the tap is still seen by GetButtonDown.
  if (held && !b.held) b.downFrame = frame;
  if (!held && b.held) b.upFrame = frame;
  b.held = held;
  return true;
}

void VirtualInputRegistry::RemoveAxis(const std::string& name, uint64_t owner) {
  const auto it = axes_.find(name);
  if (it != axes_.end() && it->second.owner == owner) axes_.erase(it);
}

void VirtualInputRegistry::RemoveButton(const std::string& name, uint64_t owner) {
  const auto it = buttons_.find(name);
  if (it != buttons_.end() && it->second.owner == owner) buttons_.erase(it);
}

// The pointer holds until this entry is removed; adding or removing other names does not move a
// map's entries.
const VirtualInputRegistry::AxisEntry* VirtualInputRegistry::FindAxis(
    const std::string& name) const {
  const auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

const VirtualInputRegistry::ButtonEntry* VirtualInputRegistry::FindButton(
    const std::string& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

// --- virtual axis and button ---

VirtualAxis::VirtualAxis(std::string name) : name_(std::move(name)) {
  const auto registry = CurrentRegistry();
  if (!registry) {
    LogOnce("VirtualAxis", "no world to register axis '" + name_ + "' in");
    return;
  }
  owner_ = registry->AddAxis(name_);
  if (owner_ == 0) {
    LogOnce("VirtualAxis", "there is already a virtual axis named '" + name_ + "'");
    return;
  }
  // Set last, after both refusals: otherwise registry_ stays empty, and Update and Remove do
  // nothing while GetValue gives 0.
  registry_ = registry;
}

VirtualAxis::~VirtualAxis() {
  Remove();
}

bool VirtualAxis::Registered() const {
  const auto registry = registry_.lock();
  const auto* entry = registry ? registry->FindAxis(name_) : nullptr;
  return entry && entry->owner == owner_;
}

void VirtualAxis::Update(float value) {
  if (const auto registry = registry_.lock()) registry->SetAxis(name_, owner_, value);
}

float VirtualAxis::GetValue() const {
  const auto registry = registry_.lock();
  const auto* entry = registry ? registry->FindAxis(name_) : nullptr;
  return entry && entry->owner == owner_ ? entry->value : 0.0f;
}

// Frees the name at once, so a keyboard axis of that name answers again. The reset makes a second
// call, such as the destructor's after an explicit Remove, find nothing to lock.
void VirtualAxis::Remove() {
  if (const auto registry = registry_.lock()) registry->RemoveAxis(name_, owner_);
  registry_.reset();
}

VirtualButton::VirtualButton(std::string name) : name_(std::move(name)) {
  const auto registry = CurrentRegistry();
  if (!registry) {
    LogOnce("VirtualButton", "no world to register button '" + name_ + "' in");
    return;
  }
  owner_ = registry->AddButton(name_);
  if (owner_ == 0) {
    LogOnce("VirtualButton", "there is already a virtual button named '" + name_ + "'");
    return;
  }
  registry_ = registry;
}

VirtualButton::~VirtualButton() {
  Remove();
}

bool VirtualButton::Registered() const {
  const auto registry = registry_.lock();
  const auto* entry = registry ? registry->FindButton(name_) : nullptr;
  return entry && entry->owner == owner_;
}

// Stamped with the World's frame at the moment of the call, the number GetButtonDown later
// compares with.
void VirtualButton::Pressed() {
  if (const auto registry = registry_.lock())
    registry->SetButton(name_, owner_, true, CurrentFrame());
}

void VirtualButton::Released() {
  if (const auto registry = registry_.lock())
    registry->SetButton(name_, owner_, false, CurrentFrame());
}

void VirtualButton::Remove() {
  if (const auto registry = registry_.lock()) registry->RemoveButton(name_, owner_);
  registry_.reset();
}

// --- the system ---

namespace {
InputDevice& DefaultDevice() {
  static InputDevice device = InputDevice::Touch;
  return device;
}
constexpr int kLayerPointers = 1000;  // the desktop layer's ids, for pointers and keys alike
}  // namespace

// Reaches Worlds made afterwards; an existing one has already copied its device into lastDevice_.
void InputSystem::SetDefaultDevice(InputDevice device) {
  DefaultDevice() = device;
}

InputSystem::InputSystem(World& world)
    : System(world),
      lastDevice_(DefaultDevice()),
      registry_(std::make_shared<VirtualInputRegistry>()) {}

std::string InputSystem::FoldKey(const std::string& key) {
  std::string out = key;
  // The cast matters where char is signed: tolower is undefined for the negative values that bytes
  // above 127 would give.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

void InputSystem::HandleInput(const InputEvent& e) {
  // Events from the desktop layer still press and release keys below, but must not change the
  // device. A pointer down with id 0 selects mouse and keys, id 3 touch, and id 1000 leaves
  // lastDevice_ as it was.
  const bool fromLayer = e.pointerId >= kLayerPointers;
  if (e.kind == InputEvent::Kind::PointerDown && !fromLayer)
    lastDevice_ = e.pointerId == 0 ? InputDevice::MouseAndKeys : InputDevice::Touch;
  if (e.kind == InputEvent::Kind::KeyDown && !fromLayer) lastDevice_ = InputDevice::MouseAndKeys;
  if (e.kind != InputEvent::Kind::KeyDown && e.kind != InputEvent::Kind::KeyUp) return;
  const std::string key = FoldKey(e.key);
  if (key.empty()) return;
  // Makes the entry on a key's first event. A new entry is not held, so a stray key-up stops at
  // the next check without stamping a frame.
  KeyState& k = keys_[key];
  const bool down = e.kind == InputEvent::Kind::KeyDown;
  if (down == k.held) return;  // a repeat, or an up for a key that is not held
  k.held = down;
  (down ? k.downFrame : k.upFrame) = GetWorld().FrameCount();
}

void InputSystem::OnFocusChanged(bool focused) {
  if (focused) return;
  const int64_t frame = GetWorld().FrameCount();
  for (auto& [name, k] : keys_) {
    if (!k.held) continue;
    // Clearing held also makes the next KeyDown count as a new press, and a key-up that still
    // arrives late is ignored by HandleInput.
    k.held = false;
    k.upFrame = frame;
  }
}

// Expects a name already folded. It looks up without inserting, so asking about a key adds no
// entry.
const InputSystem::KeyState* InputSystem::Find(const std::string& folded) const {
  const auto it = keys_.find(folded);
  return it == keys_.end() ? nullptr : &it->second;
}

bool InputSystem::KeyHeld(const std::string& key) const {
  const KeyState* k = Find(FoldKey(key));
  return k && k->held;
}

bool InputSystem::KeyDownThisFrame(const std::string& key) const {
  const KeyState* k = Find(FoldKey(key));
  // Comparing frame numbers spares a reset at the end of the frame: a key pressed in frame 7 reads
  // true throughout 7, even if released within it, and false in 8.
  return k && k->downFrame == GetWorld().FrameCount();
}

bool InputSystem::KeyUpThisFrame(const std::string& key) const {
  const KeyState* k = Find(FoldKey(key));
  return k && k->upFrame == GetWorld().FrameCount();
}

float InputSystem::KeyboardAxis(const std::string& name, bool& known) const {
  const auto it = KeyboardAxes().find(name);
  known = it != KeyboardAxes().end();
  if (!known) return 0;
  auto anyHeld = [this](const std::set<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [this](const std::string& k) { return KeyHeld(k); });
  };
  // "d" and "right" together give 1 - 0 = 1; "a" and "d" give 1 - 1 = 0.
  return (anyHeld(it->second.positive) ? 1.0f : 0.0f) -
         (anyHeld(it->second.negative) ? 1.0f : 0.0f);
}

const std::set<std::string>& InputSystem::KeysOfButton(const std::string& name) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::set<std::string> none;
  const auto it = KeyboardButtons().find(name);
  return it == KeyboardButtons().end() ? none : it->second;
}

// --- reading by name ---

float Input::GetAxis(const std::string& name) {
  InputSystem* input = CurrentInput();
  if (!input) return 0;
  // Existence decides, not the value: a virtual axis resting at 0 returns 0 even while "d" is
  // held.
  if (const auto* axis = input->Registry().FindAxis(name)) return axis->value;
  bool known = false;
  const float value = input->KeyboardAxis(name, known);
  if (!known) LogOnce("Input.GetAxis", "no axis named '" + name + "'");
  return value;
}

float Input::GetAxisRaw(const std::string& name) {
  return GetAxis(name);
}

namespace {
// A button by name: the virtual one if it exists, else the keyboard keys that make it.
template <class Virtual, class Key>
bool ReadButton(const std::string& name, const char* where, Virtual virtualRead, Key keyRead) {
  InputSystem* input = CurrentInput();
  if (!input) return false;
  // Returns here even when the virtual button is up, so the keyboard keys of that name are not
  // consulted.
  if (const auto* b = input->Registry().FindButton(name))
    return virtualRead(*b, input->GetWorld().FrameCount());
  const auto& keys = InputSystem::KeysOfButton(name);
  if (keys.empty()) {
    LogOnce(where, "no button named '" + name + "'");
    return false;
  }
  return std::any_of(keys.begin(), keys.end(),
                     [&](const std::string& k) { return keyRead(*input, k); });
}
}  // namespace

bool Input::GetButton(const std::string& name) {
  return ReadButton(
      name, "Input.GetButton",
      [](const VirtualInputRegistry::ButtonEntry& b, int64_t) { return b.held; },
      [](const InputSystem& in, const std::string& k) { return in.KeyHeld(k); });
}

// A quick tap can make this and GetButtonUp both true in one frame, while GetButton reads false.
bool Input::GetButtonDown(const std::string& name) {
  return ReadButton(
      name, "Input.GetButtonDown",
      [](const VirtualInputRegistry::ButtonEntry& b, int64_t frame) {
        return b.downFrame == frame;
      },
      [](const InputSystem& in, const std::string& k) { return in.KeyDownThisFrame(k); });
}

bool Input::GetButtonUp(const std::string& name) {
  return ReadButton(
      name, "Input.GetButtonUp",
      [](const VirtualInputRegistry::ButtonEntry& b, int64_t frame) { return b.upFrame == frame; },
      [](const InputSystem& in, const std::string& k) { return in.KeyUpThisFrame(k); });
}

// Reads the key itself, past the virtual registry: "space" still answers here while a virtual
// "Jump" hides it from GetButton.
bool Input::GetKey(const std::string& key) {
  InputSystem* input = CurrentInput();
  return input && input->KeyHeld(key);
}

bool Input::GetKeyDown(const std::string& key) {
  InputSystem* input = CurrentInput();
  return input && input->KeyDownThisFrame(key);
}

// Looks at the virtual registry alone, so "Horizontal" is false here while just the keyboard
// provides it.
bool Input::HasVirtualAxis(const std::string& name) {
  InputSystem* input = CurrentInput();
  return input && input->Registry().FindAxis(name);
}

}  // namespace platform
