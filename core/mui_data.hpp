// MUI_data: the player's interface settings, sixteen on/off flags (eCheck) and seven values
// from 0 to 1 (eSlider), kept in memory and written as one text record under the plain
// preference key "MUI_data8".
//
// The record is "<16 flag characters>|<7 values joined by x>", e.g. with the defaults
// "0100000111001101|0.8x1x0.3x0.5x0.5x0.9x0.3". Values are always written with "." as decimal
// point and read with "." or ",", so a record moves between locales unchanged. Every accessor
// loads the record first, so nothing reads a value before the player's settings are in.
// Changes stay in memory until Save().
//
// The class also holds three values that are never stored: the global interface scale, the
// Chinese and Korean line-break mode, and two in-memory flags (eCheckNotSaved).
//
// MUI_Init is the scene component that loads the record when its object is created and, on a
// first run (no record yet), tells a scene object so.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/scene/reflect.hpp"

// Stored flags, in record order.
enum class eCheck : int {
  switchInterfaceSides = 0,
  friendsOnRadar = 1,
  hardcoreMode = 2,
  fogOff = 3,  // also the low graphics quality switch
  useVirtualJoystick = 4,
  invertAxisY = 5,
  _useNationalVoices_old_ = 6,
  useJoystickVibration = 7,
  showControlsHelpers = 8,
  showSubtitles = 9,
  autoFire = 10,
  showCursor = 11,
  useNationalVoices = 12,
  showSelectMode = 13,
  _showSelectModeInfo_unused = 14,
  translateCommunityTexts = 15,
  num = 16,
};

// Stored values from 0 to 1, in record order.
enum class eSlider : int {
  volumeInterface = 0,
  volumeBattle = 1,
  volumeMusic = 2,
  virtualJoystickSize = 3,
  accelerometerSensitivity = 4,
  UItransparency = 5,
  volumeEditorMusic = 6,
  num = 7,
};

// In-memory flags, never stored.
enum class eCheckNotSaved : int { none = 0, freeCamera = 1, num = 2 };

class MUI_data {
 public:
  static constexpr int countB = 16;
  static constexpr int countF = 7;
  static constexpr int verNum = 8;  // the preference key is "MUI_data" followed by it
  static constexpr bool showSelectModeDefault = true;
  static constexpr int countNS = 2;
  // "MUI_data8".
  [[nodiscard]] static std::string PrefsKey() { return "MUI_data" + std::to_string(verNum); }

  // Default of useNationalVoices; the configuration key "DefUseNationalVoices" replaces it.
  static inline bool defUseNationalVoices = true;
  static inline std::array<bool, countB> statesB{};
  static inline std::array<float, countF> statesF{};
  static inline float scale = 1;           // global interface scale (screen scaling sets it)
  static inline bool lineBreakCH = false;  // Chinese and Korean line breaking
  static inline bool ready = false;        // the store has been initialised
  static inline std::array<bool, countNS> statesNS{};

  // ready = true, the defaults, then the stored record when there is one.
  static void Init();
  // Flags 1, 7, 8, 9, 13, 15 on, 12 = defUseNationalVoices, others off; values 0.8, 1, 0.3,
  // 0.5, 0.5, 0.9, 0.3.
  static void InitDefaults();
  // A record exists under "MUI_data8".
  [[nodiscard]] static bool CanLoad();
  // Reads the stored record over the defaults; nothing when there is none. Sets ready.
  static void Load();
  // Writes the record and flushes the plain store to disk.
  static void Save();
  // The record text of the current settings.
  [[nodiscard]] static std::string ToRecord();

  // Flag i (loads the record first). Indices outside 0..15 read false.
  [[nodiscard]] static bool Get(eCheck i);
  // Sets flag i for 0..15; other indices are ignored. In memory until Save().
  static void Set(eCheck i, bool v);
  // Inverts flag i.
  static void Switch(eCheck i);
  // Value i (loads the record first). Indices outside 0..6 read 0.
  [[nodiscard]] static float GetFloat(eSlider i);
  // Sets value i, clamped to 0..1 (loads the record first).
  static void SetFloat(eSlider i, float v);
  // The in-memory flags; indices outside 0..1 read false and are ignored when set.
  [[nodiscard]] static bool GetNS(eCheckNotSaved i);
  static void SetNS(eCheckNotSaved i, bool v);
  static void SwitchNS(eCheckNotSaved i);

  // Back to the program-start state (tests).
  static void resetStatics();

 private:
  static void EnsureReady();
};

class MUI_Init : public eng::Component {
  ENG_COMPONENT(MUI_Init, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;  // told about a first run (no record yet)
  std::string functionToCall;               // the message it is sent (a receiver is required)

  // Loads the record, or on a first run applies the defaults and sends the message.
  void awake() override;
};
