// The modal message box of the home base: a text, the portrait of the nurse, the mechanic or
// the officer of the player's nation, and an OK button or Yes and No buttons.
//
// Callers show a box and then wait frame by frame while IsOpen() is true; the answer is the
// static flag `yes` (true only when Yes was pressed). The box component sits on the box's own
// object and hides it when created; its buttons close it by hiding that object (their own click
// actions, content), and the Yes button sends "Yes" to the box first in the same click. While
// the box is shown the screen uses the message-box colour style; hiding it, by whatever means,
// hands the screen back to the base's style and silences the radio.
//
// `ShowMessageBox` is the click action of a help button that opens the box with a fixed text.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class TextMesh;
}

enum class ePortrait : int { nurse = 0, mechanic = 5, officer = 10 };

class MessageBox : public eng::Component {
  ENG_COMPONENT(MessageBox, eng::Component)
 public:
  // The panel's offset below the text's height, in the box's own units; fits UI/MessageBox.
  static constexpr float kBkgOffsetY = 9.35f;

  eng::Ref<eng::TextMesh> tm;          // the message text
  eng::Ref<eng::SceneObject> bkg;      // the background panel, moved to fit the text's height
  eng::Ref<eng::SceneObject> anchorL;  // its x fixes the text's wrap width
  // Portraits by kind + nation number (15 entries); entries may be empty.
  std::vector<eng::Ref<eng::SceneObject>> portraits;
  // OK, Yes and No, in this order.
  std::vector<eng::Ref<eng::SceneObject>> buttons;
  // The text the box shows (the given text followed by two line breaks).
  std::string text;

  // The box of the current scene, or none.
  static inline eng::Ref<MessageBox> instance;
  // The answer of the last box; valid once IsOpen() is false again.
  static inline bool yes = false;

  // Each shows the (translated) text at once and returns; a box already shown is replaced.
  // The officer of the career's nation with OK.
  static void Show(const std::string& t);
  // The officer with Yes and No.
  static void ShowYesNo(const std::string& t);
  // The nurse with OK.
  static void ShowNurse(const std::string& t);
  // The mechanic with OK.
  static void ShowMechanic(const std::string& t);
  // The mechanic with Yes and No.
  static void ShowMechanicYesNo(const std::string& t);
  // The box shown when the player lacks gold: "tNoGoldWarning", or the given text.
  static void ShowGoldInApp();
  static void ShowGoldInApp(const std::string& t);
  // A box exists and is shown.
  [[nodiscard]] static bool IsOpen();
  // Bound to the Yes button.
  void Yes() { yes = true; }

  // The portrait index shown for a kind in the current career.
  [[nodiscard]] static int PortraitIndex(ePortrait kind);
  static void resetStatics();

  void awake() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  static void ShowP(const std::string& t, ePortrait kind, bool question);
  // Wraps the text to the anchor and moves the panel to the text's height.
  void layOut();
  void selectForGamepad(bool question);
  bool created_ = false;  // awake has run: a later hiding is a closing
  // The colour style of the view the box opened over, handed back when it closes.
  int styleUnderBox_ = 0;
};

// A help button's click action: opens the box with Trl::Get(text), with the mechanic's portrait
// when `mechanic`, else the officer's. A button that describes the plane standing in the hangar
// (`plane`) opens nothing while the game has no hangar.
class ShowMessageBox : public eng::Component {
  ENG_COMPONENT(ShowMessageBox, eng::Component)
 public:
  std::string text;       // a translation key
  bool mechanic = false;  // the mechanic's portrait instead of the officer's
  bool plane = false;     // describe the plane shown in the hangar

  void Click();
};
