// What the libFuzzer harnesses share: a scratch folder of their own, files written into it, the
// built-in content, and the seeds each harness makes for itself.
//
// Every harness defines LLVMFuzzerTestOneInput and one function of this header:
//
//   void fuzzing::WriteSeeds(fuzzing::Seeds& seeds);   // its starting inputs, from content/ or
//   made
//
// Run with BARRAGE_FUZZ_WRITE_SEEDS=DIR, a harness writes its seeds into DIR and exits instead
// of fuzzing (scripts/fuzz.sh does this before each run). A harness states what must hold for
// every input with Require, which stops the run as a crash when it does not. The engine's and the
// game's types are registered before the first input, as the game's main does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// The starting inputs of a harness, each under a file name.
class Seeds {
 public:
  explicit Seeds(std::string dir) : dir_(std::move(dir)) {}
  void Add(const std::string& name, std::string_view bytes);
  int Count() const { return count_; }

 private:
  std::string dir_;
  int count_ = 0;
};

void WriteSeeds(Seeds& seeds);

// A folder of this process's own, emptied at the start of each input (and removed at exit).
const std::string& Scratch();
void ClearScratch();
// Writes `bytes` to Scratch()/relative, creating its folders.
void WriteScratchFile(const std::string& relative, std::string_view bytes);

// The built-in content folder.
std::string ContentRoot();
// Relative paths of the .json files under ContentRoot()/folder, sorted.
std::vector<std::string> ContentFiles(const std::string& folder);
std::string ReadFile(const std::string& path);

// Stops the run as a crash (abort) with `what` on standard error when `holds` is false.
void Require(bool holds, const char* what);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
