// Platform: the facts fixed when a build is made (store, operating system, input hardware,
// edition switches) and the few device facts read at run time.
//
// Every subsystem branches on these flags, so they may be read at any time, also before any
// scene object exists. The flags come from one table per build profile (`PlatformProfile`);
// the game is built with the phone store profile (Android, Google Play). Tests swap the table
// with `Platform::useProfile` to run the branches of other builds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The table of one build profile. Derived flags (amazon, google, standalone,
// haveAccelerometer, haveTouch) are worked out from these by Platform.
struct PlatformProfile {
  bool editor = false;                     // running inside the development editor
  bool amazonAppstore = false;             // Amazon Appstore edition
  bool amazonUnderground = false;          // Amazon Underground edition
  bool portalStore = false;                // distribution-portal store edition
  bool android = true;                     // Android build
  bool winStore = false;                   // Windows Store edition
  bool winPhone = false;                   // Windows Phone edition
  bool winStandalone = false;              // Windows desktop build
  bool iOS = false;                        // iOS build
  bool quarnel = false;                    // partner edition for one distribution partner
  bool nintendoSwitch = false;             // Nintendo Switch build
  bool macOsStandalone = false;            // macOS desktop build
  bool linuxStandalone = false;            // Linux desktop build
  bool steam = false;                      // Steam edition of a desktop build
  bool webGL = false;                      // browser build
  bool facebook = false;                   // Facebook build
  bool mobile = true;                      // phones and tablets
  bool PC = false;                         // desktop computers
  bool console = false;                    // game consoles
  bool keyboardAvailable = false;          // a hardware keyboard is assumed
  bool noAds = false;                      // build without any advertising
  bool testVersionWithoutSaves = false;    // test build that keeps no saves and no cloud save
  std::string_view platformID = "GOOGLE";  // the store edition's id text

  // The phone store build this game ships as (the default profile).
  [[nodiscard]] static PlatformProfile phoneStore() { return {}; }
};

class Platform {
 public:
  // ---- build flags (constants of the active profile) ----
  [[nodiscard]] static bool editor();
  [[nodiscard]] static bool amazonAppstore();
  [[nodiscard]] static bool amazonUnderground();
  // Either Amazon edition.
  [[nodiscard]] static bool amazon();
  [[nodiscard]] static bool portalStore();
  [[nodiscard]] static bool android();
  // The Android build that is not an Amazon edition.
  [[nodiscard]] static bool google();
  [[nodiscard]] static bool winStore();
  [[nodiscard]] static bool winPhone();
  [[nodiscard]] static bool winStandalone();
  [[nodiscard]] static bool iOS();
  [[nodiscard]] static bool quarnel();
  [[nodiscard]] static bool nintendoSwitch();
  [[nodiscard]] static bool macOsStandalone();
  // Any desktop build (Windows, macOS or Linux standalone).
  [[nodiscard]] static bool standalone();
  [[nodiscard]] static bool linuxStandalone();
  [[nodiscard]] static bool steam();
  [[nodiscard]] static bool webGL();
  [[nodiscard]] static bool facebook();
  [[nodiscard]] static bool mobile();
  [[nodiscard]] static bool PC();
  [[nodiscard]] static bool console();
  // Follows mobile().
  [[nodiscard]] static bool haveAccelerometer();
  // Follows mobile().
  [[nodiscard]] static bool haveTouch();
  [[nodiscard]] static bool keyboardAvailable();
  // Run time: the engine reports that a mouse is present.
  [[nodiscard]] static bool mouseAvailable();
  [[nodiscard]] static bool noAds();
  [[nodiscard]] static bool testVersionWithoutSaves();
  // The no-break space U+00A0 as UTF-8 (two bytes).
  [[nodiscard]] static std::string_view str0xA0() { return "\xC2\xA0"; }

  // ---- static fields, set once on first use and not written afterwards in this build ----
  static inline bool isDeviceSimulator = false;   // the editor runs the device simulator
  static inline bool portalStoreEdition = false;  // second distribution-portal store edition
  static inline bool inappsForGold = true;        // no real-money purchases in this game
  static inline int androidVersionCached = -1;    // cache of GetAndroidVersion; -1 = not read

  // ---- operations ----
  // The store edition's id: "GOOGLE" in this build.
  [[nodiscard]] static std::string GetPlatformID();
  // The Android SDK level. The first successful read is cached in androidVersionCached. Throws
  // std::runtime_error when no Android runtime answers (every non-Android host); the cache
  // then stays at -1 so a later call tries again.
  [[nodiscard]] static int GetAndroidVersion();
  // The bridge to the Android runtime that GetAndroidVersion reads "SDK_INT" through; an Android
  // port installs it. Empty: no runtime (the read fails).
  static inline std::function<int()> androidSdkReader;

  // ---- build profiles ----
  // The table every flag above reads.
  [[nodiscard]] static const PlatformProfile& profile();
  // Replaces the table (tests of other builds' branches; a port picking its profile at start).
  static void useProfile(const PlatformProfile& profile);
  // Back to the phone store profile and the static fields' initial values (tests).
  static void resetStatics();
};

// A holder of one flag that an operation reports back to its caller through.
class BoolRef {
 public:
  bool val = false;
};
