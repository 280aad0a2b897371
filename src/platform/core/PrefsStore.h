// The persistent store of integers under string keys, as the game code sees it.
//
// The storage layer provides the crash-safe implementation; MemoryPrefs serves worlds that run
// without a data folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Why changes are not reaching the device: the save folder is held by another running copy of
// the game, or it cannot be written (cannot be made, read-only, full disk).
enum class SaveTrouble { None, InUse, NotWritable };

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  // The first trouble the saves met since they were opened; None for a store in memory by design.
  virtual SaveTrouble Trouble() const { return SaveTrouble::None; }
  virtual bool Has(const std::string& key) const = 0;
  virtual int32_t Get(const std::string& key) const = 0;  // absent = 0
  virtual void Set(const std::string& key, int32_t value) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual std::vector<std::pair<std::string, int32_t>> Entries() const = 0;  // sorted by key
};

class MemoryPrefs final : public PrefsStore {
 public:
  bool Has(const std::string& key) const override { return values_.count(key) != 0; }
  int32_t Get(const std::string& key) const override {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
  }
  void Set(const std::string& key, int32_t value) override { values_[key] = value; }
  void Delete(const std::string& key) override { values_.erase(key); }
  std::vector<std::pair<std::string, int32_t>> Entries() const override {
    return {values_.begin(), values_.end()};
  }

 private:
  std::map<std::string, int32_t> values_;
};

}  // namespace platform
