// The base's token and booster displays: a list window that lays out one tag per held token
// kind, the tag itself, and a tag that shows one booster's remaining time while it runs.
//
// The detail windows that use a token or show a booster work on the static selections
// `Tokens::token` and `Tokens::booster` that the tags set when they are clicked.
#pragma once

#include <vector>

#include "core/premium.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng

class Tokens : public eng::Component {
  ENG_COMPONENT(Tokens, eng::Component)
 public:
  float offsetY = 1;  // distance between two tags, in units of the interface scale
  // Requests set from the editor while the game runs; never set by the game.
  eToken addToken = eToken::none;
  eBooster addBooster = eBooster::none;
  eDailyChallenge dailyChallenge = eDailyChallenge::none;
  eng::Ref<eng::SceneObject> tokenGO;  // the tag template, an object with a TokenTag
  bool missionWindow = false;          // lists mission tokens instead of base tokens
  // Text objects of the window that the scene shows or hides; not driven here.
  eng::Ref<eng::SceneObject> textTokens;
  eng::Ref<eng::SceneObject> textNoTokens;
  // Tags of the last layout (48 slots; unused ones are none).
  std::vector<eng::Ref<eng::SceneObject>> tokens;

  // The kind chosen for the token window; none when no token is chosen.
  static inline eToken token = eToken::none;
  // The kind chosen for the booster window.
  static inline eBooster booster = eBooster::none;
  // The last layout was a mission list.
  static inline bool mission = false;

  // Number of tags the last layout made.
  [[nodiscard]] int GetTagsCount() const;
  // Back to the program-start values (tests).
  static void resetStatics();

  void onEnable() override;
  void update() override;

 private:
  eng::Task LayoutTask();
  void StartLayout();
};

class TokenTag : public eng::Component {
  ENG_COMPONENT(TokenTag, eng::Component)
 public:
  // The tag's token kind. Named tokenType: a component's type() is its class record.
  eToken tokenType = eToken::none;
  eng::Ref<eng::Renderer> icon;  // shows the token picture
  eng::Ref<eng::TextMesh> tm;    // count and name

  // Message "SetupToken" with the kind: fills the tag.
  void SetupToken(int t);
  // Bound to the tag's button: this kind becomes the token window's choice.
  void Click();
};

class BoosterTag : public eng::Component {
  ENG_COMPONENT(BoosterTag, eng::Component)
 public:
  eBooster booster = eBooster::none;  // set in the scene
  eng::Ref<eng::Renderer> icon;
  eng::Ref<eng::TextMesh> tm;
  bool visible = false;

  void Hide();
  void Show();
  // Shown while the booster runs, hidden otherwise.
  void Check();
  // Writes the short remaining time into the text.
  void UpdateTime();
  // Bound to the tag's button: this kind becomes the booster window's choice.
  void Click();

  void start() override;
  void update() override;
  void onEnable() override;
};
