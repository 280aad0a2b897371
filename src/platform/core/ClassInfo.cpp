// The registry of component classes.
#include "platform/core/ClassInfo.h"

namespace platform {

const FieldInfo* ClassInfo::FindField(const std::string& field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(const std::string& op) const {
  const auto it = operations.find(op);
  return it == operations.end() ? nullptr : &it->second;
}

std::map<std::string, ClassRegistry::Entry>& ClassRegistry::Names() {
  static std::map<std::string, Entry> names;
  return names;
}

std::map<std::type_index, ClassRegistry::Entry>& ClassRegistry::Types() {
  static std::map<std::type_index, Entry> types;
  return types;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) {
  const auto it = Names().find(name);
  return it == Names().end() ? nullptr : &it->second.info();
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  const auto it = Types().find(type);
  return it == Types().end() ? nullptr : &it->second.info();
}

std::vector<const ClassInfo*> ClassRegistry::All() {
  std::vector<const ClassInfo*> out;
  for (const auto& [name, e] : Names()) out.push_back(&e.info());
  return out;
}

}  // namespace platform
