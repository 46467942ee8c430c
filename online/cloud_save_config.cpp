#include "online/cloud_save_config.hpp"

#include <cstdlib>

const std::string& CloudSave_Config::CloudHost() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, on the main thread
  static const std::string host = ChooseHost(std::getenv("AERODROME_CLOUD_HOST"));
  return host;
}

std::string CloudSave_Config::URLtoServer() { return "https://" + CloudHost() + std::string(serverPath); }
