// The strict JSON reader: parsing through SAX events without exceptions, and object reading.
#include "platform/content/JsonReader.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Builds the Json value from nlohmann's parse events, keeping the JSON path of the value being
// read so that a fault can name it, and refusing to nest deeper than kMaxJsonDepth.
class TreeBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit TreeBuilder(Json& root) : root_(root) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  bool number_integer(number_integer_t v) override { return Put(v); }
  bool number_unsigned(number_unsigned_t v) override { return Put(v); }
  bool number_float(number_float_t v, const string_t&) override { return Put(v); }
  bool string(string_t& v) override { return Put(std::move(v)); }
  bool binary(binary_t&) override { return Refuse("binary values are not JSON text"); }
  bool start_object(size_t) override { return Enter(Json::object()); }
  bool key(string_t& k) override {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(size_t) override { return Enter(Json::array()); }
  bool end_array() override { return Close(); }

  bool parse_error(size_t, const std::string&, const nlohmann::json::exception& ex) override {
    // nlohmann's message carries line and column; the number overflow is placed by its path.
    constexpr int kNumberOverflow = 406;
    const std::string what = ex.what();
    if (ex.id == kNumberOverflow) {
      const size_t quote = what.find('\'');
      const std::string number =
          quote == std::string::npos ? what : what.substr(quote + 1, what.size() - quote - 2);
      return Refuse("number " + Echo(number) + " is out of range");
    }
    const size_t pos = what.find("parse error");
    fault_ = "$: " + Echo(pos == std::string::npos ? what : what.substr(pos), 2 * kEchoBytes);
    return false;
  }

  const std::string& Fault() const { return fault_; }

 private:
  struct Container {
    Json* value = nullptr;
    std::string key;  // the key being read, in an object
  };

  // The slot the next value goes to: the root, the next item of an array, or the current key.
  Json& Slot() {
    if (open_.empty()) return root_;
    Json& container = *open_.back().value;
    if (container.is_array()) {
      container.push_back(nullptr);
      return container.back();
    }
    return container[open_.back().key];
  }
  template <class V>
  bool Put(V&& v) {
    Slot() = Json(std::forward<V>(v));
    return true;
  }
  bool Enter(Json container) {
    if (open_.size() >= kMaxJsonDepth)
      return Refuse("nesting deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels of objects and arrays");
    Json& slot = Slot();
    slot = std::move(container);
    open_.push_back({&slot, {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  // The path of the value being read: each open container's current key or index. A path deep
  // enough to be refused for its depth shows its first and last steps only.
  std::string Where() const {
    constexpr size_t kShown = 8;
    std::string out = "$";
    for (size_t i = 0; i < open_.size(); ++i) {
      if (open_.size() > 2 * kShown && i == kShown) out += "...";
      if (open_.size() > 2 * kShown && i >= kShown && i < open_.size() - kShown) continue;
      const Container& o = open_[i];
      // An array holds the open container below it already, not yet the value being read.
      const bool holdsNext = i + 1 < open_.size();
      if (o.value->is_array())
        out += "[" + std::to_string(o.value->size() - (holdsNext ? 1 : 0)) + "]";
      else
        out += "." + Echo(o.key);
    }
    return out;
  }
  bool Refuse(const std::string& fault) {
    fault_ = Where() + ": " + fault;
    return false;
  }

  Json& root_;
  std::vector<Container> open_;
  std::string fault_;
};

}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string& fault) {
  out = Json();
  TreeBuilder builder(out);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) return true;
  fault = builder.Fault().empty() ? "$: not JSON text" : builder.Fault();
  out = Json();
  return false;
}

bool ReadJsonFile(const std::string& path, Json& out, std::string& error) {
  const std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string fault;
  if (ParseJson(text.str(), out, fault)) return true;
  error = path + ": " + fault;
  return false;
}

JsonReader::JsonReader(const Json& j, LoadContext& ctx, std::initializer_list<const char*> known,
                       const char* unknownKey)
    : j_(j), ctx_(ctx) {
  if (!j.is_object()) {
    ctx.Fail("expected an object, found " + JsonTypeName(j));
    return;
  }
  for (const auto& [key, value] : j.items()) {
    bool found = false;
    for (const char* k : known) found = found || key == k;
    if (found) continue;
    std::string list;
    for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
    ctx.FailAt(key, unknownKey ? std::string(unknownKey)
                               : "unknown key '" + Echo(key) + "' (known: " + list + ")");
    return;
  }
}

bool JsonReader::Number(const char* key, float& out, float lo, float hi, bool required) {
  if (required ? !Required(key, out) : !Optional(key, out)) return false;
  if (Has(key) && (out < lo || out > hi))
    return ctx_.FailAt(key, "value " + FormatNumber(out) + " is outside " + FormatNumber(lo) +
                                ".." + FormatNumber(hi));
  return true;
}

std::string JsonReader::FormatNumber(float v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace platform
