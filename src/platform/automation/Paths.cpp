// PATHs of the automation interface: how scripts, dumps and content name an object.
#include "platform/automation/Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Splits "Name[k]" into its name and k (0 when absent). A k too large for any list of siblings
// is -1, which picks no sibling; the segment may still be a name that ends in "[k]".
std::pair<std::string, int> SplitIndex(const std::string& seg) {
  // The shortest indexed segment, such as "A[1]", has four characters.
  if (seg.size() > 3 && seg.back() == ']') {
    const size_t open = seg.rfind('[');
    // A bracket at position 0 has no name in front of it, so such a segment stays whole.
    if (open != std::string::npos && open > 0) {
      const std::string digits = seg.substr(open + 1, seg.size() - open - 2);
      if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
        int k = 0;
        // "Coin[2]" gives {"Coin", 2}. Digits that overflow an int make from_chars report an
        // error, and k becomes -1.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
        return {seg.substr(0, open),
                ec == std::errc() && end == digits.data() + digits.size() ? k : -1};
      }
    }
  }
  return {seg, 0};
}

// Never returns an empty list, which lets FindPathIn read parts.front() unchecked: "" gives one
// empty part. The `<=` keeps the empty part after a trailing slash, so "A/" gives "A" and "".
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    parts.push_back(
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

GameObject* PickNamed(const std::vector<GameObject*>& list, const std::string& seg) {
  const auto [name, k] = SplitIndex(seg);
  int seen = 0;
  for (GameObject* o : list) {
    if (o->Name() != name) continue;
    // Counts only siblings of that name: among A, B, A the segment "A[1]" picks the third. A k of
    // -1 never equals the count.
    if (seen++ == k) return o;
  }
  // A name that really ends in "[k]".
  if (name != seg)
    for (GameObject* o : list)
      if (o->Name() == seg) return o;
  return nullptr;
}

GameObject* FindSuffix(GameObject* o, const std::vector<std::string>& parts) {
  // Does o's path end with parts? Compare from the last segment upwards.
  GameObject* cur = o;
  for (size_t i = parts.size(); i-- > 0;) {
    if (!cur) return nullptr;
    const auto [name, k] = SplitIndex(parts[i]);
    if (cur->Name() != name && cur->Name() != parts[i]) return nullptr;
    // A segment without an index accepts any sibling of that name. One with an index must be the
    // very object PickNamed would choose, so that "//" paths and plain paths number siblings
    // alike.
    if (k != 0 && cur->Name() == name) {
      const auto& sibs = cur->Parent() ? cur->Parent()->Children() : cur->GetWorld().Roots();
      if (PickNamed(sibs, parts[i]) != cur) return nullptr;
    }
    cur = cur->Parent();
  }
  return o;
}

GameObject* SearchSuffix(GameObject* o, const std::vector<std::string>& parts) {
  // Testing the object before its children, and those in order, makes the first hit the
  // depth-first one.
  if (FindSuffix(o, parts)) return o;
  for (GameObject* c : o->Children())
    if (GameObject* f = SearchSuffix(c, parts)) return f;
  return nullptr;
}
}  // namespace

GameObject* FindPath(const World& world, const std::string& path) {
  if (path.rfind("//", 0) == 0) {
    const auto parts = SplitPath(path.substr(2));
    // Rejects "//" alone and a third slash, as both leave an empty first segment.
    if (parts.empty() || parts.front().empty()) return nullptr;
    for (GameObject* r : world.Roots())
      if (GameObject* f = SearchSuffix(r, parts)) return f;
    return nullptr;
  }
  return FindPathIn(world.Roots(), path);
}

GameObject* FindPathIn(const std::vector<GameObject*>& roots, const std::string& path) {
  const auto parts = SplitPath(path);
  GameObject* cur = PickNamed(roots, parts.front());
  for (size_t i = 1; cur && i < parts.size(); ++i) cur = PickNamed(cur->Children(), parts[i]);
  return cur;
}

std::string PathOf(const GameObject* object) {
  if (!object) return {};
  std::vector<std::string> parts;
  for (const GameObject* o = object; o; o = o->Parent()) {
    const auto& sibs =
        o->Parent() ? o->Parent()->Children()
                    : (o->IsTemplate() ? o->GetWorld().TemplateRoots() : o->GetWorld().Roots());
    // k counts the earlier siblings of the same name, matching how PickNamed counts: the first
    // Coin is written "Coin" and the third "Coin[2]".
    int k = 0;
    for (const GameObject* s : sibs) {
      if (s == o) break;
      if (s->Name() == o->Name()) ++k;
    }
    parts.push_back(k > 0 ? o->Name() + "[" + std::to_string(k) + "]" : o->Name());
  }
  // The parts were gathered from the object up to its root, so they are joined in reverse.
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += *it;
  }
  return out;
}

}  // namespace platform
