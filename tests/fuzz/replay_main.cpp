// Runs the fuzz target on kept inputs without libFuzzer: every file named on the command line,
// or every file of a folder named there, once. Any broken invariant aborts the program, and so
// does an input that runs longer than its time limit (-timeout=SECONDS, as libFuzzer's option;
// default 10): a hang is a failure that names its input instead of the runner's time-out.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void fuzzTargetCleanUp();

namespace {

// Watches the input being replayed; ends the process when one outlasts the limit.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void start(const std::string& name) {
    const std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
    ++input_;
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      const uint64_t watched = input_;
      if (changed_.wait_for(lock, limit_, [&] { return done_ || input_ != watched; })) continue;
      if (name_.empty()) continue;  // nothing replayed yet
      const std::string line = "replay: the input " + name_ + " ran longer than its limit of " +
                               std::to_string(limit_.count()) + " s\n";
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
      // No static destructors while the input still runs, but the target's own clean-up.
      fuzzTargetCleanUp();
      std::_Exit(1);
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  uint64_t input_ = 0;
  bool done_ = false;
  std::thread thread_;
};

void replay(Watchdog& watchdog, const std::filesystem::path& file) {
  // Reading counts too: an input that never arrives is a hang as well.
  watchdog.start(file.filename().string());
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  long long seconds = 10;
  std::vector<std::filesystem::path> named;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("-timeout=", 0) == 0) {
      seconds = std::atoll(argument.c_str() + 9);
      if (seconds <= 0) {
        std::fputs("replay: the time limit must be a positive number of seconds\n", stderr);
        return 2;
      }
    } else {
      named.emplace_back(argument);
    }
  }
  std::vector<std::filesystem::path> inputs;
  for (const std::filesystem::path& path : named) {
    if (!std::filesystem::is_directory(path)) {  // a file, a pipe: replayed as named
      inputs.push_back(path);
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path))
      if (entry.is_regular_file() && entry.path().filename() != "README.md")
        inputs.push_back(entry.path());
  }
  {
    Watchdog watchdog{std::chrono::seconds(seconds)};
    for (const std::filesystem::path& input : inputs) replay(watchdog, input);
  }
  std::fputs(("replayed " + std::to_string(inputs.size()) + " inputs within " +
              std::to_string(seconds) + " s each\n")
                 .c_str(),
             stdout);
  return 0;
}
