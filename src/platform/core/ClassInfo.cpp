// The registry of component classes.
#include "platform/core/ClassInfo.h"

namespace platform {

// A linear scan: of two fields with the same name the first one wins.
const FieldInfo* ClassInfo::FindField(const std::string& field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(const std::string& op) const {
  const auto it = operations.find(op);
  return it == operations.end() ? nullptr : &it->second;
}

namespace {

// Descriptions live as long as the program: components point at them.
std::map<std::string, std::unique_ptr<ClassInfo>>& ByName() {
  // Built on first call, so registration works even while other files' globals are still being
  // initialised.
  static std::map<std::string, std::unique_ptr<ClassInfo>> names;
  return names;
}

std::map<std::type_index, const ClassInfo*>& ByType() {
  static std::map<std::type_index, const ClassInfo*> types;
  return types;
}

}  // namespace

const ClassInfo& ClassRegistry::Add(std::unique_ptr<ClassInfo> info) {
  // Checked before either map changes: replacing an entry would destroy the earlier description
  // while ByType still points at it.
  BARRAGE_CHECK(!ByName().count(info->name),
                "two component classes are registered under the name '" + info->name + "'");
  // Taken before the move below empties info; the object itself keeps its address when ownership
  // passes to the map.
  const ClassInfo& added = *info;
  // Keyed by type alone, so registering one type under a second name makes lookups by type return
  // the later description.
  ByType()[added.type] = &added;
  ByName()[added.name] = std::move(info);
  return added;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) {
  const auto it = ByName().find(name);
  return it == ByName().end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  const auto it = ByType().find(type);
  return it == ByType().end() ? nullptr : it->second;
}

const ClassInfo& ClassRegistry::Registered(const std::type_info& type) {
  const ClassInfo* info = Find(std::type_index(type));
  BARRAGE_CHECK(info, "the component class '" + DemangledName(type) +
                          "' was never registered (list it in the engine's or the game's "
                          "registration function)");
  return *info;
}

const ClassInfo& ClassRegistry::OfComponent(const Component& c) {
  // typeid goes by the object's dynamic class, so an unregistered subclass aborts here even if its
  // base is registered.
  return Registered(typeid(c));
}

std::vector<const ClassInfo*> ClassRegistry::All() {
  std::vector<const ClassInfo*> out;
  for (const auto& [name, info] : ByName()) out.push_back(info.get());
  return out;
}

// Runs in order of class name, not of registration.
void ClassRegistry::ResetStatics() {
  for (const auto& [name, info] : ByName())
    for (const StaticFieldInfo& s : info->statics) s.reset();
}

}  // namespace platform
