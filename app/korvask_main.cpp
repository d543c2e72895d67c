// korvask: the game, headless. Runs the engine loop until stopped or for the given time.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::cout << "usage: korvask [--frames N] [--seconds S] [--fast] [--data DIR]\n"
               "  --frames N   stop after N frames\n"
               "  --seconds S  stop after S seconds of engine time\n"
               "  --fast       run frames as fast as possible instead of in real time\n"
               "  --data DIR   the persistent data folder\n";
}

}  // namespace

int main(int argc, char** argv) {
  engine::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    try {
      if (arg == "--frames") {
        auto v = next();
        if (!v) throw std::invalid_argument("--frames needs a number");
        options.maxFrames = std::stol(*v);
      } else if (arg == "--seconds") {
        auto v = next();
        if (!v) throw std::invalid_argument("--seconds needs a number");
        options.maxSeconds = std::stod(*v);
      } else if (arg == "--fast") {
        options.realtime = false;
      } else if (arg == "--data") {
        auto v = next();
        if (!v) throw std::invalid_argument("--data needs a folder");
        engine::Application::SetPersistentDataPath(*v);
      } else if (arg == "--help" || arg == "-h") {
        Usage();
        return 0;
      } else {
        throw std::invalid_argument("unknown option " + std::string(arg));
      }
    } catch (const std::exception& e) {
      std::cerr << "korvask: " << e.what() << "\n";
      Usage();
      return 2;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Runtime::MarkMainThread();
  options.targetFrameRate = engine::Application::targetFrameRate;
  options.stop = [] { return g_stop != 0; };
  engine::Log::Info("korvask started");
  engine::Loop::Run(options);
  engine::Log::Info("korvask stopped after " + std::to_string(engine::Time::frameCount()) + " frames");
  return 0;
}
