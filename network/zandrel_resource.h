#pragma once
// The game's resource object naming the host of the older server link and of the image server.
#include <string>

#include "engine/object.h"

class ZandrelResource : public engine::Component {
 public:
  std::string serverAddress;  // host of the older server link and the image server
  int port = 80;              // the older link's TCP and UDP port
  int fileServerPort = 88;    // the image server's port (a setting, so tests can use a free one)

  // The remembered instance: the object named "ZandrelResource" when the scene has one, else a
  // copy of the content asset "ZandrelResource" kept across scene loads.
  static ZandrelResource* instance();

  void OnDestroy() override;
};
