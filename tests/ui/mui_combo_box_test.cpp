// Combo box: the first selection and ClearItems, rows going down and up with the background
// growing away from the box, labels, one open list at a time, rows kept until the items change
// and a stale row's click, multiple selection, the misuse reports, the scroll panel and clipped
// area being told, and a box filled by its scene and used through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_combo_box.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_widgets.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec3;

namespace {

// Receives the chosen index and counts the background's rebuilds.
class ComboTestProbe : public eng::Component {
  // One class serves two roles: on the screen object it records what the box sends, and on a list
  // background it counts rebuilds. Each instance fills only its own member.
  ENG_COMPONENT(ComboTestProbe, eng::Component)
 public:
  std::vector<int> chosen;
  int calculated = 0;
  void Chosen(int idx) { chosen.push_back(idx); }
  void Calculate() { ++calculated; }
};

ENG_REFLECT(ComboTestProbe) {
  // The names registered here are what makes the methods reachable by string. "Chosen" must equal
  // the functionToCall that makeBox gives the box, or the choice never reaches the probe.
  t.message("Chosen", &ComboTestProbe::Chosen);
  t.message("Calculate", &ComboTestProbe::Calculate);
}

// Stand-ins for the parts the box reaches by type name only: a scroll panel and a clipped
// scroll area that count what they are told.
class ScrollPanelStandIn : public eng::Component {
  ENG_COMPONENT(ScrollPanelStandIn, eng::Component)
 public:
  int calls = 0;
  void AutoCalculateSize() { ++calls; }
};
const eng::TypeInfo& ScrollPanelStandIn::staticType() {
  static const eng::TypeInfo info = eng::buildType<ScrollPanelStandIn>("MUI_Scroll");
  return info;
}
void ScrollPanelStandIn::reflect(eng::TypeBuilder<ScrollPanelStandIn>& t) {
  t.message("AutoCalculateSize", &ScrollPanelStandIn::AutoCalculateSize);
}

class ClippedScrollStandIn : public eng::Component {
  ENG_COMPONENT(ClippedScrollStandIn, eng::Component)
 public:
  int calls = 0;
  void ContentsChanged() { ++calls; }
};
const eng::TypeInfo& ClippedScrollStandIn::staticType() {
  // The registered name is the whole link to the box here as well. If it differed, no component
  // would be found and the call count would stay at 0.
  static const eng::TypeInfo info = eng::buildType<ClippedScrollStandIn>("MUI_ClippedScroll");
  return info;
}
void ClippedScrollStandIn::reflect(eng::TypeBuilder<ClippedScrollStandIn>& t) {
  t.message("ContentsChanged", &ClippedScrollStandIn::ContentsChanged);
}

// The gamepad options of a control, reached by type name for their two flags.
class SelectableStandIn : public eng::Component {
  ENG_COMPONENT(SelectableStandIn, eng::Component)
 public:
  // Both flags start false, while the box should leave exactly one of them true on each row:
  // disableSelection on a label, enabledIfRendererDisabled on an item. A row the box never touched
  // therefore fails the label test.
  bool disableSelection = false;
  bool enabledIfRendererDisabled = false;
};
const eng::TypeInfo& SelectableStandIn::staticType() {
  static const eng::TypeInfo info = eng::buildType<SelectableStandIn>("ControllerSelectable");
  return info;
}
void SelectableStandIn::reflect(eng::TypeBuilder<SelectableStandIn>& t) {
  t.field("disableSelection", &SelectableStandIn::disableSelection);
  t.field("enabledIfRendererDisabled", &SelectableStandIn::enabledIfRendererDisabled);
}

// Builds boxes by hand in an empty world, so a test controls every part and its position. A choice
// travels from a check mark's Click message through MUI_click_CallFunction_Int to OnClickItem on
// the box's root, and from the box to Chosen on the screen's probe.
class ComboBox : public uitest::UiTest {
 protected:
  ComboBox() {
    MUI_data::Init();
    screen = eng::SceneObject::create("Screen");
    probe = screen->addComponent<ComboTestProbe>();
  }

  eng::SceneObject* child(eng::SceneObject* parent, const std::string& name, Vec3 local) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->setLayer(eng::kLayerMUI);
    // The parent is set without keeping the world position, and the local position is written
    // afterwards, so local is measured in the parent's scaled space. Under a box scaled 0.5 in y,
    // one local unit is half a world unit.
    o->transform().setParent(&parent->transform(), false);
    o->transform().setLocalPosition(local);
    return o;
  }
  eng::SceneObject* drawnChild(eng::SceneObject* parent, const std::string& name, Vec3 local,
                               const std::shared_ptr<eng::Material>& m) {
    eng::SceneObject* o = child(parent, name, local);
    o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    o->addComponent<eng::MeshRenderer>()->setSharedMaterial(m);
    return o;
  }

  // A box at (0, y, 5), 3 wide and half a unit high, whose list opens below it (or above it
  // when `upward`). Rows are one local unit apart under the box, half a world unit.
  MUI_ComboBox* makeBox(const std::string& name, float y, bool upward = false) {
    eng::SceneObject* root = eng::SceneObject::create(name);
    // The root stays inactive while its parts are added and wired, and is activated as the last
    // step. Activating it earlier would let the components wake before the box has its list,
    // template and target references.
    root->setActive(false);
    root->setLayer(eng::kLayerMUI);
    root->transform().setPosition({0, y, 5});
    root->transform().setLocalScale({3, 0.5f, 1});
    root->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    root->addComponent<eng::MeshRenderer>()->setSharedMaterial(closedLook);
    root->addComponent<eng::BoxCollider>();
    eng::SceneObject* label = child(root, "Selected", {0, 0, -0.01f});
    auto* selected = label->addComponent<eng::TextMesh>();
    // The list sits one local unit from the box, which is 0.5 in the world. For a box at y = 2 the
    // template row is at 1.5 when the list opens down and at 2.5 when it opens up.
    eng::SceneObject* list = child(root, "List", {0, upward ? 1.0f : -1.0f, 0});
    // Small z offsets keep the layers apart: background at 0.05, row at 0, texts at -0.01 and
    // check mark at -0.02. Its height of one local unit equals the row spacing, so its y scale can
    // be read as a number of rows.
    eng::SceneObject* bkg = drawnChild(list, "Bkg", {0, 0, 0.05f}, closedLook);
    // This second probe only counts Calculate messages, which shows how often the background was
    // laid out again.
    bkg->addComponent<ComboTestProbe>();
    eng::SceneObject* row = child(list, "Row", {0, 0, 0});
    eng::SceneObject* text = child(row, "Text", {0, 0, -0.01f});
    eng::SceneObject* labelText = child(row, "LabelText", {0, 0, -0.01f});
    // The check mark carries the collider and the click action, so it is both the sign of
    // selection and the part of the row that takes clicks.
    eng::SceneObject* check = drawnChild(row, "Check", {0.4f, 0, -0.02f}, closedLook);
    check->transform().setLocalScale({0.1f, 0.9f, 1});
    check->addComponent<eng::BoxCollider>();
    auto* action = check->addComponent<MUI_click_CallFunction_Int>();
    action->functionToCall = "OnClickItem";
    check->addComponent<SelectableStandIn>();
    auto* item = row->addComponent<MUI_ComboBoxItem>();
    item->text = text->addComponent<eng::TextMesh>();
    item->textLabel = labelText->addComponent<eng::TextMesh>();
    item->checkIcon = check;
    // An empty object whose position alone matters: its offset from the template row gives the
    // step between rows. It lies below the template for upward lists too, so the step is -0.5 in
    // the world in both cases.
    eng::SceneObject* next = child(list, "RowNext", {0, -1, 0});

    auto* box = root->addComponent<MUI_ComboBox>();
    // The click action calls the box's root, while the box itself calls the screen. The action's
    // param is not set here because the box writes each row's index into it.
    action->objectToCall = root;
    box->objectToCall = screen;
    box->functionToCall = "Chosen";
    box->materialOff = openLook;
    box->selectedText = selected;
    box->itemsList = list;
    box->listBkg = bkg;
    box->listItemTemplate = row;
    box->listItemTemplateNext = next;
    root->setActive(true);
    return box;
  }
  // Returns bare pointers, which do not notice when a row is destroyed. They serve to compare row
  // identity; a test that outlives the rows must hold the Ref values instead.
  static std::vector<eng::SceneObject*> rows(const MUI_ComboBox* box) {
    std::vector<eng::SceneObject*> out;
    for (const auto& r : box->itemsObjects) out.push_back(r.get());
    return out;
  }
  static MUI_ComboBoxItem* itemOf(eng::SceneObject* row) { return row->getComponent<MUI_ComboBoxItem>(); }
  static bool checkShown(eng::SceneObject* row) {
    // Visibility is read from the renderer and not from the object's active state, because an
    // unchecked item keeps its check object in use to receive clicks.
    return itemOf(row)->checkIcon->getComponent<eng::Renderer>()->enabled();
  }
  // A click on a row's check mark, as the pointer dispatch delivers it.
  static void clickRow(const MUI_ComboBox* box, int i) {
    // The message goes straight to the check object without a pointer or collider test. The rows
    // must already exist, so the box has to have been opened once, and i must be within
    // itemsObjects.
    eng::sendMessage(*itemOf(box->itemsObjects[static_cast<std::size_t>(i)].get())->checkIcon, mui_msg::Click);
  }
  static void click(MUI_ComboBox* box) { eng::sendMessage(box->object(), mui_msg::Click); }
  static const std::string& shownText(const MUI_ComboBox* box) { return box->selectedText->text(); }

  // Both materials use the same shader name but are separate objects, and the tests compare
  // pointers. That is enough to tell the closed look from the open one.
  std::shared_ptr<eng::Material> closedLook = std::make_shared<eng::Material>("UI/Unlit");
  std::shared_ptr<eng::Material> openLook = std::make_shared<eng::Material>("UI/Unlit");
  eng::SceneObject* screen = nullptr;
  ComboTestProbe* probe = nullptr;
};

TEST_F(ComboBox, TheFirstItemIsSelectedAndClearingKeepsTheText) {
  MUI_ComboBox* box = makeBox("Choice", 2);
  EXPECT_EQ(box->AddItem("First"), 0);
  EXPECT_EQ(box->AddItem("Second"), 1);
  EXPECT_EQ(box->AddItem("Third"), 2);
  EXPECT_EQ(box->GetSelectedIndex(), 0);
  EXPECT_EQ(shownText(box), "First");
  EXPECT_TRUE(box->IsSelectedItem(0));
  EXPECT_FALSE(box->IsSelectedItem(1));

  box->ClearItems();
  EXPECT_EQ(box->GetItemsCount(), 0);
  EXPECT_EQ(box->GetSelectedIndex(), -1);
  EXPECT_EQ(shownText(box), "First") << "the shown text stays";
  EXPECT_EQ(box->AddNotSelectableLabel("Fighters"), 0);
  EXPECT_EQ(box->GetSelectedIndex(), 0) << "a label added to an empty box is selected like any first item";
  EXPECT_EQ(shownText(box), "Fighters");
  // The label already holds index 0, so this item becomes index 1 and must not take over the
  // selection.
  box->AddItem("Camel");
  EXPECT_EQ(box->GetSelectedIndex(), 0);

  box->SetSelected(1);
  box->SetSelectedTextFormat("Plane: {0}");
  EXPECT_EQ(shownText(box), "Plane: Camel") << "the selection is shown again through the format";
  // With two items the valid indices are 0 and 1, so -1 and 2 are the nearest values outside each
  // end. Both must be reported once and leave selection and text as they were.
  for (int bad : {-1, 2}) box->SetSelected(bad);
  EXPECT_EQ(e.log().count("Invalid index -1"), 1u);
  EXPECT_EQ(e.log().count("Invalid index 2"), 1u);
  EXPECT_EQ(box->GetSelectedIndex(), 1);
  EXPECT_EQ(shownText(box), "Plane: Camel");

  // Setting the text directly leaves the index alone, whereas SetNotSelectedText below also drops
  // the selection to -1.
  box->SetSelectedText("Anything");
  EXPECT_EQ(box->GetSelectedIndex(), 1);
  box->SetNotSelectedText("Choose a plane");
  EXPECT_EQ(box->GetSelectedIndex(), -1);
  EXPECT_EQ(shownText(box), "Choose a plane");
}

TEST_F(ComboBox, RowsGoDownFromTheTemplateAndTheBackgroundGrowsDown) {
  MUI_ComboBox* box = makeBox("Choice", 2);
  for (const char* s : {"First", "Second", "Third"}) box->AddItem(s);
  // One frame passes before the checks so the box can start, which is when the list, the template
  // and the next-row marker are expected to be hidden.
  e.step();
  EXPECT_EQ(box->object().getComponent<eng::Renderer>()->sharedMaterial(), closedLook);
  EXPECT_FALSE(box->itemsList->ownActive());
  EXPECT_FALSE(box->listItemTemplate->ownActive());
  EXPECT_FALSE(box->listItemTemplateNext->ownActive());

  click(box);
  ASSERT_TRUE(box->IsOpen());
  EXPECT_EQ(box->object().getComponent<eng::Renderer>()->sharedMaterial(), openLook);
  EXPECT_TRUE(box->itemsList->activeInHierarchy());
  EXPECT_FALSE(box->listItemTemplate->ownActive()) << "the template is hidden again";
  const std::vector<eng::SceneObject*> r = rows(box);
  ASSERT_EQ(r.size(), 3u);
  // World heights: the box is at 2, the template 0.5 below it at 1.5, and each further row adds
  // the step of -0.5, giving 1.5, 1.0 and 0.5.
  const float ys[] = {1.5f, 1.0f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(r[static_cast<std::size_t>(i)]->transform().position().y, ys[i], 1e-5f);
    EXPECT_NEAR(r[static_cast<std::size_t>(i)]->transform().position().x, 0, 1e-5f);
    EXPECT_EQ(itemOf(r[static_cast<std::size_t>(i)])->text->text(), box->items[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(itemOf(r[static_cast<std::size_t>(i)])->textLabel->object().ownActive());
    // The param ties a row to its item: it is the index that a click on this row will report.
    EXPECT_EQ(itemOf(r[static_cast<std::size_t>(i)])->checkIcon->getComponent<MUI_click_CallFunction_Int>()->param, i);
    EXPECT_EQ(checkShown(r[static_cast<std::size_t>(i)]), i == 0) << "only the selection is checked";
  }

  // One row a local unit under the half-high box: the background grows from 1 to 3 and moves
  // down by half the growth, so its top edge stays under the box.
  const eng::Transform& bkg = box->listBkg->transform();
  EXPECT_NEAR(bkg.localScale().y, 3, 1e-5f);
  // The background's centre plus half its height is its top edge. It starts at 0 + 0.5; with three
  // rows the centre moves to -1 and the edge is -1 + 1.5, again 0.5.
  EXPECT_NEAR(bkg.localPosition().y + bkg.localScale().y / 2, 0.5f, 1e-5f);
  EXPECT_EQ(box->listBkg->getComponent<ComboTestProbe>()->calculated, 1);

  click(box);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_FALSE(box->itemsList->ownActive());
  EXPECT_EQ(box->object().getComponent<eng::Renderer>()->sharedMaterial(), closedLook);
}

TEST_F(ComboBox, AnUpwardListPutsItsLastRowOnTheTemplateAndGrowsUpOnly) {
  MUI_ComboBox* box = makeBox("Choice", 2, true);
  for (const char* s : {"A", "B", "C", "D"}) box->AddItem(s);
  const float templateY = box->listItemTemplate->transform().position().y;
  const eng::Transform& bkg = box->listBkg->transform();
  // The bottom edge is taken before the list opens, since opening changes both position and scale.
  // Here it is 0 - 0.5 = -0.5.
  const float bottomBefore = bkg.localPosition().y - bkg.localScale().y / 2;
  e.step();
  click(box);
  const std::vector<eng::SceneObject*> r = rows(box);
  ASSERT_EQ(r.size(), 4u);
  // The step is negative, so subtracting three of them moves up: the template is at 2.5 and the
  // first row at 2.5 + 1.5 = 4.0. The last row stays on the template at 2.5.
  const float step = -0.5f;
  EXPECT_NEAR(r[0]->transform().position().y, templateY - 3 * step, 1e-5f) << "three steps above the template";
  EXPECT_NEAR(r[3]->transform().position().y, templateY, 1e-5f);
  EXPECT_GT(r[0]->transform().position().y, r[1]->transform().position().y) << "the first item stays on top";
  EXPECT_NEAR(bkg.localScale().y, 4, 1e-5f);
  // Four rows give a height of 4 and a centre of 1.5, so the bottom edge is 1.5 - 2 = -0.5, as
  // before.
  EXPECT_NEAR(bkg.localPosition().y - bkg.localScale().y / 2, bottomBefore, 1e-5f) << "the edge next to the box stays";
}

TEST_F(ComboBox, LabelRowsShowTheirLabelTextAndIgnoreClicks) {
  MUI_ComboBox* box = makeBox("Choice", 2);
  box->AddItem("Camel");
  box->AddNotSelectableLabel("Bombers");
  box->AddItem("Gotha");
  e.step();
  click(box);
  const std::vector<eng::SceneObject*> r = rows(box);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FALSE(itemOf(r[1])->text->object().ownActive());
  EXPECT_TRUE(itemOf(r[1])->textLabel->object().ownActive());
  EXPECT_EQ(itemOf(r[1])->textLabel->text(), "Bombers");
  auto selectable = [&](int i) {
    return itemOf(r[static_cast<std::size_t>(i)])->checkIcon->getComponent<SelectableStandIn>();
  };
  EXPECT_TRUE(selectable(1)->disableSelection);
  EXPECT_FALSE(selectable(1)->enabledIfRendererDisabled);
  EXPECT_FALSE(selectable(0)->disableSelection);
  EXPECT_TRUE(selectable(0)->enabledIfRendererDisabled) << "an item stays selectable with its check mark hidden";

  // Index 1 is the label. The click must leave the list open and the selection on 0, and the error
  // count at the end shows that ignoring it is not logged as a mistake.
  clickRow(box, 1);
  EXPECT_TRUE(box->IsOpen());
  EXPECT_EQ(box->GetSelectedIndex(), 0);
  EXPECT_TRUE(probe->chosen.empty()) << "a label row sends nothing";

  clickRow(box, 2);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(box->GetSelectedIndex(), 2);
  EXPECT_EQ(shownText(box), "Gotha");
  EXPECT_EQ(probe->chosen, (std::vector<int>{2}));
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(ComboBox, RowsAreKeptUntilAnOpeningAfterAChangeAndAStaleRowIsRefused) {
  MUI_ComboBox* box = makeBox("Choice", 2);
  for (const char* s : {"First", "Second", "Third"}) box->AddItem(s);
  e.step();
  click(box);
  const std::vector<eng::SceneObject*> first = rows(box);
  // The Ref copies become false once their objects are destroyed, which the bare pointers in first
  // cannot show. They are taken now because itemsObjects is replaced when the rows are rebuilt.
  const std::vector<eng::Ref<eng::SceneObject>> firstRefs = box->itemsObjects;
  click(box);
  click(box);
  EXPECT_EQ(rows(box), first) << "no change: the same rows";
  EXPECT_EQ(box->listBkg->getComponent<ComboTestProbe>()->calculated, 1);

  // The screen refills the open list: the old rows stay until the next opening.
  box->ClearItems();
  box->AddItem("Only");
  EXPECT_EQ(rows(box), first);
  // The old third row still carries param 2 while only one item exists, so the index has to be
  // checked against the current items. Nothing is sent and the list stays open.
  clickRow(box, 2);
  EXPECT_EQ(e.log().count("Invalid index 2"), 1u);
  EXPECT_TRUE(probe->chosen.empty());
  EXPECT_TRUE(box->IsOpen());
  EXPECT_EQ(box->GetSelectedIndex(), 0);
  // The old first row carries index 0, which is valid again, so its click chooses the new item
  // "Only" although the row was built for "First".
  clickRow(box, 0);
  EXPECT_EQ(probe->chosen, (std::vector<int>{0}));
  EXPECT_EQ(shownText(box), "Only");

  click(box);
  ASSERT_EQ(box->itemsObjects.size(), 1u);
  EXPECT_NE(box->itemsObjects[0].get(), first[0]);
  // The old rows are checked only after a frame, because destroyed objects may last until the
  // frame ends.
  e.step();
  for (const auto& old : firstRefs) EXPECT_FALSE(old) << "the old rows are gone";
  EXPECT_NEAR(box->listBkg->transform().localScale().y, 1, 1e-5f) << "one row: the background's own size";
}

TEST_F(ComboBox, OpeningOneListClosesTheOtherAndHidingClosesIt) {
  MUI_ComboBox* a = makeBox("Nation", 2);
  MUI_ComboBox* b = makeBox("Plane", -2);
  a->AddItem("x");
  b->AddItem("y");
  e.step();
  click(a);
  // The second click is sent to b alone, so a can only have closed because b opened.
  click(b);
  EXPECT_FALSE(a->IsOpen());
  EXPECT_FALSE(a->itemsList->ownActive());
  EXPECT_EQ(a->object().getComponent<eng::Renderer>()->sharedMaterial(), closedLook);
  EXPECT_TRUE(b->IsOpen());

  // Deactivating an open box must close its list as well, so that reactivating it shows the closed
  // look with no list.
  b->object().setActive(false);
  EXPECT_FALSE(b->IsOpen());
  EXPECT_FALSE(b->itemsList->ownActive());
  b->object().setActive(true);
  EXPECT_EQ(b->object().getComponent<eng::Renderer>()->sharedMaterial(), closedLook);
  b->Close();
  EXPECT_FALSE(b->IsOpen()) << "Close on a closed list changes nothing";
}

TEST_F(ComboBox, MultipleSelectionTogglesRowsAndReportsSingleSelectionCalls) {
  MUI_ComboBox* box = makeBox("Crew", 2);
  for (const char* s : {"Pilot", "Gunner", "Bombardier"}) box->AddItem(s);
  box->SetMultiSelection(true, false, "Crew members");
  EXPECT_EQ(shownText(box), "Crew members");
  // The item is added after multiple selection was switched on, so the flag list must grow with
  // the items, from three to four.
  box->AddItem("Observer");
  ASSERT_EQ(box->itemsMultiSelected.size(), 4u);
  e.step();
  click(box);
  // Row 0 is clicked twice and ends up off again, while rows 2 and 3 are clicked once and stay on.
  // The probe still receives all four clicks in order.
  for (int i : {0, 2, 0, 3}) clickRow(box, i);
  EXPECT_TRUE(box->IsOpen()) << "the list stays open";
  EXPECT_EQ(probe->chosen, (std::vector<int>{0, 2, 0, 3}));
  const std::vector<eng::SceneObject*> r = rows(box);
  const bool expected[] = {false, false, true, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box->IsSelectedItem(i), expected[i]) << i;
    EXPECT_EQ(checkShown(r[static_cast<std::size_t>(i)]), expected[i]) << i;
  }

  EXPECT_EQ(box->GetSelectedIndex(), -1);
  box->SetSelected(1);
  // The two reports come from GetSelectedIndex and from SetSelected without a flag, the
  // single-selection calls just above.
  EXPECT_EQ(e.log().count("not supported for multiSelection"), 2u);
  box->SetSelected(7, true);
  EXPECT_FALSE(box->IsSelectedItem(-1));
  EXPECT_EQ(e.log().count("Invalid index 7"), 1u);
  EXPECT_EQ(e.log().count("Invalid index -1"), 1u);

  box->closeMultiSelectionAfterSelect = true;
  clickRow(box, 1);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_TRUE(box->IsSelectedItem(1));

  // Leaving multiple selection empties the flags, and from then on the two-argument SetSelected is
  // the form that is refused.
  box->SetMultiSelection(false, false, "");
  box->SetSelected(0, true);
  EXPECT_EQ(e.log().count("not supported for single selection"), 1u);
  EXPECT_EQ(box->itemsMultiSelected.size(), 0u);
}

TEST_F(ComboBox, TheFlagListCanBeShorterThanTheItems) {
  MUI_ComboBox* box = makeBox("Crew", 2);
  box->SetMultiSelection(true, false, "");
  box->AddItem("a");
  box->AddItem("b");
  box->itemsMultiSelected.pop_back();  // as a screen that edits the list by hand leaves it
  box->SetSelected(1, true);
  EXPECT_FALSE(box->IsSelectedItem(1));
  // Index 1 is valid for the two items but not for the single remaining flag. Both the write and
  // the read must report it, which makes two entries, and neither may touch the missing flag.
  EXPECT_EQ(e.log().count("Invalid index 1 for itemsMultiSelected"), 2u);
}

TEST_F(ComboBox, TheScrollPanelAndTheClippedAreaAreToldOnEveryOpeningAndClosing) {
  MUI_ComboBox* box = makeBox("Choice", 2);
  auto* panel = box->itemsList->addComponent<ScrollPanelStandIn>();
  eng::SceneObject* area = eng::SceneObject::create("Area");
  auto* clip = area->addComponent<ClippedScrollStandIn>();
  // The box is moved under the area with its world position kept. The clipped area is then above
  // the box in the hierarchy, while the scroll panel sits on the list object itself.
  box->transform().setParent(&area->transform(), true);
  box->AddItem("x");
  e.step();
  click(box);
  click(box);
  // One opening and one closing make two calls for each of them.
  EXPECT_EQ(panel->calls, 2);
  EXPECT_EQ(clip->calls, 2);
}

// ---- the fixture scene -------------------------------------------------------------------------

eng::TestEngineOptions fixtureContent() {
  eng::TestEngineOptions o;
  o.contentRoots.emplace_back(std::string(AERODROME_FIXTURES_DIR) + "/ui_demo");
  for (auto& r : eng::defaultContentRoots()) o.contentRoots.push_back(r);
  return o;
}

// Loads a complete scene and drives it through scripted mouse input, so colliders, camera and
// pointer dispatch take part, unlike the direct messages of the ComboBox fixture.
class WidgetsScene : public ::testing::Test {
 protected:
  WidgetsScene() : e(fixtureContent()) { uitest::resetToolkitStatics(); }
  // The destructor body runs before the member e is destroyed, so the toolkit's statics are reset
  // while the engine still exists.
  ~WidgetsScene() override { uitest::resetToolkitStatics(); }
  void SetUp() override {
    // Loading happens in SetUp and not in the constructor because ASSERT_TRUE returns from its
    // function, which a constructor does not allow. A failure here also keeps the test body from
    // running.
    ASSERT_TRUE(e.loadSceneNow("UIWidgetsTest"));
    e.stepFrames(5);
  }
  eng::Vec2 pixelOf(const eng::SceneObject& o) {
    // Needs the toolkit camera, so it is valid only after the scene has loaded. Row positions must
    // be asked for after the list has opened, since the rows do not exist earlier.
    const Vec3 p = MUI_Input::pCamera->worldToScreenPoint(o.transform().position());
    return {p.x, p.y};
  }
  void clickAt(eng::Vec2 p) {
    auto& s = eng::input::scripted();
    // Press and release get a frame each, so the toolkit sees the button go down and then up. The
    // unchanged position keeps it a click and not a drag.
    s.mouseButton(0, true, p);
    e.step();
    s.mouseButton(0, false, p);
    e.step();
  }
  MUI_ComboBox* box(const char* name) {
    eng::SceneObject* o = e.world().find(name);
    return o ? o->getComponent<MUI_ComboBox>() : nullptr;
  }
  eng::TestEngine e;
};

TEST_F(WidgetsScene, LoadsClean) {
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 0u);
}

TEST_F(WidgetsScene, TheSceneFillsItsBoxesAndThePointerPicksARow) {
  MUI_ComboBox* choice = box("Choice");
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->items, (std::vector<std::string>{"First choice", "Second choice", "Reserve", "Third choice"}));
  EXPECT_EQ(choice->notSelectableLabel, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(choice->GetSelectedIndex(), 0);
  EXPECT_EQ(choice->selectedText->text(), "First choice");

  clickAt(pixelOf(choice->object()));
  ASSERT_TRUE(choice->IsOpen());
  ASSERT_EQ(choice->itemsObjects.size(), 4u);
  // Row 2 is "Reserve", marked as a label in the flags above, so the pointer click must neither
  // close the list nor change the selection.
  clickAt(pixelOf(*choice->itemsObjects[2]));
  EXPECT_TRUE(choice->IsOpen()) << "the label row does nothing";
  clickAt(pixelOf(*choice->itemsObjects[3]));
  EXPECT_FALSE(choice->IsOpen());
  EXPECT_EQ(choice->GetSelectedIndex(), 3);
  EXPECT_EQ(choice->selectedText->text(), "Third choice");

  MUI_ComboBox* crew = box("Crew");
  ASSERT_NE(crew, nullptr);
  EXPECT_TRUE(crew->multiSelection);
  clickAt(pixelOf(crew->object()));
  ASSERT_TRUE(crew->IsOpen());
  ASSERT_EQ(crew->itemsObjects.size(), 3u);
  EXPECT_GT(crew->itemsObjects[0]->transform().position().y, crew->object().transform().position().y)
      << "this list opens upwards";
  clickAt(pixelOf(*crew->itemsObjects[1]));
  clickAt(pixelOf(*crew->itemsObjects[2]));
  // The box uses multiple selection, so the list remains open between the two clicks and both rows
  // end up selected.
  EXPECT_TRUE(crew->IsOpen());
  EXPECT_FALSE(crew->IsSelectedItem(0));
  EXPECT_TRUE(crew->IsSelectedItem(1));
  EXPECT_TRUE(crew->IsSelectedItem(2));
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(WidgetsScene, LeavingTheSceneWithAnOpenListAndABlinkingIconIsQuiet) {
  clickAt(pixelOf(box("Choice")->object()));
  ASSERT_TRUE(box("Choice")->IsOpen());
  clickAt(pixelOf(*e.world().find("MUI_Camera/Blink")));
  ASSERT_TRUE(e.world().find("MUI_Camera/BlinkIcon")->getComponent<MUI_effect_Pulse>()->blink);
  // The scene is left with a list open and a pulse running, the states in which a component could
  // still reach for objects that are going away. The frames after it let the change happen and any
  // late error reach the log.
  ASSERT_TRUE(e.loadScene("UIDemo"));
  e.stepFrames(2);
  EXPECT_EQ(e.world().sceneName(), "UIDemo");
  EXPECT_EQ(e.world().find("Choice"), nullptr);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(WidgetsScene, ThePagedTextTurnsItsPagesByItsButtons) {
  eng::SceneObject* text = e.world().find("MUI_Camera/Pages/PageText");
  ASSERT_NE(text, nullptr);
  const eng::TextMesh* tm = text->getComponent<eng::TextMesh>();
  EXPECT_EQ(std::count(tm->text().begin(), tm->text().end(), '\n'), 11) << "twelve lines a page";
  for (int i = 0; i < 2; ++i) clickAt(pixelOf(*e.world().find("MUI_Camera/Pages/Next")));
  EXPECT_EQ(tm->text(), "25. Patrol line number 25");
  EXPECT_EQ(e.world().find("MUI_Camera/Pages/Next"), nullptr);
  ASSERT_NE(e.world().find("MUI_Camera/Pages/Prev"), nullptr);
  clickAt(pixelOf(*e.world().find("MUI_Camera/Pages/Close")));
  EXPECT_EQ(e.world().find("MUI_Camera/Pages"), nullptr);
}

}  // namespace
