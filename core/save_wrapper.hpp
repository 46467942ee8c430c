// SaveWrapper: the one door through which the career's save records reach the encrypting
// preferences store.
//
// Nation and common saves, user campaigns, the editor's campaigns and the community client's
// stored lists all read and write here, so the values cannot be read or edited in the plain
// preferences file. Sets stay in memory until Save(), which commits everything written since
// the last Save in one step. A second mode that would keep every value inside one JSON record
// exists in the design and is off in this build; its record operations are kept for it.
//
// The one-time set-up of the encrypting store also lives here: the start-up object and the
// configuration object both call SetupEncryptedStore() when they are created, and whichever
// comes first does the work.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/reflect.hpp"

class SaveWrapper : public eng::Component {
  ENG_COMPONENT(SaveWrapper, eng::Component)
 public:
  // ---- values in the encrypting store (all static, callable at any time) ----
  // True when the store holds `key` (of any kind).
  [[nodiscard]] static bool HasKey(std::string_view key);
  // The stored int, else `def`.
  [[nodiscard]] static int GetInt(std::string_view key, int def = 0);
  // The stored float, else `def`.
  [[nodiscard]] static float GetFloat(std::string_view key, float def = 0.f);
  // The stored text, else `def`.
  [[nodiscard]] static std::string GetString(std::string_view key, std::string_view def = {});
  // Store a value under `key`, replacing any value of any kind; on disk after Save().
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  // Removes `key`; HasKey answers false at once, without a Save.
  static void DeleteKey(std::string_view key);
  // Writes every change since the last Save to disk in one step (logged when that fails).
  static void Save();

  // ---- the JSON record mode (off in this build) ----
  // Whether the JSON record mode is on: false in this build.
  [[nodiscard]] static bool IsUseWrapper();
  // Loads the record under wrapperSaveName once (an empty or missing text gives an empty
  // object; a text that is not a JSON object is logged and replaced by an empty object).
  static void LoadWrapper();
  // Writes the loaded record under wrapperSaveName and saves; nothing when none is loaded.
  static void StoreWrapper();
  static constexpr std::string_view wrapperSaveName = "saveGame";
  static inline std::optional<nlohmann::json> jsonSave;  // absent until loaded
  static inline bool saveChanged = false;                // a write of the record is pending
  static inline float saveChangedTime = 0;               // seconds, when it became pending

  // ---- one-time set-up of the encrypting store ----
  // Confirms the engine's encrypting store with the build's settings (the 16-character key
  // setting, default "q8mzr2vkx7hn4dwc"; no plain copy of values taken from the plain store;
  // no lock to one device) and logs it. Runs once per process; later calls do nothing.
  static void SetupEncryptedStore();
  [[nodiscard]] static bool IsEncryptedStoreSetUp() { return encryptedStoreSetUp_; }

  // ---- developer check ----
  // Counts the runs of the executable in the encrypting store under "SaveWrapper_RunCheck":
  // reads the count, adds one, saves, logs "SaveWrapper run check: run <n>" and returns n.
  // Touches no other key. Used by `aerodrome --prefs-check` to prove values survive a restart.
  static int RunCheck();

  // Back to the program-start state (tests).
  static void resetStatics();

  // ---- as a component: follows scene loads for the JSON mode ----
  // Registers for the scene-loaded notification (unregistered on removal). With the JSON mode
  // off, as in this build, the component's steps do nothing.
  void awake() override;
  void onDestroy() override;

 private:
  void OnSceneLoaded(const std::string& scene);
  static inline bool encryptedStoreSetUp_ = false;
  int sceneLoadedSubscription_ = 0;
};
