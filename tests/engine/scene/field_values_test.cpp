// Field values read from scenes and templates: every value of the wrong kind or outside its
// field's range is reported with file, object, component, field and value; the field keeps its
// default and the rest of the object still loads. Values at the very edges of a range read.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"

using namespace eng;

namespace {

// A named enumeration with a gap, and one without names (any value of its underlying type).
enum class ProbeKind { Small = 0, Large = 5 };
// No names are registered for this one, so only the range of the underlying type limits it: 255
// reads although no member has that value, while 256 and -1 are reported, and so is the text "A".
enum class ProbeRaw : std::uint8_t { A, B };

// A nested record rather than a component. Its defaults, count 1 and at 0, are what a record shows
// wherever one of its own fields was refused.
struct ProbeStep {
  int count = 1;
  float at = 0;
  // Registers the keys under which JSON finds the members. A key outside this set, such as "extra"
  // in a test below, is reported as an unknown field.
  static void reflectStruct(StructBuilder<ProbeStep>& b) {
    b.field("count", &ProbeStep::count);
    b.field("at", &ProbeStep::at);
  }
};

}  // namespace

// Each pair makes two spellings readable, the name and the number: "Small" and 0 both give Small,
// and 5.0 gives Large. Names match by exact case, so "small" is refused, and 3 is refused because
// it lies between the two listed values.
ENG_ENUM_NAMES(ProbeKind, {"Small", 0}, {"Large", 5});

namespace {

// One field of every kind a component may declare, each with a default that no test writes.
class FieldProbe : public Component {
  ENG_COMPONENT(FieldProbe, Component)
 public:
  int count = 7;
  // A 16-bit field shows whether the range check follows the member's own width: 65536 cut to 16
  // bits would be 0 and -1 would be 65535, and both differ from the default 3 in the snapshot.
  std::uint16_t small = 3;
  unsigned flags = 9;
  std::int64_t big = 11;
  bool on = true;
  float speed = 2.5f;
  double exact = 0.25;
  ProbeKind kind = ProbeKind::Large;
  // The default B is 1, so a value of 256 cut down to 8 bits would turn it into 0 and show up in
  // the snapshot.
  ProbeRaw raw = ProbeRaw::B;
  std::string label = "probe";
  Vec3 offset{1, 2, 3};
  Quat turn = Quat::identity();
  Color tint{0.5f, 0.25f, 0.125f, 1};
  Curve curve;
  std::vector<int> list{1, 2};
  // The two references differ in what they point at: target names a scene object, peer names a
  // component on one. In the files built below both are aimed at object 2, which carries a
  // FieldProbe of its own for peer to find.
  Ref<SceneObject> target;
  Ref<FieldProbe> peer;
  // Starting with one record lets a test tell a list that was kept (size 1) from one that was
  // read.
  std::vector<ProbeStep> steps{ProbeStep{}};
  ProbeStep step;
};

// The keys equal the member names, and the tests pass these same strings to probeFile and expect
// them back in the problem text. A member added to the class needs a line here to be readable, and
// an entry in snapshot for a stray change to it to be noticed.
ENG_REFLECT(FieldProbe) {
  t.field("count", &FieldProbe::count);
  t.field("small", &FieldProbe::small);
  t.field("flags", &FieldProbe::flags);
  t.field("big", &FieldProbe::big);
  t.field("on", &FieldProbe::on);
  t.field("speed", &FieldProbe::speed);
  t.field("exact", &FieldProbe::exact);
  t.field("kind", &FieldProbe::kind);
  t.field("raw", &FieldProbe::raw);
  t.field("label", &FieldProbe::label);
  t.field("offset", &FieldProbe::offset);
  t.field("turn", &FieldProbe::turn);
  t.field("tint", &FieldProbe::tint);
  t.field("curve", &FieldProbe::curve);
  t.field("list", &FieldProbe::list);
  t.field("target", &FieldProbe::target);
  t.field("peer", &FieldProbe::peer);
  t.field("steps", &FieldProbe::steps);
  t.field("step", &FieldProbe::step);
}

// Every field's value as text, so one comparison shows whether anything but the expected
// fields changed.
std::string snapshot(const FieldProbe& p) {
  // Enumerations are cast to int so that they print as plain numbers, which also keeps a value
  // without a member, such as 255 in raw, visible.
  std::string s = fmt::format(
      "count={} small={} flags={} big={} on={} speed={} exact={} kind={} raw={} label={} offset=({},{},{}) "
      "turn=({},{},{},{}) tint=({},{},{},{}) curve=",
      p.count, p.small, p.flags, p.big, p.on, p.speed, p.exact, static_cast<int>(p.kind), static_cast<int>(p.raw),
      p.label, p.offset.x, p.offset.y, p.offset.z, p.turn.x, p.turn.y, p.turn.z, p.turn.w, p.tint.r, p.tint.g, p.tint.b,
      p.tint.a);
  for (const Keyframe& k : p.curve.keys) s += fmt::format("[{},{},{},{}]", k.time, k.value, k.inTangent, k.outTangent);
  s += " list=";
  for (int v : p.list) s += fmt::format("{},", v);
  // References are written as object names, not addresses, because the probes being compared
  // belong to different objects. An empty reference prints as "none", which is what a freshly
  // built FieldProbe gives.
  s += fmt::format(" target={} peer={} steps=", p.target ? p.target->name() : "none",
                   p.peer ? p.peer->object().name() : "none");
  for (const ProbeStep& st : p.steps) s += fmt::format("[{},{}]", st.count, st.at);
  s += fmt::format(" step=[{},{}]", p.step.count, p.step.at);
  return s;
}

// A template with the probe on its root ("Probe", id 1) beside a good field and a positioned
// transform, and a second object ("Other", id 2) to aim references at.
std::string probeFile(const std::string& field, const std::string& value) {
  // The good field has to be a different key from the one under test, otherwise the JSON object
  // would hold the same key twice. So "label" is paired with count 8, and every other field with
  // label "loaded".
  const std::string good = field == "label" ? R"("count": 8)" : R"("label": "loaded")";
  // The value is pasted in as raw JSON text without quoting or escaping. A caller therefore writes
  // its own quotes for text, and may continue the value with a comma and further fields, as the
  // record test does to set "step" as well.
  return R"({"objects": [
      {"id": 1, "name": "Probe", "position": [4, 5, 6],
       "components": [{"type": "FieldProbe", )" +
         good + ", \"" + field + "\": " + value + R"(}]},
      {"id": 2, "name": "Other", "parent": 1, "components": [{"type": "FieldProbe"}]}]})";
}

// Keeps the template together with its problems. The pointer from probe() refers to a component
// inside the template, so it may be used only while this object, or another owner of t, is alive.
struct Loaded {
  std::shared_ptr<Template> t;
  std::vector<std::string> problems;
  // Gives null both when the template failed to load and when its root has no FieldProbe, so tests
  // check the result before using it.
  [[nodiscard]] const FieldProbe* probe() const { return t ? t->getComponent<FieldProbe>() : nullptr; }
};

// Registers the file under the same path on each call, so one engine can serve a whole table of
// cases. The tests depend on the newly registered text being read, not on a template from an
// earlier call.
Loaded loadProbe(TestEngine& e, const std::string& file) {
  Loaded out;
  e.resources().registerMemory("Probes/Probe.tpl.json", file);
  // Set before load, since the problems are gathered while the file is being read.
  e.resources().setProblemSink(&out.problems);
  out.t = e.resources().load<Template>("Probes/Probe");
  // The sink points into a local that is about to be returned, so it must be cleared first; a
  // later load could otherwise write through a dangling pointer.
  e.resources().setProblemSink(nullptr);
  return out;
}

// The fixed start of a problem line for the probe. It repeats the file path from loadProbe and the
// object name and id from probeFile, so all three have to change together.
constexpr const char* kWhere = "Probes/Probe.tpl.json: object \"Probe\" (id 1): FieldProbe: ";

// One refused value. The field and value build the file and the expected problem line, while why
// appears only in the trace of a failing case.
struct BadCase {
  const char* field;
  const char* value;  // JSON text
  const char* why;
};

// Wrong kinds and out-of-range values, field by field.
const BadCase kBadCases[] = {
    {"count", "1e20", "far beyond int"},
    {"count", "-1e20", "far below int"},
    {"count", "2147483648", "one past INT_MAX"},
    {"count", "-2147483649", "one below INT_MIN"},
    {"count", "3.5", "not whole"},
    {"count", "1e-3", "a fraction written with an exponent"},
    {"count", "\"7\"", "text for a number"},
    {"count", "true", "a bool for a number"},
    {"count", "null", "nothing"},
    {"count", "[7]", "a list for a number"},
    {"small", "65536", "one past a 16-bit unsigned"},
    {"small", "-1", "negative for unsigned"},
    {"flags", "-1", "negative for unsigned"},
    {"flags", "4294967296", "one past UINT_MAX"},
    {"flags", "1e300", "huge for unsigned"},
    {"big", "9223372036854775808", "one past INT64_MAX"},
    {"big", "1e19", "beyond int64"},
    {"big", "-1e19", "below int64"},
    {"on", "2", "a number other than 0 and 1"},
    {"on", "-1", "a negative number"},
    {"on", "0.5", "a fraction"},
    {"on", "\"true\"", "text for a bool"},
    {"speed", "1e300", "would be infinite as a float"},
    {"speed", "-1e39", "would be minus infinity as a float"},
    {"speed", "\"fast\"", "text for a number"},
    {"speed", "[1]", "a list for a number"},
    {"exact", "\"0.5\"", "text for a number"},
    {"kind", "99", "not among the members"},
    {"kind", "3", "inside the gap between the members"},
    {"kind", "-1", "below every member"},
    {"kind", "1e20", "far beyond int"},
    {"kind", "0.5", "not whole"},
    {"kind", "\"Medium\"", "an unknown name"},
    {"kind", "\"small\"", "a name in the wrong case"},
    {"raw", "256", "beyond its underlying 8 bits"},
    {"raw", "-1", "negative for an unsigned underlying type"},
    {"raw", "\"A\"", "a name for an enumeration without names"},
    {"label", "5", "a number for text"},
    {"label", "null", "nothing for text"},
    {"label", "[\"a\"]", "a list for text"},
    {"offset", "[1, 2]", "too few components"},
    {"offset", "[1, 2, 3, 4]", "too many components"},
    {"offset", "[1, \"y\", 3]", "text inside"},
    {"offset", "[1, 2, 1e39]", "beyond float inside"},
    {"offset", "{\"x\": 1, \"y\": \"2\", \"z\": 3}", "text inside the named form"},
    {"offset", "\"1,2,3\"", "text for a vector"},
    {"turn", "[0, 0, 0, 0]", "a zero quaternion"},
    {"turn", "[0, 1e300, 0]", "beyond float"},
    {"turn", "\"up\"", "text for a rotation"},
    {"tint", "\"#GGHHII\"", "not hexadecimal"},
    {"tint", "[1, 1]", "too few channels"},
    {"tint", "[1, 1, 1, 1, 1]", "too many channels"},
    {"tint", "[1e39, 0, 0]", "beyond float"},
    {"curve", "[[0, 1], [1]]", "a key with one number"},
    {"curve", "[[0, \"a\"]]", "text in a key"},
    {"curve", "{\"keys\": 5}", "keys that are not a list"},
    {"curve", "7", "a number for a curve"},
    {"list", "[1, \"2\"]", "text in a list of numbers"},
    {"list", "[1, 2.5]", "a fraction in a list of whole numbers"},
    {"list", "[1e20]", "beyond int in a list"},
    {"list", "\"1,2\"", "text for a list"},
    {"target", "{\"ref\": 1.5}", "an id that is not whole"},
    {"target", "{\"ref\": \"2\"}", "an id as text"},
    {"target", "{\"ref\": 4294967298}", "an id beyond int (would wrap to 2)"},
    {"target", "{\"ref\": 2, \"component\": 5}", "a component name that is a number"},
    {"target", "\"Other\"", "a name for a reference"},
    {"peer", "2.5", "a bare id that is not whole"},
    {"steps", "[5]", "a number for a record"},
    {"steps", "[{\"count\": 2}, \"x\"]", "text for the second record"},
    {"steps", "{\"count\": 2}", "a record for a list"},
    {"step", "5", "a number for a record"},
    {"step", "[]", "a list for a record"},
};

// Runs each row of the table through one engine and checks three things: the exact problem line,
// the probe's fields, and that the rest of the template is present.
TEST(FieldValues, WrongKindsAndOutOfRangeValuesAreReportedAndKeepTheDefault) {
  TestEngine e;
  FieldProbe defaults;
  for (const BadCase& c : kBadCases) {
    // Names the row in a failure message, since all rows share the same assertions.
    SCOPED_TRACE(testing::Message() << c.field << " = " << c.value << " (" << c.why << ")");
    const Loaded l = loadProbe(e, probeFile(c.field, c.value));
    ASSERT_TRUE(l.t) << "the template loads what it can";
    ASSERT_NE(l.probe(), nullptr);
    // The value goes through the JSON parser and back because the report prints the parsed value,
    // not the text in the file: 1e20 becomes 1e+20, and [1, 2] becomes [1,2] without the space.
    const std::string expected =
        std::string(kWhere) + "bad value for \"" + c.field + "\": " + nlohmann::json::parse(c.value).dump();
    // Comparing the whole list also rules out a second report for the same value, or a complaint
    // about the good field beside it.
    EXPECT_EQ(l.problems, std::vector<std::string>{expected});

    // Only the good field changed; the bad one kept its default.
    FieldProbe want;
    // Mirrors the choice made in probeFile. If the good field there changes, this branch must
    // follow or every row fails.
    if (std::string(c.field) == "label")
      want.count = 8;
    else
      want.label = "loaded";
    // Compares all fields, so a list or vector that was partly filled before the bad element was
    // met would fail too: [1, "2"] has to leave list at 1,2.
    EXPECT_EQ(snapshot(*l.probe()), snapshot(want));
    // The rest of the object and file loaded.
    EXPECT_EQ(l.t->root().transform().localPosition(), (Vec3{4, 5, 6}));
    // The second object sits below the root, so finding it shows that loading went on past the bad
    // component.
    EXPECT_NE(l.t->root().transform().find("Other"), nullptr);
  }
  // This probe was built before any file was read, and is compared with one built afterwards.
  EXPECT_EQ(snapshot(defaults), snapshot(FieldProbe{})) << "nothing writes to a shared default";
}

// One accepted value. The check is a function rather than an expected text because some rows
// compare exactly and others only test a bound or follow a reference.
struct GoodCase {
  const char* field;
  const char* value;
  std::function<bool(const FieldProbe&)> check;
};

TEST(FieldValues, ValuesAtTheEdgesOfTheirRangesRead) {
  TestEngine e;
  // Many rows sit one step inside a refused value of the table above: 2147483647 reads where
  // 2147483648 does not. Whole numbers may be written as 3.0 or 1e3. A float too small to hold,
  // -1e-50, reads as zero, while one too large, 1e39, is refused.
  const std::vector<GoodCase> cases{
      {"count", "2147483647", [](const FieldProbe& p) { return p.count == std::numeric_limits<int>::max(); }},
      {"count", "-2147483648", [](const FieldProbe& p) { return p.count == std::numeric_limits<int>::min(); }},
      {"count", "3.0", [](const FieldProbe& p) { return p.count == 3; }},
      {"count", "1e3", [](const FieldProbe& p) { return p.count == 1000; }},
      {"count", "-0.0", [](const FieldProbe& p) { return p.count == 0; }},
      {"small", "65535", [](const FieldProbe& p) { return p.small == 65535; }},
      {"flags", "4294967295", [](const FieldProbe& p) { return p.flags == 4294967295u; }},
      {"big", "-9223372036854775808",
       [](const FieldProbe& p) { return p.big == std::numeric_limits<std::int64_t>::min(); }},
      {"big", "9223372036854775807",
       [](const FieldProbe& p) { return p.big == std::numeric_limits<std::int64_t>::max(); }},
      {"on", "0", [](const FieldProbe& p) { return !p.on; }},
      {"on", "false", [](const FieldProbe& p) { return !p.on; }},
      {"speed", "3.4e38", [](const FieldProbe& p) { return p.speed > 3.3e38f; }},
      {"speed", "-1e-50", [](const FieldProbe& p) { return p.speed == 0; }},
      {"exact", "1e300", [](const FieldProbe& p) { return p.exact == 1e300; }},
      {"kind", "0", [](const FieldProbe& p) { return p.kind == ProbeKind::Small; }},
      {"kind", "\"Small\"", [](const FieldProbe& p) { return p.kind == ProbeKind::Small; }},
      {"kind", "5.0", [](const FieldProbe& p) { return p.kind == ProbeKind::Large; }},
      {"raw", "255", [](const FieldProbe& p) { return static_cast<int>(p.raw) == 255; }},
      {"offset", "{\"x\": 7, \"y\": 8, \"z\": 9}",
       [](const FieldProbe& p) {
         // No component may be missing or swapped for this to hold, because the three numbers all
         // differ from each other and from the default 1, 2, 3.
         return p.offset == Vec3{7, 8, 9};
       }},
      {"tint", "[1, 0, 0]", [](const FieldProbe& p) { return p.tint.r == 1 && p.tint.g == 0 && p.tint.a == 1; }},
      {"curve", "{\"keys\": [[0, 1], [1, 2, 0.5, 0.5]]}",
       [](const FieldProbe& p) { return p.curve.keys.size() == 2 && p.curve.keys[1].inTangent == 0.5f; }},
      {"list", "[]", [](const FieldProbe& p) { return p.list.empty(); }},
      {"target", "2", [](const FieldProbe& p) { return p.target && p.target->name() == "Other"; }},
      {"peer", "{\"ref\": 2.0, \"component\": \"FieldProbe\"}",
       [](const FieldProbe& p) { return p.peer && p.peer->object().name() == "Other"; }},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " = " << c.value);
    const Loaded l = loadProbe(e, probeFile(c.field, c.value));
    ASSERT_NE(l.probe(), nullptr);
    // The message after << is evaluated only when the check fails, which means the list is not
    // empty and front() is valid.
    EXPECT_TRUE(l.problems.empty()) << l.problems.front();
    EXPECT_TRUE(c.check(*l.probe())) << snapshot(*l.probe());
    // No row here tests "label", so probeFile always adds the text "loaded", and it must arrive
    // beside the value at the edge.
    EXPECT_EQ(l.probe()->label, "loaded");
  }
}

// Separates two outcomes. A list element that is not a record, such as the 5 in [5], makes the
// whole list keep its default, whereas a bad field inside a record costs only that field.
TEST(FieldValues, ABadFieldInsideARecordIsNamedAndTheRecordStillLoads) {
  TestEngine e;
  const Loaded l =
      loadProbe(e, probeFile("steps", R"([{"count": 2, "at": 1}, {"count": 1.5, "at": 4}, {"at": 1e39, "count": 3}],
                     "step": {"count": "x", "at": 2, "extra": 1})"));
  ASSERT_NE(l.probe(), nullptr);
  // Record problems extend the usual prefix with a path: "step: " for the single record and
  // "steps[1]: " for a list element, counted from 0.
  const std::string where = kWhere;
  // Fields are read in the order of their names.
  EXPECT_EQ(l.problems,
            (std::vector<std::string>{
                where + "step: bad value for \"count\": \"x\"", where + "step: unknown field \"extra\"",
                where + "steps[1]: bad value for \"count\": 1.5", where + "steps[2]: bad value for \"at\": 1e+39"}));
  const FieldProbe& p = *l.probe();
  // The default list had one record, so three also shows that the loaded records replaced it and
  // were not added to it.
  ASSERT_EQ(p.steps.size(), 3u) << "every record stays in the list";
  EXPECT_EQ(p.steps[0].count, 2);
  // The value comes from ProbeStep's own default, not from the record before it, which read count
  // 2.
  EXPECT_EQ(p.steps[1].count, 1) << "the bad field keeps its default";
  EXPECT_EQ(p.steps[1].at, 4) << "the rest of the record loads";
  // Here the bad field stands first in the file, and the count after it is still read.
  EXPECT_EQ(p.steps[2].at, 0);
  EXPECT_EQ(p.steps[2].count, 3);
  EXPECT_EQ(p.step.count, 1);
  EXPECT_EQ(p.step.at, 2);
}

TEST(FieldValues, ObjectSettingsRejectTheSameValues) {
  // The object's own position, rotation and scale use the same readers as component fields.
  TestEngine e;
  // Filled by hand because loadProbe always registers the probe's path, and this file has no
  // component at all.
  Loaded l;
  e.resources().registerMemory("Probes/Object.tpl.json", R"({"objects": [{"id": 1, "name": "Thing",
      "position": [1, 2, 1e39], "rotation": [0, 0, 0, 0], "scale": [1, "2", 3]}]})");
  e.resources().setProblemSink(&l.problems);
  l.t = e.resources().load<Template>("Probes/Object");
  // Cleared as soon as the load is over, so that nothing later in the test adds to the list.
  e.resources().setProblemSink(nullptr);
  ASSERT_TRUE(l.t);
  // No component name follows the object, since these settings belong to the object itself.
  const std::string where = "Probes/Object.tpl.json: object \"Thing\" (id 1): ";
  EXPECT_EQ(l.problems, (std::vector<std::string>{where + "bad value for \"position\": [1,2,1e+39]",
                                                  where + "bad value for \"rotation\": [0,0,0,0]",
                                                  where + "bad value for \"scale\": [1,\"2\",3]"}));
  const Transform& tr = l.t->root().transform();
  // The first two numbers, 1 and 2, are valid, yet the position stays at zero: a vector is taken
  // whole or not at all.
  EXPECT_EQ(tr.localPosition(), Vec3::zero()) << "no half-read vector";
  EXPECT_EQ(tr.localScale(), Vec3::one());
  EXPECT_EQ(tr.localRotation(), Quat::identity());
}

// The content tool fails on a folder whose scene and template hold such values, and lists each
// one, records inside lists included.
TEST(ContentCheck, FailsOnBadFieldValuesAndNamesEachOne) {
  const std::filesystem::path tool = std::filesystem::path(AERODROME_BINARY_DIR) / "aerodrome-content";
  // Checked on its own so that an unbuilt tool is reported as such, and not as a shell error from
  // the command below.
  ASSERT_TRUE(std::filesystem::exists(tool)) << "build the aerodrome-content target first: " << tool;
  // The single quotes keep paths with spaces in one piece. Standard error is joined to standard
  // output because popen hands back only the latter.
  const std::string command =
      "'" + tool.string() + "' check --content '" + AERODROME_FIXTURES_DIR + "/scene_fields' 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // The output is read to its end before pclose, so the tool can't stall on a full pipe or lose
  // its reader halfway.
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // pclose returns a wait status, not the exit code. WIFEXITED has to hold before WEXITSTATUS
  // means anything; a tool ended by a signal fails there and prints its output.
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;

  const std::string scene = "Scenes/BadFields.scene.json: object ";
  const std::string plane = "Planes/BadBombs.tpl.json: object \"BadBombs\" (id 1): BombBay: ";
  // Nine problems come from the scene and five from the template, which gives the 14 of the last
  // line. That total also catches an extra problem that no line here names.
  const std::vector<std::string> expected{
      scene + "\"Camera\" (id 1): Camera: bad value for \"clearFlags\": 99",
      scene + "\"Camera\" (id 1): Camera: bad value for \"depth\": 1e+300",
      scene + "\"Camera\" (id 1): Camera: bad value for \"fieldOfView\": \"wide\"",
      scene + "\"Smoke\" (id 2): ParticleSystem: bad value for \"burstCount\": 3.5",
      scene + "\"Smoke\" (id 2): ParticleSystem: bad value for \"gravity\": [0,-9.8,1e+39]",
      scene + "\"Smoke\" (id 2): ParticleSystem: bad value for \"looping\": 2",
      scene + "\"Smoke\" (id 2): ParticleSystem: bad value for \"maxParticles\": 1e+20",
      scene + "\"Smoke\" (id 2): ParticleSystem: bad value for \"startColor\": [1,1]",
      scene + "\"Engine\" (id 3): AudioSource: bad value for \"volume\": \"loud\"",
      plane + "bad value for \"bombType\": 99",
      plane + "bad value for \"bombs\": 1e+20",
      plane + "loadout[0]: bad value for \"bombs\": 3.5",
      plane + "loadout[1]: bad value for \"bombType\": -1",
      plane + "loadout[1]: bad value for \"hookObject\": {\"ref\":1.5}",
      "content check: 1 scenes, 1 templates, 14 problems"};
  // Lines are searched for one by one, so their order is free. The added newline makes the match
  // end where the line ends, so a value with more text after it doesn't pass.
  for (const std::string& line : expected) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("Ground"), std::string::npos) << "the good object has nothing to report:\n" << out;
}

}  // namespace
