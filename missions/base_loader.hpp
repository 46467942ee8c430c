// The two small routers around a flight.
//
// BaseLoader sits in the scene "BaseLoader", which the mission's end windows load. One frame
// after it starts it sends the player on: back to the editor after the editor's test flight, to
// the community browser after any other user mission, to the home base once a mission of the
// career is finished, and otherwise (a first mission that failed, say) to the nation choice.
//
// BaseLoaderFromMenu sits in the introduction scene "Intro", which the nation choice loads while
// no mission is finished. It shows the nation's introduction text, lets the radio speak it when
// the voice folder has the clip, has the generator on its own object build the first tutorial
// mission (the message "InitFirstMission") and then shows the start button, which loads the
// mission. A career that has finished a mission already skips the introduction for the base.
// Nations without an introduction of their own (none chosen yet) read the English one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class TextMesh;
}
enum class eNation : int;

class BaseLoader : public eng::Component {
  ENG_COMPONENT(BaseLoader, eng::Component)
 public:
  // The scene the router picks for the current record and career.
  [[nodiscard]] static std::string_view NextScene();
  // Asks for `scene` and says so in the log; a scene the content lacks is reported by the engine
  // and the current scene stays.
  static void Load(std::string_view scene);

  void start() override;

 private:
  eng::Task route();
};

class BaseLoaderFromMenu : public eng::Component {
  ENG_COMPONENT(BaseLoaderFromMenu, eng::Component)
 public:
  // Seconds of game time the text stands before the voice starts, and again before the button.
  static constexpr double kTextDelay = 1.5;
  static constexpr double kVoiceDelay = 1.5;

  // ---- set in the scene ----
  // The introduction texts; text 0's object is the one shown and hidden, the others (a shadow)
  // follow its text.
  std::vector<eng::Ref<eng::TextMesh>> tm;
  eng::Ref<eng::SceneObject> startButton;  // starts the first mission (StartNow)

  // The introduction of a nation, by eNation: us, en, rus, ger, jap. The name is the clip's and,
  // after "t_", the text's translation key.
  static constexpr std::string_view intro[] = {"Intro_EN", "Intro_EN", "Intro_RUS", "Intro_GER", "Intro_GER"};
  // The entry of nation n; the English one for a nation outside the table.
  [[nodiscard]] static std::string_view IntroOf(eNation n);
  // Voice folders that speak the introductions.
  [[nodiscard]] static bool SpeaksIntro(std::string_view voiceFolder);

  // Shows the text, speaks it, builds the first mission and shows the start button.
  eng::Task StartFirstMission();
  // Loads the mission scene.
  void StartNow();

  void awake() override;
  void start() override;

 private:
  void setTexts(const std::string& s);
};
