// Running the game binary from a test, with an argument vector (no shell), and reading the
// dump it writes.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct Outcome {
  int status = -1;  // the exit status, -1 when the game did not exit normally
  std::string err;  // what it wrote on standard error
};

// `env`: NAME=VALUE pairs set in the child before the game starts. `fileSizeLimit` (bytes, when
// >= 0) is the largest file the game may write, as on a full disk: a write past it fails with
// EFBIG (SIGXFSZ is ignored). `outFile`, when given, takes what the game writes on standard output.
inline Outcome RunGame(const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {},
                       long long fileSizeLimit = -1, const std::string& outFile = "") {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 2);
    if (!outFile.empty())
      if (FILE* out = std::fopen(outFile.c_str(), "w")) dup2(fileno(out), 1);
    close(pipeFd[0]);
    close(pipeFd[1]);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (fileSizeLimit >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string bin = BARRAGE_BINARY;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{bin.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  Outcome r;
  std::array<char, 4096> buf{};
  for (ssize_t n; (n = read(pipeFd[0], buf.data(), buf.size())) > 0;) r.err.append(buf.data(), n);
  close(pipeFd[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

// Starts the game in folder `cwd` (relative paths in `args` and in its script are taken from
// there) with its standard output and error going to cwd/game.log, and returns at once with its
// process id, for a test that watches, samples or kills it.
inline pid_t StartGame(const std::string& cwd, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int log = open("game.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    std::string bin = BARRAGE_BINARY;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{bin.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// The bytes of a file, empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder of its own for one test, removed with it: content overlays, scripts, data folders.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : root_(std::filesystem::temp_directory_path() /
              ("barrage-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(root_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes `bytes` to `relative` (folders made as needed) and returns its full path.
  std::string Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::string Path(const std::string& relative = "") const { return (root_ / relative).string(); }

 private:
  std::filesystem::path root_;
};

// The object of a dump at `path` (as PATH writes it), or nullptr.
inline const nlohmann::json* DumpedObject(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

}  // namespace testsupport
