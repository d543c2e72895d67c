// korvask-server: the local backend on one port (TCP and WebSocket, UDP side channel).
//   korvask-server [--address A] [--port N] [--listener ID] [--keepalive SECONDS]
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>


#include "server/echo_handler.h"
#include "server/server.h"

namespace {

int Usage() {
  std::cerr << "usage: korvask-server [--address A] [--port N] [--listener ID] [--keepalive SECONDS]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  korvask::server::ServerOptions options;
  options.port = 7000;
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

  korvask::server::Server server(options);
  server.AddService("", std::make_shared<korvask::server::EchoHandler>());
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
