// korvask-server: the local backend on one port (TCP and WebSocket, UDP side channel) with its
// JSON service; accounts are kept in the data folder.
//   korvask-server [--address A] [--port N] [--listener ID] [--keepalive SECONDS] [--data DIR] [--api-key KEY]
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>


#include "server/local_backend.h"

namespace {

int Usage() {
  std::cerr << "usage: korvask-server [--address A] [--port N] [--listener ID] [--keepalive SECONDS] [--data DIR]"
               " [--api-key KEY]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  korvask::server::LocalBackendOptions backendOptions;
  korvask::server::ServerOptions& options = backendOptions.server;
  options.port = 7000;
  backendOptions.backend.dataFolder = "korvask-server-data";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    try {
      if (arg == "--address" && value(v)) options.address = v;
      else if (arg == "--port" && value(v)) options.port = static_cast<uint16_t>(std::stoi(v));
      else if (arg == "--listener" && value(v)) options.listenerId = v;
      else if (arg == "--keepalive" && value(v)) options.keepAliveTime = std::stod(v);
      else if (arg == "--data" && value(v)) backendOptions.backend.dataFolder = v;
      else if (arg == "--api-key" && value(v)) backendOptions.backend.apiKey = v;
      else return Usage();
    } catch (const std::exception&) {
      return Usage();
    }
  }

  // Run until SIGINT or SIGTERM (blocked before any thread starts, so sigwait gets them).
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  korvask::server::LocalBackend server(backendOptions);
  std::string error;
  if (!server.Start(&error)) {
    std::cerr << "korvask-server: cannot listen on " << options.address << ":" << options.port << ": " << error << "\n";
    return 1;
  }
  std::cout << "korvask-server listening on " << options.address << ":" << server.Port() << std::endl;

  int sig = 0;
  sigwait(&set, &sig);
  server.Stop();
  return 0;
}
