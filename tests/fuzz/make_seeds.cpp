// aerodrome-fuzz-seeds: writes the seed corpora of the fuzz targets, one folder per target, from
// what the game itself writes and ships.
//
//   build/fuzz/aerodrome-fuzz-seeds <corpus folder> <generated content folder>
//
// The save records come from a career played in code (the same one the save targets fuzz
// against) and saved the way the game saves; the content seeds are copies of built-in content
// and of the build's generated content (models, pictures, sounds). Two seeds are made here as
// the game has no such file: a JPEG written from a generated picture, and silent Ogg Vorbis
// streams (the game ships no Ogg file yet).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/daily_reward.hpp"
#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/engine/audio/sound_files.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fs = std::filesystem;

namespace {

fs::path corpus;
fs::path generated;
int written = 0;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = corpus / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
  ++written;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "aerodrome-fuzz-seeds: cannot read " << file << "\n";
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void copyFile(const std::string& target, const fs::path& file) {
  seed(target, file.filename().string(), readFile(file));
}

// The premium record of a nation save text: the third part from its end.
std::string premiumOf(const std::string& save) {
  const auto parts = fuzz::split(save, ';');
  return parts.size() >= 3 ? parts[parts.size() - 3] : std::string();
}

std::string dailyKeys() {
  auto& s = eng::prefs::encrypted();
  std::string out = s.getString("DailyRewardDate");
  if (s.has("DailyReward_CurrDate") || s.has("DailyReward_CurrSum")) out += "\n" + s.getString("DailyReward_CurrDate");
  if (s.has("DailyReward_CurrSum")) out += "\n" + std::to_string(s.getInt("DailyReward_CurrSum"));
  return out;
}

void careerSeeds() {
  fuzz::resetStatics();
  fuzz::playCareer();
  const std::string played = Player::GetSaveString();
  seed("nation_save", "played_us_advanced.txt", played);
  seed("premium_record", "played.txt", premiumOf(played));
  seed("common_save", "played.txt", SaveWrapper::GetString(Player::GetCommonSaveKey()));

  // A second career, new, in the other mode: a nation save with nothing played yet.
  Player::SetAdvancedMode(false);
  Player::SetNation(eNation::ger);
  Player::Save();
  const std::string fresh = Player::GetSaveString();
  seed("nation_save", "new_ger_basic.txt", fresh);
  seed("premium_record", "new.txt", premiumOf(fresh));

  const std::string cloud = Player::ExportGameplayCloudSave();
  seed("cloud_import", "two_careers.json", cloud);
  seed("cloud_preview", "two_careers.json", cloud);
  seed("common_save", "two_careers.txt", SaveWrapper::GetString(Player::GetCommonSaveKey()));

  // A store with nothing but the common record, as on a device that never began a career.
  fuzz::engine().encryptedPrefs().deleteAll();
  fuzz::resetStatics();
  Player::SaveCommon();
  const std::string empty = Player::ExportGameplayCloudSave();
  seed("cloud_import", "no_career.json", empty);
  seed("cloud_preview", "no_career.json", empty);
}

void dailyRewardSeeds() {
  fuzz::resetStatics();
  fuzz::engine().encryptedPrefs().deleteAll();
  fuzz::playCareer();
  auto& clock = fuzz::engine().clock();
  clock.set({2026, 6, 14, 9, 30, 0, 0});
  eng::SceneObject* root = eng::SceneObject::create("DailyReward");
  auto* reward = root->addComponent<DailyReward>();
  reward->buttonActive = eng::SceneObject::create("button");
  reward->buttonClaimReward = eng::SceneObject::create("claim");
  reward->UpdateReward();
  seed("daily_reward", "first_check.txt", dailyKeys());
  clock.set({2026, 6, 15, 12, 0, 0, 0});
  reward->UpdateReward();
  DailyReward::FinishedMission();
  DailyReward::FinishedMission();
  seed("daily_reward", "waiting_after_two_missions.txt", dailyKeys());
  reward->OnClaimDailyReward();
  seed("daily_reward", "claimed.txt", dailyKeys());
}

void settingsSeeds() {
  fuzz::resetStatics();
  GameConfig::Initialize();
  MUI_data::Init();
  seed("mui_data", "defaults.txt", MUI_data::ToRecord());
  MUI_data::Set(eCheck::invertAxisY, true);
  MUI_data::Set(eCheck::showSelectMode, false);
  MUI_data::SetFloat(eSlider::volumeMusic, 0.05f);
  MUI_data::SetFloat(eSlider::UItransparency, 0.55f);
  seed("mui_data", "changed.txt", MUI_data::ToRecord());
}

void contentSeeds() {
  const fs::path content = AERODROME_CONTENT_DIR;
  copyFile("game_config", content / "Localization/GameConfig.txt");
  for (const char* f : {"locEN.txt", "locEN2.txt", "locDE.txt"})
    copyFile("language_table", content / "Localization" / f);
  copyFile("names", content / "Localization/PilotNames.json");
  copyFile("names", content / "Localization/ShipNames.txt");
  for (const char* f : {"Startup.scene.json", "CloudSave.scene.json", "menu.scene.json"})
    copyFile("template", content / "Scenes" / f);
  copyFile("template", content / "Planes/Af__SE5.tpl.json");

  copyFile("gltf_model", generated / "Models/Planes/Af__Bristol_M1.glb");
  // The text form with its buffer inside: one triangle with an index list.
  seed("gltf_model", "triangle.gltf",
       R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Fuselage","mesh":0}],)"
       R"("meshes":[{"name":"Fuselage","primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
       R"("buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,)"
       R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}],)"
       R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
       R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
       R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})");

  copyFile("image", generated / "UI/Textures/MUI_White.png");
  copyFile("image", generated / "PILOTS/Generator/Beard_00.png");
  // A JPEG of a generated picture (the decoder reads both formats; the game ships PNGs only).
  eng::Texture2D picture(1, 1);
  const std::string png = readFile(generated / "TOKENS/Icons/Token_2.png");
  if (!picture.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()))) {
    std::cerr << "aerodrome-fuzz-seeds: the token picture does not decode\n";
    std::exit(1);
  }
  std::vector<std::uint8_t> rgb;
  for (const eng::Color32& c : picture.pixels32()) rgb.insert(rgb.end(), {c.r, c.g, c.b});
  std::string jpeg;
  const auto append = [](void* out, void* bytes, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
  };
  stbi_flip_vertically_on_write(1);  // our rows run from the bottom
  stbi_write_jpg_to_func(append, &jpeg, picture.width(), picture.height(), 3, rgb.data(), 80);
  seed("image", "token.jpg", jpeg);

  copyFile("wav", generated / "Sounds/UI/Click.wav");
  copyFile("wav", generated / "Sounds/UI/Back.wav");
  seed("ogg", "silent_mono.ogg", audiotest::makeSilentVorbis(1, 8000, 1000));
  seed("ogg", "silent_stereo.ogg", audiotest::makeSilentVorbis(2, 22050, 5000));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: aerodrome-fuzz-seeds <corpus folder> <generated content folder>\n";
    return 2;
  }
  corpus = argv[1];
  generated = argv[2];
  fuzz::engine();
  careerSeeds();
  dailyRewardSeeds();
  settingsSeeds();
  contentSeeds();
  std::cout << "aerodrome-fuzz-seeds: " << written << " seeds written to " << corpus << "\n";
  return 0;
}
