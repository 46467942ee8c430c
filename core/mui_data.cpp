#include "core/mui_data.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/game_config.hpp"
#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"

ENG_REFLECT(MUI_Init) {
  t.field("objectToCall", &MUI_Init::objectToCall);
  t.field("functionToCall", &MUI_Init::functionToCall);
}

namespace {

eng::Prefs& store() { return eng::prefs::plain(); }

int indexOf(eCheck i) { return static_cast<int>(i); }
int indexOf(eSlider i) { return static_cast<int>(i); }
int indexOf(eCheckNotSaved i) { return static_cast<int>(i); }

}  // namespace

void MUI_data::EnsureReady() {
  if (!ready) Init();
}

void MUI_data::Init() {
  ready = true;
  InitDefaults();
  Load();
}

void MUI_data::InitDefaults() {
  // The national-voices default comes from the configuration; read it first so the default
  // does not depend on which was asked for first.
  if (!GameConfig::isInitialized) GameConfig::Initialize();
  statesB.fill(false);
  for (eCheck on : {eCheck::friendsOnRadar, eCheck::useJoystickVibration, eCheck::showControlsHelpers,
                    eCheck::showSubtitles, eCheck::showSelectMode, eCheck::translateCommunityTexts})
    statesB[indexOf(on)] = true;
  statesB[indexOf(eCheck::useNationalVoices)] = defUseNationalVoices;
  statesB[indexOf(eCheck::fogOff)] = false;
  statesF.fill(1.0f);
  statesF[indexOf(eSlider::volumeInterface)] = 0.8f;
  statesF[indexOf(eSlider::volumeMusic)] = 0.3f;
  statesF[indexOf(eSlider::virtualJoystickSize)] = 0.5f;
  statesF[indexOf(eSlider::accelerometerSensitivity)] = 0.5f;
  statesF[indexOf(eSlider::UItransparency)] = 0.9f;
  statesF[indexOf(eSlider::volumeEditorMusic)] = 0.3f;
}

bool MUI_data::CanLoad() { return store().has(PrefsKey()); }

void MUI_data::Load() {
  if (!CanLoad()) return;
  const std::string text = store().getString(PrefsKey());
  InitDefaults();
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) {
    // Without the separator there is no telling where the flags end; the whole record is
    // unreadable and the defaults stand.
    eng::log::warn("MUI_data: the stored record has no \"|\"; using the default settings");
    ready = true;
    return;
  }
  const std::string_view flags = std::string_view(text).substr(0, bar);
  for (std::size_t i = 0; i < std::min<std::size_t>(countB, flags.size()); ++i) statesB[i] = flags[i] == '1';
  // An empty values part holds no values at all (not one unreadable one): the defaults stand.
  const std::string_view values = std::string_view(text).substr(bar + 1);
  const auto pieces = values.empty() ? std::vector<std::string_view>{} : textrules::split(values, 'x');
  for (std::size_t i = 0; i < std::min<std::size_t>(countF, pieces.size()); ++i) {
    std::string piece(pieces[i]);
    std::replace(piece.begin(), piece.end(), ',', '.');
    const auto v = textrules::parseInvariantNumber(piece);
    // A number no float can hold reads as 0 like one that does not parse, but it is reported:
    // the game never writes such a value.
    if (v && std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) {
      eng::log::warn("MUI_data: value {} \"{}\" is beyond the float range; read as 0", i, pieces[i]);
      statesF[i] = 0.0f;
      continue;
    }
    statesF[i] = v ? static_cast<float>(*v) : 0.0f;
  }
  ready = true;
}

std::string MUI_data::ToRecord() {
  std::string out;
  out.reserve(countB + 1 + countF * 5);
  for (bool b : statesB) out += b ? '1' : '0';
  out += '|';
  for (int i = 0; i < countF; ++i) {
    if (i > 0) out += 'x';
    // fmt writes the shortest text that reads back as the same float, always with ".".
    out += fmt::format("{}", statesF[i]);
  }
  return out;
}

void MUI_data::Save() {
  EnsureReady();
  store().setString(PrefsKey(), ToRecord());
  if (!store().save()) eng::log::error("MUI_data: the settings could not be written; retrying on the next save");
}

bool MUI_data::Get(eCheck i) {
  EnsureReady();
  const int k = indexOf(i);
  return k >= 0 && k < countB && statesB[k];
}

void MUI_data::Set(eCheck i, bool v) {
  EnsureReady();
  const int k = indexOf(i);
  if (k >= 0 && k < countB) statesB[k] = v;
}

void MUI_data::Switch(eCheck i) {
  EnsureReady();
  const int k = indexOf(i);
  if (k >= 0 && k < countB) statesB[k] = !statesB[k];
}

float MUI_data::GetFloat(eSlider i) {
  EnsureReady();
  const int k = indexOf(i);
  return k >= 0 && k < countF ? statesF[k] : 0.0f;
}

void MUI_data::SetFloat(eSlider i, float v) {
  EnsureReady();
  const int k = indexOf(i);
  if (k >= 0 && k < countF) statesF[k] = std::clamp(v, 0.0f, 1.0f);
}

bool MUI_data::GetNS(eCheckNotSaved i) {
  const int k = indexOf(i);
  return k >= 0 && k < countNS && statesNS[k];
}

void MUI_data::SetNS(eCheckNotSaved i, bool v) {
  const int k = indexOf(i);
  if (k >= 0 && k < countNS) statesNS[k] = v;
}

void MUI_data::SwitchNS(eCheckNotSaved i) {
  const int k = indexOf(i);
  if (k >= 0 && k < countNS) statesNS[k] = !statesNS[k];
}

void MUI_data::resetStatics() {
  defUseNationalVoices = true;
  statesB.fill(false);
  statesF.fill(0.0f);
  scale = 1;
  lineBreakCH = false;
  ready = false;
  statesNS.fill(false);
}

void MUI_Init::awake() {
  if (MUI_data::CanLoad()) {
    MUI_data::Load();
    return;
  }
  MUI_data::Init();
  if (objectToCall && !functionToCall.empty())
    eng::sendMessage(*objectToCall, functionToCall, {}, eng::Receiver::Required);
}
