#pragma once
// A test with its own engine run and an in-process local backend on a free loopback port, which
// the backend client is pointed at. A fixture calls StartBackend first in its SetUp (and returns
// on a fatal failure) and StopBackend in its TearDown, before EngineTest::TearDown.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backend/velmo_config.h"
#include "engine/engine.h"
#include "server/local_backend.h"
#include "test_support.h"

namespace testing_support {

class LocalBackendTest : public EngineTest {
 protected:
  // `configure` may change the options (the data folder is set already).
  void StartBackend(const std::function<void(korvask::server::LocalBackendOptions&)>& configure = {}) {
    korvask::server::LocalBackendOptions o;
    o.backend.dataFolder = serverData.path();
    if (configure) configure(o);
    backend = std::make_unique<korvask::server::LocalBackend>(o);
    std::string error;
    ASSERT_TRUE(backend->Start(&error)) << error;
    backend::VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + std::to_string(backend->Port()));
  }
  // The run's state goes first (its connection ends), then the backend, then the override and
  // the version the fixture set.
  void StopBackend() {
    engine::Runtime::Reset();
    if (backend) backend->Stop();
    backend.reset();
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
  }

  TempDir serverData;
  std::unique_ptr<korvask::server::LocalBackend> backend;
};

}  // namespace testing_support
