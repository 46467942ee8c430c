// The base's detail windows of the economy extras: one token with its use button, one booster,
// the daily challenge with the claim of its gold, and the gold bank.
//
// Each redraws from the career when it is shown and nothing is cached between showings. The
// token and booster windows show the kind whose tag was clicked last (`Tokens::token`,
// `Tokens::booster`). A token use and a claim change the career and save it at once.
//
// The first showing draws again at start: a window's onEnable runs before its texts' own set-up,
// and a wrapped text would otherwise keep its first text hidden.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng

class TokenWindow : public eng::Component {
  ENG_COMPONENT(TokenWindow, eng::Component)
 public:
  static constexpr int kButtons = 4;

  // ---- set in the scene ----
  eng::Ref<eng::TextMesh> tm;   // name
  eng::Ref<eng::TextMesh> tmD;  // description
  eng::Ref<eng::Renderer> icon;
  // 0 the use button, 1 shown for the mission token list, 2 shown for the base token list,
  // 3 kept hidden. Entries may be missing or empty.
  std::vector<eng::Ref<eng::SceneObject>> buttons;
  // No rewarded video is offered for tokens: the flag stays false.
  bool videoRewardInfo = false;

  // Draws the chosen token and the buttons that fit the list it was chosen from.
  void Print();
  // Uses the chosen token; a mission token is armed or disarmed for the next mission instead.
  void Click();

  // An armed mission token is disarmed at once (its use button is pressed) without a redraw.
  void onEnable() override;
  // Draws the first showing again, unless it disarmed a token (the button pressed once is enough).
  void start() override;
};

class BoosterWindow : public eng::Component {
  ENG_COMPONENT(BoosterWindow, eng::Component)
 public:
  eng::Ref<eng::TextMesh> tm;   // name
  eng::Ref<eng::TextMesh> tmD;  // description with the remaining time
  eng::Ref<eng::Renderer> icon;

  void Print();
  void onEnable() override { Print(); }
  void start() override { Print(); }
};

class DailyChallengeWindow : public eng::Component {
  ENG_COMPONENT(DailyChallengeWindow, eng::Component)
 public:
  eng::Ref<eng::TextMesh> tm;       // the challenge, its progress and the time left
  eng::Ref<eng::TextMesh> tReward;  // the gold it pays
  eng::Ref<eng::SceneObject> claimRewardButton;

  void Print();
  // Pays the reward of a finished challenge and closes it until the next day.
  void ClaimReward();
  void onEnable() override { Print(); }
  void start() override { Print(); }
};

class BankWindow : public eng::Component {
  ENG_COMPONENT(BankWindow, eng::Component)
 public:
  eng::Ref<eng::TextMesh> premiumBankDescription;

  // The bank's description and, while it holds gold, the deposit. Nothing is paid out here.
  void UpdateItems();
  void onEnable() override { UpdateItems(); }
  void start() override { UpdateItems(); }
};
