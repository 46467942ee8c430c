/*
 * Drives the scene: runFrame advances time and then runs starts, updates, tasks, rendering and
 * removals in a fixed order. Activation changes are gathered by recomputeActive before awake,
 * enable or disable callbacks run, so callbacks see the final active flags. A newly enabled
 * component waits in the start queue, and after start() it enters a pending list that is merged
 * into the sorted update lists before the next pass. destroy() only marks and queues;
 * flushDestroys runs the callbacks and frees memory, which keeps the raw pointers in the lists and
 * queues valid until then.
 */
#include "engine/scene/world.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
namespace {
// The first world constructed claims this pointer, and a later one takes it over only through
// makeCurrent() or runFrame().
World* gCurrent = nullptr;

// Creation order breaks ties: order 0, seq 9 runs before order 1, seq 2, while two entries of
// order 0 run by seq.
bool entryLess(const auto& a, const auto& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; }
}  // namespace

World::World() : scheduler_(*this) {
  if (!gCurrent) gCurrent = this;
}

World::~World() {
  // Clearing comes before the pointer is reset, so onDisable and onDestroy handlers that ask for
  // World::current() still reach this world if it was the current one.
  clear();
  if (gCurrent == this) gCurrent = nullptr;
}

World& World::current() {
  if (!gCurrent) {
    // Engine misuse: code touched the scene before an engine existed. Make one so release
    // builds keep going; tests and the game always create their engine first.
    static World fallback;
    // A world constructed after this point does not displace the fallback, because the constructor
    // claims the pointer only when it is null.
    gCurrent = &fallback;
  }
  return *gCurrent;
}
bool World::hasCurrent() { return gCurrent != nullptr; }
void World::makeCurrent() { gCurrent = this; }

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void World::runFrame(double realDeltaSeconds) {
  // Tasks and callbacks find their clock and scheduler through current(), so with several worlds
  // each must claim the pointer before its own frame.
  makeCurrent();
  for (auto& h : hooks_.inputPoll) h();

  // A positive fixedDelta replaces the measured time. A negative result becomes 0, so the unscaled
  // clock does not run backwards.
  double raw = time_.fixedDelta > 0 ? time_.fixedDelta : realDeltaSeconds;
  if (raw < 0) raw = 0;
  time_.unscaledDeltaTime = static_cast<float>(raw);
  time_.unscaledTime += raw;
  // The cap touches scaled time only. With a cap of 0.25 and timeScale 1, a 2 second hitch adds 2
  // to unscaledTime but 0.25 to time.
  const double clamped = std::min<double>(raw, time_.maximumDeltaTime);
  time_.deltaTime = static_cast<float>(clamped * time_.timeScale);
  time_.time += time_.deltaTime;
  // The count rises before starts, updates and tasks run, so all of them see the same frame
  // number, which task waits are compared with.
  ++time_.frameCount;

  flushStarts();
  runPass(updates_, updatesPending_, false);
  flushStarts();
  for (auto& h : hooks_.taskPhase) h();
  scheduler_.runTaskPhase();
  flushStarts();
  runPass(lates_, latesPending_, true);
  flushStarts();
  for (auto& h : hooks_.render) h();
  scheduler_.runEndOfFramePhase();
  // Removal follows the end-of-frame tasks, so those can still use objects destroyed earlier in
  // the frame. The scene switch comes after it and starts with empty removal queues.
  flushDestroys();
  if (!pendingScene_.empty()) processSceneLoad();
}

// Sorts only the newcomers and merges them into a list that is already in order, instead of
// sorting everything each frame.
void World::mergePending(std::vector<Entry>& list, std::vector<Entry>& pending) {
  // Emptied entries of both lists are erased here, before the pass takes its indices. Erasing them
  // while a pass runs would shift entries and skip components.
  if (listsNeedPrune_) {
    std::erase_if(updates_, [](const Entry& e) { return e.c == nullptr; });
    std::erase_if(lates_, [](const Entry& e) { return e.c == nullptr; });
    listsNeedPrune_ = false;
  }
  if (pending.empty()) return;
  std::erase_if(pending, [](const Entry& e) { return e.c == nullptr; });
  std::sort(pending.begin(), pending.end(), [](const Entry& a, const Entry& b) { return entryLess(a, b); });
  const auto mid = static_cast<std::ptrdiff_t>(list.size());
  list.insert(list.end(), pending.begin(), pending.end());
  pending.clear();
  if (mid > 0 && !entryLess(list[mid - 1], list[mid]))
    std::inplace_merge(list.begin(), list.begin() + mid, list.end(),
                       [](const Entry& a, const Entry& b) { return entryLess(a, b); });
}

void World::runPass(std::vector<Entry>& list, std::vector<Entry>& pending, bool late) {
  mergePending(list, pending);
  inPass_ = true;
  // Components that start during the pass go to the pending list, so this list keeps its size and
  // the index stays good.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i].c;
    // An entry is null when its component was removed or has left the list. Disabled components
    // keep their entry and are just passed over.
    if (!c || c->destroyPending_ || !c->isActiveAndEnabled()) continue;
    if (late) {
      c->lateUpdate();
      // The flag is read after the call, so it may be set during lateUpdate() itself. Reading the
      // component here is valid because destroy() only queues it, even when it destroys itself.
      if (c->noLateUpdate_) {
        c->inLateList_ = false;
        list[i].c = nullptr;
        listsNeedPrune_ = true;
      }
    } else {
      c->update();
      // As in the late branch, the entry is emptied rather than erased. joinLists is called only
      // right after start(), so a component that leaves here is not put back by being enabled
      // again.
      if (c->noUpdate_) {
        c->inUpdateList_ = false;
        list[i].c = nullptr;
        listsNeedPrune_ = true;
      }
    }
  }
  inPass_ = false;
}

void World::flushStarts() {
  // start() may enable further components, which land in the queue again, so this repeats until
  // nothing is left. Creation order therefore holds within a batch, not across batches.
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    // Swapping leaves startQueue_ empty for pushes made by start() while the batch is walked.
    batch.swap(startQueue_);
    std::sort(batch.begin(), batch.end(),
              [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; });
    for (Component* c : batch) {
      // Cleared before the checks below, so a component skipped as disabled can be queued again
      // later.
      c->inStartQueue_ = false;
      if (c->started_ || c->destroyPending_ || c->object_->destroyPending_) continue;
      if (!c->isActiveAndEnabled()) continue;  // queued again when next enabled
      // Set before the call, so a component that disables and enables itself inside start() is not
      // queued for a second start.
      c->started_ = true;
      c->start();
      joinLists(*c);
    }
  }
}

void World::joinLists(Component& c) {
  const TypeInfo& t = c.type();
  if (!c.noUpdate_ && !c.inUpdateList_) {
    // The flag is set while the entry is still pending, and it covers both lists, so a component
    // has at most one entry.
    c.inUpdateList_ = true;
    updatesPending_.push_back({&c, t.executionOrder, c.sequence_});
  }
  if (!c.noLateUpdate_ && !c.inLateList_) {
    c.inLateList_ = true;
    latesPending_.push_back({&c, t.lateExecutionOrder, c.sequence_});
  }
}

void World::queueStart(Component& c) {
  // Without the flag, switching a component off and on before the next flush would queue it twice.
  // Switching it off does not remove it; flushStarts skips it.
  if (c.inStartQueue_ || c.started_) return;
  c.inStartQueue_ = true;
  startQueue_.push_back(&c);
}

// ---------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------

void World::enableComponent(Component& c) {
  // Set before onEnable, so a handler that disables its own component at once still gets the
  // matching onDisable. The start queued afterwards is then skipped by flushStarts.
  c.enabledCalled_ = true;
  c.onEnable();
  if (!c.started_) queueStart(c);
}

void World::disableComponent(Component& c) {
  // Cleared first, so a nested disable from inside onDisable does not call the handler again.
  c.enabledCalled_ = false;
  c.onDisable();
}

void World::activateOne(SceneObject& o) {
  // Index loop: awake may add components to this object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    // An earlier awake() may have switched this object off. The remaining components then wait for
    // the next activation.
    if (!o.activeInHierarchy_) return;
    Component* c = o.components_[i].get();
    if (c->destroyPending_) continue;
    // awake() runs once, also for disabled components; a later activation only repeats onEnable.
    if (!c->awakened_) {
      c->awakened_ = true;
      c->awake();
    }
    // All conditions are tested again because awake() may have changed them. A component added by
    // awake() was already enabled in attachComponent, and enabledCalled_ stops a second onEnable.
    if (c->enabled_ && !c->enabledCalled_ && o.activeInHierarchy_ && !c->destroyPending_) enableComponent(*c);
  }
}

// Updates the flags and lists the objects whose state changed, parents before children, without
// calling a component. The callers run the callbacks once the whole subtree is consistent.
void World::recomputeActive(SceneObject& root, std::vector<SceneObject*>& on, std::vector<SceneObject*>& off) {
  const Transform* p = root.transform_.parent();
  // A root counts as having an active parent, so its own flag decides.
  const bool parentActive = p ? p->object().activeInHierarchy_ : true;
  const bool now = parentActive && root.ownActive_;
  if (now != root.activeInHierarchy_) {
    root.activeInHierarchy_ = now;
    (now ? on : off).push_back(&root);
  } else if (!now) {
    return;  // stayed inactive: the whole subtree stays inactive
  }
  for (Transform* c : root.transform_.children()) recomputeActive(c->object(), on, off);
}

void World::setActive(SceneObject& o, bool active) {
  if (o.ownActive_ == active) return;
  o.ownActive_ = active;
  // A template only stores the flag; its components get no lifecycle calls.
  if (o.isTemplate()) return;
  std::vector<SceneObject*> on, off;
  recomputeActive(o, on, off);
  for (SceneObject* x : off) {
    for (auto& c : x->components_) {
      // The two checks are separate because a disabled component may still host tasks.
      // Deactivating the object ends them, while setEnabled(false) leaves them running.
      if (c->enabledCalled_) disableComponent(*c);
      if (c->liveTasks_ > 0) scheduler_.cancelHostedBy(*c);
    }
  }
  for (SceneObject* x : on) activateOne(*x);
}

void World::setEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  // On an inactive object only the flag changes, and activateOne reads it when the object becomes
  // active.
  if (!c.object_ || c.object_->isTemplate() || !c.object_->activeInHierarchy_) return;
  if (enabled) {
    // Reached when an earlier component's awake() enables this one before activateOne has come to
    // it.
    if (!c.awakened_) {
      c.awakened_ = true;
      c.awake();
    }
    // awake() may have switched the component off again, so enabled_ is read once more.
    if (!c.enabledCalled_ && c.enabled_) enableComponent(c);
  } else if (c.enabledCalled_) {
    disableComponent(c);
  }
}

void World::attachComponent(SceneObject& o, std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = &o;
  raw->sequence_ = nextComponentSeq_++;
  // The object takes ownership before awake() runs, so awake() already finds the component in the
  // object's list.
  o.components_.push_back(std::move(c));
  if (!o.isTemplate() && o.activeInHierarchy_) {
    raw->awakened_ = true;
    raw->awake();
    if (raw->enabled_ && !raw->enabledCalled_ && o.activeInHierarchy_ && !raw->destroyPending_) enableComponent(*raw);
  }
}

// ---------------------------------------------------------------------------------------------
// Objects, hierarchy, copies
// ---------------------------------------------------------------------------------------------

void World::registerObject(SceneObject& o) {
  o.world_ = this;
  o.sequence_ = nextObjectSeq_++;
  ++objectCount_;
}

SceneObject* World::createObject(std::string name) {
  // roots_ and child links hold plain pointers. The object lives until destroyNow hands its tree
  // to deleteObjectTree.
  auto* o = new SceneObject(std::move(name));
  registerObject(*o);
  roots_.push_back(o);
  o->activeInHierarchy_ = o->ownActive_;
  return o;
}

void World::removeRoot(SceneObject& o) {
  auto it = std::find(roots_.begin(), roots_.end(), &o);
  if (it != roots_.end()) roots_.erase(it);
}

// Links a fresh copy that has no parent and is not yet in roots_. Unlike setParent it changes no
// active flags, so the caller must run recomputeActive afterwards.
void World::adopt(SceneObject& o, SceneObject* parent) {
  if (parent) {
    o.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o.transform_);
  } else {
    o.transform_.parent_ = nullptr;
    roots_.push_back(&o);
  }
  o.transform_.markDirty();
}

void World::setParent(SceneObject& child, SceneObject* parent, bool worldPositionStays) {
  Transform& t = child.transform_;
  // Such a link would form a loop cut off from the roots, and recursive walks like recomputeActive
  // would not end.
  if (parent && parent->transform_.isChildOf(t)) {
    log::error("Cannot make \"{}\" a child of its own descendant \"{}\"", child.name(), parent->name());
    return;
  }
  if (parent && parent->world_ != child.world_) {
    log::error("Cannot parent \"{}\" to an object of another world or template", child.name());
    return;
  }
  // The world pose depends on the old parent chain, so it must be read before the links change.
  const Vec3 wp = t.position();
  const Quat wr = t.rotation();
  const Vec3 ws = t.lossyScale();

  if (t.parent_) {
    auto& sib = t.parent_->children_;
    // Relies on the rule that an object with a parent is listed in that parent's children.
    sib.erase(std::find(sib.begin(), sib.end(), &t));
  } else if (child.world_) {
    removeRoot(child);
  }
  if (parent) {
    t.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&t);
  } else {
    t.parent_ = nullptr;
    if (child.world_) roots_.push_back(&child);
  }
  if (worldPositionStays) {
    if (parent) {
      const Transform& pt = parent->transform_;
      t.localPosition_ = pt.inverseTransformPoint(wp);
      t.localRotation_ = (pt.rotation().inverse() * wr).normalized();
      const Vec3 ps = pt.lossyScale();
      // Scale is divided per axis: world scale 6 under a parent scale of 2 gives local 3. A parent
      // axis of 0 gives 0 instead of infinity.
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
      t.localScale_ = Vec3{div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      t.localPosition_ = wp;
      t.localRotation_ = wr;
      t.localScale_ = ws;
    }
  }
  t.markDirty();
  if (child.isTemplate()) return;

  // Moving under an inactive parent switches the subtree off, and moving out can switch it on,
  // with the same callbacks and task cancelling as in setActive.
  std::vector<SceneObject*> on, off;
  recomputeActive(child, on, off);
  for (SceneObject* x : off)
    for (auto& c : x->components_) {
      if (c->enabledCalled_) disableComponent(*c);
      if (c->liveTasks_ > 0) scheduler_.cancelHostedBy(*c);
    }
  for (SceneObject* x : on) activateOne(*x);
}

SceneObject* World::cloneTree(const SceneObject& src, Transform* parent, bool keepNames,
                              std::vector<SceneObject*>& created, CopyContext& cc) {
  auto* o = new SceneObject(keepNames ? src.name_ : src.name_);
  registerObject(*o);
  o->tag_ = src.tag_;
  o->layer_ = src.layer_;
  o->ownActive_ = src.ownActive_;
  o->transform_.localPosition_ = src.transform_.localPosition_;
  o->transform_.localRotation_ = src.transform_.localRotation_;
  o->transform_.localScale_ = src.transform_.localScale_;
  if (parent) {
    o->transform_.parent_ = parent;
    parent->children_.push_back(&o->transform_);
  }
  // Objects and components are both recorded, original to copy, so that copyFields can pair them
  // once the whole tree exists.
  cc.map[&src] = o;
  created.push_back(o);
  for (auto& sc : src.components_) {
    const TypeInfo& type = sc->type();
    // A component type without a create function is left out of the copy.
    if (!type.create) continue;
    std::unique_ptr<Component> c = type.create();
    // Attached by hand instead of through attachComponent, which could call awake() before the
    // fields are copied.
    c->object_ = o;
    c->sequence_ = nextComponentSeq_++;
    c->enabled_ = sc->enabled_;
    cc.map[sc.get()] = c.get();
    o->components_.push_back(std::move(c));
  }
  for (Transform* ch : src.transform_.children_) cloneTree(ch->object(), &o->transform_, true, created, cc);
  return o;
}

namespace {
// Runs after the full tree is built, so the map passed to each field copy already holds objects
// cloned later than the one being filled.
void copyFields(const std::vector<SceneObject*>& created, const CopyContext& cc) {
  for (auto& [from, to] : cc.map) {
    // The map also holds scene objects, which this cast filters out. The static cast below is
    // valid because cloneTree pairs a component only with one created from the same type.
    auto* srcC = dynamic_cast<const Component*>(from);
    if (!srcC) continue;
    auto* dstC = static_cast<Component*>(to);
    srcC->type().forEachField([&](const FieldInfo& f) { f.copy(*dstC, *srcC, cc); });
  }
}
}  // namespace

SceneObject* World::instantiate(const Template& t, const Vec3* pos, const Quat* rot, Transform* parent,
                                bool keepNames) {
  if (t.roots().empty()) return nullptr;
  CopyContext cc;
  std::vector<SceneObject*> created;
  std::vector<SceneObject*> newRoots;
  for (SceneObject* r : t.roots()) {
    SceneObject* copy = cloneTree(*r, nullptr, true, created, cc);
    if (!keepNames) copy->name_ += "(Clone)";
    newRoots.push_back(copy);
  }
  copyFields(created, cc);
  for (SceneObject* r : newRoots) {
    // Linking comes first because a world pose can be turned into a local one only when the parent
    // is known. With several roots, each gets the same pos and rot.
    adopt(*r, parent ? &parent->object() : nullptr);
    if (pos) r->transform_.setPosition(*pos);
    if (rot) r->transform_.setRotation(*rot);
  }
  std::vector<SceneObject*> on, off;
  // Flags are set for all roots before the first awake(), so code in one root sees the others
  // filled in and active.
  for (SceneObject* r : newRoots) recomputeActive(*r, on, off);
  for (SceneObject* x : on)
    if (!x->destroyPending_) activateOne(*x);
  return newRoots.front();
}

SceneObject* World::instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  CopyContext cc;
  std::vector<SceneObject*> created;
  SceneObject* copy = cloneTree(original, nullptr, true, created, cc);
  copy->name_ += "(Clone)";
  copyFields(created, cc);
  adopt(*copy, parent ? &parent->object() : nullptr);
  // With a parent and worldPositionStays false, the copied local pose is kept. For an original at
  // local x 2 under an unrotated, unscaled parent at x 10, the copy goes to world x 12 when the
  // position stays, else to local x 2.
  if (!parent || worldPositionStays) {
    copy->transform_.setPosition(original.transform_.position());
    copy->transform_.setRotation(original.transform_.rotation());
  }
  std::vector<SceneObject*> on, off;
  recomputeActive(*copy, on, off);
  for (SceneObject* x : on)
    if (!x->destroyPending_) activateOne(*x);
  return copy;
}

void World::keepAcrossLoads(SceneObject& o) {
  if (o.isTemplate()) return;
  // processSceneLoad looks at keep_ on roots only, so a flagged child would still be removed along
  // with its root.
  if (o.transform_.parent()) {
    log::warn("Only root objects are kept across loads: \"{}\" is detached first", o.name());
    setParent(o, nullptr, true);
  }
  o.keep_ = true;
}

SceneObject* World::find(std::string_view nameOrPath) const {
  const auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    // "A/B/C" looks for a root "A" and then for "B/C" below it. Several roots may share a name, so
    // a failed path moves on to the next root.
    const std::string_view first = nameOrPath.substr(0, slash);
    for (SceneObject* r : roots_) {
      if (r->name() != first || !r->activeInHierarchy()) continue;
      if (Transform* t = r->transform().find(nameOrPath.substr(slash + 1)))
        if (t->object().activeInHierarchy()) return &t->object();
    }
    return nullptr;
  }
  SceneObject* found = nullptr;
  for (SceneObject* r : roots_) {
    r->visit(false, [&](const SceneObject& o) {
      if (o.name() == nameOrPath) found = const_cast<SceneObject*>(&o);
      return found == nullptr;
    });
    if (found) break;
  }
  return found;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn) const {
  // Objects are collected before the first call, so fn may create or move objects without
  // upsetting the walk. Objects it creates are not visited.
  std::vector<SceneObject*> all;
  for (SceneObject* r : roots_)
    r->visit(true, [&](const SceneObject& o) {
      all.push_back(const_cast<SceneObject*>(&o));
      return true;
    });
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->sequence_ < b->sequence_; });
  for (SceneObject* o : all) fn(*o);
}

// ---------------------------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------------------------

void World::destroy(SceneObject* o) {
  if (!o || o->isTemplate() || o->destroyPending_) return;
  // Marking the subtree keeps flushStarts from starting its components, and a later destroy() of a
  // descendant returns early instead of queueing it twice.
  o->visit(true, [](const SceneObject& x) {
    const_cast<SceneObject&>(x).destroyPending_ = true;
    return true;
  });
  destroyObjects_.push_back(o);
}

void World::destroy(Component* c) {
  if (!c || !c->object_ || c->object_->isTemplate() || c->destroyPending_) return;
  c->destroyPending_ = true;
  destroyComponents_.push_back(c);
}

void World::flushDestroys() {
  // onDisable and onDestroy may destroy more, so this runs until both queues are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // Moved out so that such calls fill a new queue and not the one being walked.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) destroyComponentNow(*c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    // A reference can be empty by now: if onDestroy destroys a component of its own dying object,
    // that component is queued but gone with the object before the next round.
    for (auto& r : objs)
      if (SceneObject* o = r.get()) destroyNow(*o);
  }
}

namespace {
template <class List>
void dropFrom(List& list, const std::unordered_set<const Component*>& gone) {
  for (auto& e : list)
    if (e.c && gone.count(e.c)) e.c = nullptr;
}
}  // namespace

void World::destroyNow(SceneObject& o) {
  std::vector<SceneObject*> tree;
  o.visit(true, [&](const SceneObject& x) {
    tree.push_back(const_cast<SceneObject*>(&x));
    return true;
  });
  for (SceneObject* x : tree) {
    x->destroyPending_ = true;
    if (x->activeInHierarchy_) {
      for (auto& c : x->components_)
        if (c->enabledCalled_) disableComponent(*c);
    }
  }
  // Cleared only after all onDisable calls, so those handlers still see the rest of the tree as
  // active.
  for (SceneObject* x : tree) x->activeInHierarchy_ = false;
  std::unordered_set<const Component*> gone;
  for (SceneObject* x : tree) {
    for (auto& c : x->components_) {
      if (c->liveTasks_ > 0) scheduler_.cancelHostedBy(*c);
      if (c->awakened_) c->onDestroy();
      // onDestroy may have started a new task. Without this second cancel the scheduler would keep
      // a pointer to a deleted host.
      if (c->liveTasks_ > 0) scheduler_.cancelHostedBy(*c);
      gone.insert(c.get());
    }
  }
  // These lists hold raw pointers, so they must forget the components before the tree is deleted.
  dropFrom(updates_, gone);
  dropFrom(updatesPending_, gone);
  dropFrom(lates_, gone);
  dropFrom(latesPending_, gone);
  listsNeedPrune_ = true;
  std::erase_if(startQueue_, [&](Component* c) { return gone.count(c) > 0; });

  // Only the top object is unlinked; its descendants stay attached and are deleted with it.
  Transform& t = o.transform_;
  if (t.parent_) {
    auto& sib = t.parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), &t));
    t.parent_ = nullptr;
  } else {
    removeRoot(o);
  }
  objectCount_ -= tree.size();
  deleteObjectTree(&o);
}

void World::destroyComponentNow(Component& c) {
  SceneObject& o = *c.object_;
  if (c.enabledCalled_) disableComponent(c);
  if (c.liveTasks_ > 0) scheduler_.cancelHostedBy(c);
  if (c.awakened_) c.onDestroy();
  if (c.liveTasks_ > 0) scheduler_.cancelHostedBy(c);
  std::unordered_set<const Component*> gone{&c};
  dropFrom(updates_, gone);
  dropFrom(updatesPending_, gone);
  dropFrom(lates_, gone);
  dropFrom(latesPending_, gone);
  listsNeedPrune_ = true;
  std::erase(startQueue_, &c);
  // Erasing the owning pointer deletes the component, so this has to be the last use of c.
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

void World::clear() {
  clearing_ = true;
  // keep_ is not consulted here, so objects kept across loads are removed as well.
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) destroy(r);
  flushDestroys();
  scheduler_.cancelAll();
  updates_.clear();
  updatesPending_.clear();
  lates_.clear();
  latesPending_.clear();
  startQueue_.clear();
  clearing_ = false;
}

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------

bool World::requestSceneLoad(std::string_view name) {
  if (!resources_ || !resources_->hasScene(name)) {
    log::error("Scene \"{}\" could not be loaded: no such scene", name);
    return false;
  }
  // The last valid request in a frame wins: asking for "A" and then "B" loads only "B". A failed
  // request leaves an earlier one in place.
  pendingScene_ = std::string(name);
  return true;
}

void World::processSceneLoad() {
  // Taken out first, so a request made by awake() or a subscriber during this load is stored for a
  // later call.
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  if (name.empty() || !resources_) return;
  // Loaded before anything is removed, so a failure leaves the running scene as it is.
  std::shared_ptr<Template> scene = resources_->loadScene(name);
  if (!scene) {
    log::error("Scene \"{}\" could not be loaded", name);
    return;
  }
  for (SceneObject* r : std::vector<SceneObject*>(roots_))
    if (!r->keep_) destroy(r);
  // Old objects finish their onDestroy calls before awake() runs in the new scene.
  flushDestroys();
  sceneName_ = resources_->sceneDisplayName(name);
  sceneSettings_ = scene->settings().is_object() ? scene->settings() : nlohmann::json::object();
  log::info("Loading scene \"{}\"", sceneName_);
  instantiate(*scene, nullptr, nullptr, nullptr, true);
  // A copy lets a callback subscribe or unsubscribe during the loop. One removed by an earlier
  // callback is still called this time.
  auto subscribers = sceneLoaded_;
  for (auto& [id, fn] : subscribers) fn(sceneName_);
}

int World::subscribeSceneLoaded(SceneLoadedFn fn) {
  const int id = nextSubscription_++;
  sceneLoaded_.emplace_back(id, std::move(fn));
  return id;
}

void World::unsubscribeSceneLoaded(int id) {
  std::erase_if(sceneLoaded_, [id](auto& p) { return p.first == id; });
}

void World::notifyFocus(bool focused) {
  forEachObject([&](SceneObject& o) {
    // Inactive objects and components not yet awakened hear nothing.
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components_)
      if (c->enabled_ && c->awakened_) c->onApplicationFocus(focused);
  });
}

void World::notifyPause(bool paused) {
  forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components_)
      if (c->enabled_ && c->awakened_) c->onApplicationPause(paused);
  });
}

}  // namespace eng
