// Named messages: delivery, required receivers, inactive targets, broadcast and arguments.
#include <gtest/gtest.h>

#include <optional>

#include "engine/app/test_engine.hpp"
#include "recorder.hpp"

using namespace eng;
using enginetest::Recorder;

namespace {

// The optional parameter lets a test tell a message sent with a value from one sent without, and
// calls shows that both ran.
class Heading : public Component {
  ENG_COMPONENT(Heading, Component)
  std::optional<float> last;
  int calls = 0;
  float speed = 0;
  void SetHeading(std::optional<float> h) {
    last = h;
    ++calls;
  }
  void SetSpeed(float v) { speed = v; }
};
// Messages are found by these strings, so they must match the names the tests send.
ENG_REFLECT(Heading) {
  t.message("SetHeading", &Heading::SetHeading);
  t.message("SetSpeed", &Heading::SetSpeed);
}

TEST(Messages, DeliveredToEveryComponentWithTheOperation) {
  TestEngine e;
  SceneObject* o = SceneObject::create("o");
  auto* a = o->addComponent<Recorder>();
  auto* b = o->addComponent<Recorder>();
  // Heading registers no Ping, so three components give a count of 2: the result counts receivers,
  // not components.
  o->addComponent<Heading>();
  b->setEnabled(false);
  EXPECT_EQ(sendMessage(*o, "Ping", 4), 2) << "disabled components still receive messages";
  EXPECT_EQ(a->lastPing, 4);
  EXPECT_EQ(b->lastPing, 4);
  EXPECT_EQ(sendMessage(*o, "Nobody"), 0);
  EXPECT_EQ(e.log().lines().size(), 0u) << "an optional message without receiver is silent";
  // Required changes only what is logged; the count stays 0.
  EXPECT_EQ(sendMessage(*o, "Nobody", {}, Receiver::Required), 0);
  EXPECT_EQ(e.log().count("Message \"Nobody\" has no receiver on \"o\""), 1u);
}

TEST(Messages, InactiveObjectsReceiveNothing) {
  TestEngine e;
  SceneObject* o = SceneObject::create("o");
  auto* r = o->addComponent<Recorder>();
  o->setActive(false);
  EXPECT_EQ(sendMessage(*o, "Ping", 1), 0);
  EXPECT_EQ(r->pings, 0);
  EXPECT_TRUE(e.log().lines().empty());
  // The same send shows up in the log once a receiver is required, with a different reason than
  // for a missing operation.
  sendMessage(*o, "Ping", 1, Receiver::Required);
  EXPECT_EQ(e.log().count("Message \"Ping\" not delivered: \"o\" is inactive"), 1u);
}

TEST(Messages, BroadcastReachesActiveDescendants) {
  TestEngine e;
  SceneObject* root = SceneObject::create("root");
  SceneObject* a = SceneObject::create("a");
  SceneObject* b = SceneObject::create("b");
  // The chain is root, a, b, and root has no Recorder, so the 2 below includes a grandchild.
  a->transform().setParent(&root->transform());
  b->transform().setParent(&a->transform());
  auto* ra = a->addComponent<Recorder>();
  auto* rb = b->addComponent<Recorder>();
  EXPECT_EQ(broadcastMessage(*root, "Ping", 2), 2);
  b->setActive(false);
  // The value changes from 2 to 3 so that the old 2 left in rb proves b was skipped.
  EXPECT_EQ(broadcastMessage(*root, "Ping", 3), 1);
  EXPECT_EQ(ra->lastPing, 3);
  EXPECT_EQ(rb->lastPing, 2);
}

TEST(Messages, ArgumentCoercion) {
  TestEngine e;
  SceneObject* o = SceneObject::create("o");
  auto* h = o->addComponent<Heading>();
  sendMessage(*o, "SetHeading", 90.0f);
  ASSERT_TRUE(h->last.has_value());
  EXPECT_FLOAT_EQ(*h->last, 90.0f);
  sendMessage(*o, "SetHeading");
  EXPECT_FALSE(h->last.has_value()) << "without a value";
  EXPECT_EQ(h->calls, 2);
  sendMessage(*o, "SetSpeed", 3);
  EXPECT_FLOAT_EQ(h->speed, 3.0f) << "whole numbers reach float operations";
  // Text is not turned into a number: the send counts no receiver, and the mismatch is logged even
  // though none was required.
  EXPECT_EQ(sendMessage(*o, "SetSpeed", std::string("fast")), 0);
  EXPECT_EQ(e.log().count("Message \"SetSpeed\" expects float but was sent text"), 1u);
}

TEST(Messages, TypedNames) {
  TestEngine e;
  constexpr MessageDef<int> kPing{"Ping"};
  SceneObject* o = SceneObject::create("o");
  auto* r = o->addComponent<Recorder>();
  EXPECT_EQ(sendMessage(*o, kPing, 11), 1);
  EXPECT_EQ(r->lastPing, 11);
}

}  // namespace
