// The harnesses' scratch folder, content access and seed writing.
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "game/GameTypes.h"
#include "platform/EngineTypes.h"
#include "platform/content/Content.h"

namespace fs = std::filesystem;

namespace fuzzing {

// The count goes up only once the stream check has passed, since Require aborts the process
// otherwise. A name used twice truncates the earlier file.
void Seeds::Add(const std::string& name, std::string_view bytes) {
  std::ofstream out(fs::path(dir_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "a seed could not be written");
  ++count_;
}

const std::string& Scratch() {
  // Never destroyed: the folder is removed at exit, after static destructors may have run.
  static const std::string* const dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X's in place, so the string must be writable, and afterwards it
    // holds the real folder's path.
    auto* pattern =
        new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/barrage-fuzz-XXXXXX");
    Require(::mkdtemp(pattern->data()) != nullptr, "no scratch folder");
    // The handler captures nothing and calls Scratch() again, which by then just returns the
    // stored path.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Scratch(), ec);
    });
    return pattern;
  }();
  return *dir;
}

// Removes the entries but keeps the folder itself, because Scratch() makes it only once per
// process.
void ClearScratch() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Scratch(), ec)) fs::remove_all(entry.path(), ec);
}

void WriteScratchFile(const std::string& relative, std::string_view bytes) {
  const fs::path path = fs::path(Scratch()) / relative;
  std::error_code ec;
  // The error code is dropped here: without the parent folder the open below fails, and Require
  // reports that.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "a scratch file could not be written");
}

std::string ContentRoot() {
  return platform::Content::DefaultRoot(nullptr);
}

std::vector<std::string> ContentFiles(const std::string& folder) {
  return platform::Content({ContentRoot()}).List(folder);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz harness: %s\n", what);
  std::abort();
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The classes, asset folders and systems the content names, as the game's main lists them.
  platform::RegisterEngineTypes();
  // Registration has to come before the seeds are written: the asset harness's WriteSeeds walks
  // the loader table to find its folders.
  barrage::RegisterGameTypes();
  if (const char* dir = std::getenv("BARRAGE_FUZZ_WRITE_SEEDS"); dir && *dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    fuzzing::Seeds seeds(dir);
    fuzzing::WriteSeeds(seeds);
    std::printf("%d seeds in %s\n", seeds.Count(), dir);
    // Leaves before libFuzzer runs any input; exit still runs the atexit handlers, so a scratch
    // folder made meanwhile is removed.
    std::exit(0);
  }
  return 0;
}
