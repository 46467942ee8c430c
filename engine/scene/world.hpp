// World: the live scene objects and the one driver of every lifecycle rule.
//
// The frame, in order (World::runFrame):
//   1 input poll          (engine services)
//   2 time                dt = min(real or fixed dt, 1/3 s) * timeScale; frameCount++
//   3 start flush         start() of everything enabled since the last flush, in creation order
//   4 update pass         update() by (executionOrder, creation order)
//   5 start flush
//   6 task phase          timed tasks whose wait is over, in start order
//   7 start flush         objects created by tasks start in this same frame
//   8 late pass           lateUpdate() by (lateExecutionOrder, creation order)
//   9 start flush
//  10 render              (engine services)
//  11 end of frame        tasks waiting for the end of the frame
//  12 destroy             deferred removals: onDisable, onDestroy, tasks ended, Refs cleared
//  13 scene switch        objects not kept are removed, the new scene is created and awakened,
//                         the loaded notification fires; its starts run next frame in step 3
// Passes walk the lists as they were when the pass began: what is created during a pass is
// first called in the next pass, after its start().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tasks/scheduler.hpp"

namespace eng {

class Template;
class Resources;
struct CopyContext;

// Hooks the engine's services into the frame (input before time, rendering after the late pass).
struct FrameHooks {
  std::vector<std::function<void()>> inputPoll;
  std::vector<std::function<void()>> taskPhase;  // before tasks resume (web polling, async loads)
  std::vector<std::function<void()>> render;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game runs in. There is exactly one current world at a time.
  static World& current();
  static bool hasCurrent();
  void makeCurrent();

  // Runs one frame with the given real frame time in seconds (ignored when a fixed step is set).
  void runFrame(double realDeltaSeconds);

  [[nodiscard]] TimeState& time() { return time_; }
  [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
  FrameHooks& hooks() { return hooks_; }
  void setResources(Resources* r) { resources_ = r; }
  [[nodiscard]] Resources* resources() const { return resources_; }

  // ---- objects ----
  SceneObject* createObject(std::string name);
  // A copy of `t` (all its roots); the first root is returned. Names get "(Clone)" unless
  // keepNames. The copy is placed at pos/rot (world) when given, else at the template's pose,
  // under `parent` when given.
  SceneObject* instantiate(const Template& t, const Vec3* pos = nullptr, const Quat* rot = nullptr,
                           Transform* parent = nullptr, bool keepNames = false);
  // A copy of a live object tree (serialised fields copied; run-time fields start at defaults).
  SceneObject* instantiate(const SceneObject& original, Transform* parent = nullptr, bool worldPositionStays = true);
  void destroy(SceneObject* o);
  void destroy(Component* c);
  // Keeps a root object (and its subtree) across scene loads.
  void keepAcrossLoads(SceneObject& o);

  [[nodiscard]] const std::vector<SceneObject*>& roots() const { return roots_; }
  [[nodiscard]] SceneObject* find(std::string_view nameOrPath) const;
  // Every live object (active or not), in creation order.
  void forEachObject(const std::function<void(SceneObject&)>& fn) const;
  template <class T>
  [[nodiscard]] std::vector<T*> findComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (SceneObject* r : roots_)
      for (T* c : r->getComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
  }
  template <class T>
  [[nodiscard]] T* findComponent(bool includeInactive = false) const {
    for (SceneObject* r : roots_)
      if (T* c = r->getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
  }
  [[nodiscard]] std::size_t objectCount() const { return objectCount_; }

  // ---- scenes ----
  // Requests a load by name (case-insensitive); it happens at the end of the frame.
  // Returns false (with an error) when no such scene exists.
  bool requestSceneLoad(std::string_view name);
  // Performs a pending load now (start-up and tests that begin outside a frame).
  void processSceneLoad();
  [[nodiscard]] const std::string& sceneName() const { return sceneName_; }
  // The "settings" object of the scene file loaded last (empty object before any load).
  [[nodiscard]] const nlohmann::json& sceneSettings() const { return sceneSettings_; }
  [[nodiscard]] bool sceneLoadPending() const { return !pendingScene_.empty(); }
  using SceneLoadedFn = std::function<void(const std::string&)>;
  int subscribeSceneLoaded(SceneLoadedFn fn);
  void unsubscribeSceneLoaded(int id);

  // ---- application notifications ----
  void notifyFocus(bool focused);
  void notifyPause(bool paused);

  // ---- lifecycle (used by SceneObject and Component) ----
  void setActive(SceneObject& o, bool active);
  void setEnabled(Component& c, bool enabled);
  void attachComponent(SceneObject& o, std::unique_ptr<Component> c);
  void setParent(SceneObject& child, SceneObject* parent, bool worldPositionStays);
  // Removes everything now (shutdown and test tear-down).
  void clear();

  void flushStarts();
  void flushDestroys();

 private:
  struct Entry {
    Component* c;
    int order;
    std::uint64_t seq;
  };
  void adopt(SceneObject& o, SceneObject* parent);
  void activate(SceneObject& root);
  void activateOne(SceneObject& o);
  void deactivateTree(SceneObject& root);
  void recomputeActive(SceneObject& root, std::vector<SceneObject*>& becameActive,
                       std::vector<SceneObject*>& becameInactive);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void queueStart(Component& c);
  void joinLists(Component& c);
  void mergePending(std::vector<Entry>& list, std::vector<Entry>& pending);
  void destroyNow(SceneObject& o);
  void destroyComponentNow(Component& c);
  void runPass(std::vector<Entry>& list, std::vector<Entry>& pending, bool late);
  SceneObject* cloneTree(const SceneObject& src, Transform* parent, bool keepNames, std::vector<SceneObject*>& created,
                         CopyContext& cc);
  void removeRoot(SceneObject& o);
  void registerObject(SceneObject& o);

  TimeState time_;
  Scheduler scheduler_;
  FrameHooks hooks_;
  Resources* resources_ = nullptr;

  std::vector<SceneObject*> roots_;
  std::size_t objectCount_ = 0;
  std::uint64_t nextObjectSeq_ = 1;
  std::uint64_t nextComponentSeq_ = 1;

  std::vector<Entry> updates_, updatesPending_;
  std::vector<Entry> lates_, latesPending_;
  bool listsNeedPrune_ = false;
  std::vector<Component*> startQueue_;

  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;

  std::string sceneName_;
  nlohmann::json sceneSettings_ = nlohmann::json::object();
  std::string pendingScene_;
  std::vector<std::pair<int, SceneLoadedFn>> sceneLoaded_;
  int nextSubscription_ = 1;
  bool inPass_ = false;
  bool clearing_ = false;
};

// The rule of a controller that exists once per process: the first copy becomes `instance` and
// stays across scene loads; a later copy (a scene that brings its own again) removes its object.
// True when `self` is the instance.
template <class T>
bool claimKeptInstance(Ref<T>& instance, T& self) {
  if (instance && instance.get() != &self) {
    destroy(&self.object());
    return false;
  }
  instance = &self;
  World::current().keepAcrossLoads(self.object());
  return true;
}

}  // namespace eng
