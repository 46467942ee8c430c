// CloudSave_Config: fixed settings of the cloud service, chosen when the program starts.
//
// The server's host, the game's hash code, the save digest salt and the account-code values are
// build settings shared with the game's server; the environment variable AERODROME_CLOUD_HOST,
// when set, points a build at another host (a local server, a test server).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Development values for builds configured without the settings.
#ifndef AERODROME_CLOUD_HOST
#define AERODROME_CLOUD_HOST "127.0.0.1:47443"
#endif
#ifndef AERODROME_GAME_HASH
#define AERODROME_GAME_HASH "aerodrome-development-client-hash-0000000000000000000000"
#endif
#ifndef AERODROME_SAVE_SALT
#define AERODROME_SAVE_SALT "aerodrome-development-salt-00000"
#endif
#ifndef AERODROME_UID_MASK
#define AERODROME_UID_MASK 0x5A3C96E1u
#endif
#ifndef AERODROME_UID_CHECK
#define AERODROME_UID_CHECK 0x9u
#endif

class CloudSave_Config {
 public:
  // Identifies a genuine client to the server (the "Hash" field of every request).
  static constexpr std::string_view gameHashCode = AERODROME_GAME_HASH;
  static_assert(gameHashCode.size() == 56, "the game hash code is 56 characters");
  // Appended to a save text before its digest is taken.
  static constexpr std::string_view md5salt = AERODROME_SAVE_SALT;
  static_assert(md5salt.size() == 32, "the save salt is 32 characters");
  // The built-in host of the server, "host:port" or "host".
  static constexpr std::string_view builtInHost = AERODROME_CLOUD_HOST;
  // The account-code mask and the checksum value of account 0.
  static constexpr std::uint32_t uidMask = AERODROME_UID_MASK;
  static constexpr std::uint32_t uidCheck = (AERODROME_UID_CHECK)&0xFu;
  static constexpr std::string_view serverPath = "/Game/Server.php";

  static constexpr int minPasswordLength = 4;
  static constexpr int backgroundLoginTimeout = 10;  // seconds
  static constexpr int backgroundStoreTimeout = 15;  // seconds
  // The scene of the cloud account screens; start-up loads it first when the cloud is on.
  static constexpr std::string_view cloudSaveSceneName = "CloudSave";

  // The host in use: AERODROME_CLOUD_HOST from the environment when it is set and not empty,
  // else the built-in one. Read once per process.
  [[nodiscard]] static const std::string& CloudHost();
  // The choice CloudHost makes, given the environment's value (none when unset).
  [[nodiscard]] static std::string ChooseHost(const char* fromEnv) {
    return fromEnv != nullptr && *fromEnv != '\0' ? std::string(fromEnv) : std::string(builtInHost);
  }
  // The server script's address on that host, "https://<host>/Game/Server.php".
  [[nodiscard]] static std::string URLtoServer();
};
