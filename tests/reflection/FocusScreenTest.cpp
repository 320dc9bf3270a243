// Focus controls, the list and radio group, and the screen builder: their
// events, paging, soft keys and focus walk, on templates written to a
// scratch folder.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/active/Errors.h"
#include "reflection/focus/FocusBuilder.h"
#include "reflection/focus/FocusList.h"
#include "tests/reflection/FocusTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace focus_screen_test {

using namespace reflection::focus;
using namespace focus_test;

namespace {

using TProps = std::vector<std::pair<uint8_t, TFocusValue>>;

TProps BoxProps(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight) {
    return {{128, TFocusValue::Of(4, uint32_t(aLeft) & 0xFFFF)},
            {129, TFocusValue::Of(4, uint32_t(aTop) & 0xFFFF)},
            {130, TFocusValue::Of(5, uint32_t(aWidth))},
            {131, TFocusValue::Of(5, uint32_t(aHeight))}};
}

// Made as the builder makes a template's control: properties, validation,
// commit, freeze.
template <class T = CFocusControlBase>
std::unique_ptr<T> Make(uint8_t aType, TRecordingRenderer& aRenderer, TRecordingObserver& aObserver, TProps aProps,
                        uint8_t aId = 5, uint8_t aOwner = 1) {
    CFocusControlBase* control = NewFocusControl(aType, aId, aOwner, &aRenderer);
    control->SetObserver(&aObserver);
    for (auto& [code, value] : aProps) control->SetProperty(code, value);
    if (control->Validate() == KErrNone) control->Commit();
    control->Freeze();
    return std::unique_ptr<T>(static_cast<T*>(control));
}

TProps With(TProps aProps, std::initializer_list<std::pair<uint8_t, TFocusValue>> aMore) {
    for (const auto& p : aMore) aProps.push_back(p);
    return aProps;
}

const TEvent KPressed{1, 5, -1, 1, 0, 0};
const TEvent KReleased{1, 5, -1, 2, 0, 0};

TEST(FocusControls, ButtonsPressReleaseAndLayout) {
    TRecordingRenderer renderer;
    TRecordingObserver observer;
    auto button = Make<CFocusControlButton>(
        KFocusButton, renderer, observer,
        With(BoxProps(0, 100, 200, 100), {{1, TFocusValue::Text("OK")}, {2, TFocusValue::Of(5, 12)}}));
    TFocusRect graphic, caption;
    button->Layout(graphic, caption);
    EXPECT_EQ(graphic, (TFocusRect{0, 100, 200, 175}));
    EXPECT_EQ(caption, (TFocusRect{0, 175, 200, 200}));
    EXPECT_TRUE(button->IsDrawn());
    EXPECT_EQ(button->HandleKey(KFocusKeySelect), 1);
    button->PointerDown({10, 110});
    EXPECT_TRUE(button->IsPressed());
    button->PointerUp({10, 110});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{KPressed, KReleased, KPressed, KReleased}));
    EXPECT_EQ(button->HandleKey(KFocusKeyRight), 0);
    // A disabled button ignores the select key and every pointer event.
    observer.iEvents.clear();
    button->SetProperty(3, TFocusValue::Of(1, 0));
    button->Commit();
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->HandleKey(KFocusKeySelect), 0);
    button->PointerDown({10, 110});
    button->PointerUp({10, 110});
    EXPECT_TRUE(observer.iEvents.empty());
    // The next button also releases on the right key, except in lock mode 1.
    auto next = Make(KFocusNextButton, renderer, observer, BoxProps(0, 0, 50, 50));
    EXPECT_EQ(next->HandleKey(KFocusKeyRight), 1);
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{KReleased}));
    renderer.iLockMode = 1;
    EXPECT_EQ(next->HandleKey(KFocusKeyRight), 0);
    EXPECT_EQ(observer.iEvents.size(), 1u);
    // Graphic only: it takes the whole rectangle; a disabled control's
    // frame is the disabled shape.
    button->SetProperty(1, TFocusValue::Text(""));
    auto plain = Make<CFocusControlButton>(KFocusButton, renderer, observer,
                                           With(BoxProps(0, 0, 80, 40), {{2, TFocusValue::Of(5, 7)}, {3, TFocusValue::Of(1, 0)}}));
    plain->Layout(graphic, caption);
    EXPECT_EQ(graphic, (TFocusRect{0, 0, 80, 40}));
    renderer.iCalls.clear();
    plain->Draw();
    EXPECT_EQ(renderer.iCalls, (std::vector<std::string>{"frame 0,0,80,40 shape 88 state 0", "image 7 0,0,80,40"}));
}

TEST(FocusControls, SliderCheckBoxAndFlashMessage) {
    TRecordingRenderer renderer;
    TRecordingObserver observer;
    // A slider from 0 to 10 in steps of 3 at 9 goes to 10, not 12.
    auto slider = Make<CFocusControlSlider>(KFocusSlider, renderer, observer, BoxProps(0, 0, 200, 30));
    slider->SetProperty(5, TFocusValue::Of(4, 10));
    slider->SetProperty(7, TFocusValue::Of(5, 3));
    slider->SetProperty(6, TFocusValue::Of(4, 9));
    slider->Ranged().Min().Commit();
    slider->Ranged().Max().Commit();
    slider->Ranged().Step().Commit();
    slider->Ranged().Value().Commit();
    EXPECT_EQ(slider->HandleKey(KFocusKeyRight), 1);
    EXPECT_EQ(slider->Ranged().Value().Current(), 10);
    EXPECT_EQ(slider->HandleKey(KFocusKeyRight), 1);  // at the maximum: no change, no event
    EXPECT_EQ(slider->HandleKey(KFocusKeyLeft), 1);
    EXPECT_EQ(slider->Ranged().Value().Current(), 7);
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{{1, 5, -1, 0, 4, 10}, {1, 5, -1, 0, 4, 7}}));
    // Dragging: the knob is 80 wide, the track 120 from x = 40; a drag
    // holds the focus against an unforced kill.
    slider->SetFocus(false);
    slider->PointerDown({100, 15});
    EXPECT_EQ(slider->Ranged().Value().Current(), 5);
    EXPECT_EQ(slider->KillFocus(false), 0);
    slider->PointerMove({500, 15});
    EXPECT_EQ(slider->Ranged().Value().Current(), 10);
    slider->PointerUp({500, 15});
    EXPECT_EQ(slider->KillFocus(false), 1);

    auto check = Make<CFocusControlCheckBox>(KFocusCheckBox, renderer, observer, BoxProps(0, 0, 100, 20));
    EXPECT_EQ(check->SetProperty(6, TFocusValue::Of(4, 2)), KErrFocusValue);
    EXPECT_EQ(check->SetProperty(6, TFocusValue::Of(3, 1)), KErrFocusValue);
    EXPECT_EQ(check->SetProperty(6, TFocusValue::Of(4, 1)), KErrNone);
    check->Commit();
    observer.iEvents.clear();
    EXPECT_EQ(check->HandleKey(KFocusKeySelect), 1);
    check->PointerUp({1, 1});
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{{1, 5, -1, 0, 4, 0}, {1, 5, -1, 0, 4, 1}}));
    renderer.iCalls.clear();
    check->Draw();
    EXPECT_EQ(renderer.iCalls, (std::vector<std::string>{"check 84,2,100,18 state 1"}));  // 16 pixels: narrow box

    // The flash message shows its caption once, then its default again.
    auto flash = Make(KFocusFlashMessage, renderer, observer, {}, 128, 0);
    EXPECT_EQ(flash->SetProperty(130, TFocusValue::Of(5, 1)), KErrFocusProperty);
    EXPECT_EQ(flash->SetProperty(1, TFocusValue::Text("Saved")), KErrNone);
    flash->Commit();
    renderer.iCalls.clear();
    flash->Draw();
    flash->Draw();
    ASSERT_EQ(renderer.iCalls.size(), 1u);
    EXPECT_EQ(renderer.iCalls[0].substr(0, 6), "flash ");
}

TEST(FocusControls, VisibilityTakesAnExplicitPropertyOrForceVisible) {
    TRecordingRenderer renderer;
    TRecordingObserver observer;
    struct TCase {
        const char* iName;
        TProps iProps;
        bool iDrawn;
    };
    const TCase cases[] = {
        {"no caption", BoxProps(0, 0, 10, 10), false},
        {"caption", With(BoxProps(0, 0, 10, 10), {{1, TFocusValue::Text("a")}}), true},
        {"force visible", With(BoxProps(0, 0, 10, 10), {{175, TFocusValue::Of(1, 1)}}), true},
        {"unknown code refused", With(BoxProps(0, 0, 10, 10), {{2, TFocusValue::Of(5, 1)}}), false},
    };
    for (const TCase& c : cases) EXPECT_EQ(Make(KFocusLabel, renderer, observer, c.iProps)->IsDrawn(), c.iDrawn) << c.iName;
    auto label = Make(KFocusLabel, renderer, observer, BoxProps(0, 0, 10, 10));
    EXPECT_EQ(label->SetProperty(2, TFocusValue::Of(5, 1)), KErrFocusProperty);
    EXPECT_EQ(label->SetProperty(128, TFocusValue::Of(4, 1)), KErrFocusProperty);  // frozen
    EXPECT_EQ(label->SetItemProperty(1, 1, TFocusValue::Text("x")), KErrFocusControl);
    EXPECT_EQ(NewFocusControl(99, 1, 1, &renderer), nullptr);
    // Progress bar and gauge geometry.
    auto bar = Make<CFocusControlProgressBar>(KFocusProgressBar, renderer, observer,
                                              With(BoxProps(0, 0, 102, 10), {{6, TFocusValue::Of(4, 25)}}));
    EXPECT_EQ(bar->BarWidth(), 25);
    auto gauge = Make<CFocusControlGauge>(
        KFocusGauge, renderer, observer,
        With(BoxProps(0, 0, 100, 100), {{150, TFocusValue::Of(3, 2)}, {154, TFocusValue::Of(5, 90)},
                                        {155, TFocusValue::Of(5, 270)}, {6, TFocusValue::Of(4, 50)}}));
    EXPECT_EQ(gauge->NeedleAngle(), 180);
}

std::unique_ptr<CFocusControlIndexed> MakeList(TRecordingRenderer& aRenderer, TRecordingObserver& aObserver, int32_t aHeight,
                                               uint8_t aType = KFocusList) {
    return Make<CFocusControlIndexed>(aType, aRenderer, aObserver, BoxProps(0, 0, 200, aHeight), 9, 1);
}

void AddItems(CFocusControlIndexed& aList, std::initializer_list<int> aItems) {
    for (int item : aItems) ASSERT_EQ(aList.SetItemProperty(uint8_t(item), 1, TFocusValue::Text("item")), KErrNone);
}

std::vector<int> Items(CFocusControlIndexed& aList) {
    std::vector<int> items;
    for (int32_t i = 0; i < aList.ItemCount(); ++i) items.push_back(aList.ItemAt(i));
    return items;
}

TEST(FocusList, PagingRowsAndArrows) {
    TRecordingRenderer renderer;
    TRecordingObserver observer;
    auto list = MakeList(renderer, observer, 95);
    EXPECT_EQ(list->RowsPerPage(), 3);
    EXPECT_EQ(list->RowRect(1), (TFocusRect{0, 31, 200, 62}));
    AddItems(*list, {1, 2, 3});
    list->Commit();
    EXPECT_FALSE(list->HasScrollArrows());
    AddItems(*list, {4, 5});
    list->Commit();
    EXPECT_TRUE(list->HasScrollArrows());
    EXPECT_EQ(list->RowRect(0), (TFocusRect{0, 0, 158, 31}));  // 42 narrower
    EXPECT_EQ(list->ItemAtPoint({10, 40}), 2);
    EXPECT_EQ(list->ItemAtPoint({170, 40}), -1);  // the arrow column
    // A release on the down arrow pages on; the rows show items 4 and 5.
    list->PointerUp({180, 80});
    EXPECT_EQ(list->FirstPageShown(), 1);
    EXPECT_EQ(list->ItemAtPoint({10, 10}), 4);
    EXPECT_EQ(list->ItemAtPoint({10, 70}), -1);
    list->PointerUp({180, 80});  // nothing follows: stays
    EXPECT_EQ(list->FirstPageShown(), 1);
    list->PointerUp({180, 10});
    EXPECT_EQ(list->FirstPageShown(), 0);
    // A tap on a row selects its item; the value event follows.
    observer.iEvents.clear();
    list->PointerUp({10, 40});
    EXPECT_EQ(list->SelectedValue(), 2);
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{{1, 9, -1, 0, 4, 2}}));
    // Focusing item 5 scrolls to its page.
    list->SetFocusedItem(5);
    EXPECT_EQ(list->FirstPageShown(), 1);
    auto tiny = MakeList(renderer, observer, 29);
    EXPECT_EQ(tiny->RowsPerPage(), 0);
    EXPECT_EQ(tiny->ItemAtPoint({1, 1}), -1);
}

TEST(FocusList, ItemsStagingFocusAndDeletion) {
    TRecordingRenderer renderer;
    TRecordingObserver observer;
    auto list = MakeList(renderer, observer, 150);
    EXPECT_EQ(list->HandleKey(KFocusKeyDown), 0);  // an empty list uses no key
    EXPECT_EQ(list->HandleKey(KFocusKeyUp), 0);
    AddItems(*list, {7, 3, 5});
    EXPECT_EQ(list->ItemCount(), 0);  // pending until the commit
    EXPECT_EQ(list->SetItemProperty(8, 2, TFocusValue::Text("x")), KErrFocusValue);
    EXPECT_EQ(list->SetItemProperty(8, 6, TFocusValue::Of(4, 1)), KErrFocusProperty);
    // The value may name an item that is only pending.
    EXPECT_EQ(list->SetProperty(6, TFocusValue::Of(4, 3)), KErrNone);
    EXPECT_EQ(list->Validate(), KErrNone);
    EXPECT_EQ(list->Commit(), 1);
    EXPECT_EQ(Items(*list), (std::vector<int>{7, 3, 5}));
    EXPECT_EQ(list->FocusedItem(), 7);
    EXPECT_EQ(list->SelectedValue(), 3);
    EXPECT_TRUE(list->IsDrawn());
    EXPECT_EQ(list->SetProperty(6, TFocusValue::Of(4, 99)), KErrNone);
    EXPECT_EQ(list->Validate(), KErrFocusItem);
    list->SetProperty(6, TFocusValue::Of(4, 3));
    // Keys: down walks to the last item, which does not use it.
    list->SetFocus(true);
    observer.iEvents.clear();
    EXPECT_EQ(list->HandleKey(KFocusKeyDown), 1);
    EXPECT_EQ(list->HandleKey(KFocusKeyDown), 1);
    EXPECT_EQ(list->HandleKey(KFocusKeyDown), 0);
    EXPECT_EQ(list->FocusedItem(), 5);
    EXPECT_EQ(list->HandleKey(KFocusKeySelect), 1);
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{{1, 9, -1, 3, 3, 3}, {1, 9, -1, 3, 3, 5}, {1, 9, -1, 0, 4, 5}}));
    // Deleting the focused item moves the focus to the first remaining one.
    observer.iEvents.clear();
    EXPECT_EQ(list->DeleteItem(5), KErrNone);
    EXPECT_EQ(list->DeleteItem(42), KErrFocusItem);
    EXPECT_EQ(Items(*list).size(), 3u);
    list->Commit();
    EXPECT_EQ(Items(*list), (std::vector<int>{7, 3}));
    EXPECT_EQ(list->FocusedItem(), 7);
    EXPECT_EQ(observer.iEvents, (std::vector<TEvent>{{1, 9, -1, 3, 3, 7}}));
    // Replacing an item keeps its place; a reset empties the list at the
    // next commit.
    AddItems(*list, {3});
    list->Commit();
    EXPECT_EQ(Items(*list), (std::vector<int>{7, 3}));
    list->ResetToDefaults();
    EXPECT_EQ(list->ItemCount(), 2);
    list->Commit();
    EXPECT_EQ(list->ItemCount(), 0);
    // In lock mode 1 left and right walk like up and down.
    renderer.iLockMode = 1;
    AddItems(*list, {1, 2});
    list->Commit();
    EXPECT_EQ(list->HandleKey(KFocusKeyRight), 1);
    EXPECT_EQ(list->FocusedItem(), 2);
    // A radio group draws its marks; its items take no graphic.
    auto radio = MakeList(renderer, observer, 60, KFocusRadioGroup);
    EXPECT_EQ(radio->SetItemProperty(1, 2, TFocusValue::Of(5, 3)), KErrFocusProperty);
    AddItems(*radio, {1, 2});
    radio->SetProperty(6, TFocusValue::Of(4, 2));
    radio->Commit();
    renderer.iCalls.clear();
    radio->Draw();
    EXPECT_EQ(renderer.iCalls[0], "radio 0,3,24,27 off");
    EXPECT_EQ(renderer.iCalls[2], "radio 0,33,24,57 on");
}

// A screen of the builder on a template in a scratch folder.
class FocusBuilderTest : public ::testing::Test {
protected:
    TScreenSide iSide;
    TRecordingObserver iObserver;
    CFocusGadgetBuilder iBuilder{&iSide};
    void SetUp() override { iBuilder.SetEventObserver(&iObserver); }
};

std::vector<TProp> With2(std::vector<TProp> aProps, TProp aMore) {
    aProps.push_back(aMore);
    return aProps;
}

std::vector<TProp> Button(int16_t aLeft, int16_t aTop, uint16_t aWidth, uint16_t aHeight, const std::string& aCaption,
                          std::initializer_list<TProp> aMore = {}) {
    std::vector<TProp> props = Box(aLeft, aTop, aWidth, aHeight);
    props.push_back(TProp::Text(1, aCaption));
    for (const TProp& p : aMore) props.push_back(p);
    return props;
}

TEST_F(FocusBuilderTest, LoadShowsOnlyAtCommitAndKeepsOwners) {
    iSide.Write(3, WriteTemplate({{{1, 2, 1, Button(0, 0, 100, 30, "Title")},
                                   {2, 4, 1, Button(0, 200, 100, 40, "Go")},
                                   {3, 2, 2, Button(100, 0, 100, 30, "Other")},
                                   {2, 2, 1, Button(0, 0, 1, 1, "Twin")}}}));
    EXPECT_EQ(iBuilder.LoadTemplate(4, 1), KErrFocusTemplate);  // no such file
    EXPECT_EQ(iBuilder.LoadTemplate(3, 1), KErrNone);
    EXPECT_EQ(iBuilder.ControlCount(), 0);  // nothing shown yet
    EXPECT_TRUE(iBuilder.NewScreenPending());
    ASSERT_EQ(iBuilder.ClientTemplates().Count(), 1);
    EXPECT_EQ(*iBuilder.ClientTemplates().Find(2), 3);
    EXPECT_EQ(iBuilder.SetProperty(1, 1, TFocusValue::Text("New"), 1), KErrNone);
    EXPECT_EQ(iBuilder.SetProperty(3, 1, TFocusValue::Text("Mine"), 1), KErrFocusControl);  // another owner's
    EXPECT_EQ(iBuilder.SetProperty(77, 1, TFocusValue::Text("x"), 1), KErrFocusControl);
    EXPECT_EQ(iBuilder.SetProperty(128, 1, TFocusValue::Text("Flash"), 1), KErrNone);     // the shared flash message
    EXPECT_EQ(iBuilder.Commit(1), KErrNone);
    EXPECT_FALSE(iBuilder.NewScreenPending());
    EXPECT_EQ(iSide.iCalls, (std::vector<std::string>{"ensure", "ensure", "push"}));
    // Root, flash message and three controls: the twin of 2 stays out.
    ASSERT_EQ(iBuilder.ControlCount(), 5);
    EXPECT_EQ(iBuilder.ControlAt(0)->Identifier(), 0);
    EXPECT_EQ(iBuilder.ControlAt(0)->Rect(), (TFocusRect{0, 0, 400, 240}));
    EXPECT_EQ(iBuilder.ControlAt(3)->Rect(), (TFocusRect{0, 200, 100, 240}));
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 0);
    // A second load leaves the shown screen until the next commit.
    EXPECT_EQ(iBuilder.LoadTemplate(3, 1), KErrNone);
    CFocusControlBase* shown = iBuilder.ControlAt(2);
    EXPECT_NE(iBuilder.CurrentControl(1), shown);
    EXPECT_EQ(iBuilder.ControlAt(2), shown);
    iBuilder.Commit(1);
    EXPECT_EQ(iSide.iCalls.back(), "restart");
    // A tap on the button reaches the client as pressed then released;
    // between them the root reports its new focused child.
    iObserver.iEvents.clear();
    iBuilder.PointerDown({50, 220});
    iBuilder.PointerUp({50, 220});
    EXPECT_EQ(iObserver.iEvents, (std::vector<TEvent>{{1, 2, -1, 1, 0, 0}, {1, 0, -1, 3, 3, 2}, {1, 2, -1, 2, 0, 0}}));
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 2);
    // A tap on empty space focuses the root.
    iBuilder.PointerDown({300, 150});
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 0);
    // Validation failures keep the screen pending and are returned.
    iSide.Write(5, WriteTemplate({{{4, 80, 1, Box(0, 0, 100, 100)}}}));
    EXPECT_EQ(iBuilder.LoadTemplate(5, 1), KErrNone);
    EXPECT_EQ(iBuilder.SetProperty(4, 6, TFocusValue::Of(4, 9), 1), KErrNone);
    EXPECT_EQ(iBuilder.Commit(1), KErrFocusItem);
    EXPECT_TRUE(iBuilder.NewScreenPending());
    // A template without layouts, or a broken one, is refused.
    iSide.Write(6, WriteTemplate({}));
    EXPECT_EQ(iBuilder.LoadTemplate(6, 1), KErrFocusTemplate);
}

TEST_F(FocusBuilderTest, FocusWalkFollowsLinksAndTheRootsEntry) {
    // a b on the top row, c below; a links right to b, b links down to 9
    // (no such control), c has no links. d and e link to each other and
    // are never drawn.
    iSide.Write(1, WriteTemplate({{{1, 4, 1, Button(10, 10, 50, 30, "a", {TProp::U8(166, 2)})},
                                   {2, 4, 1, Button(100, 10, 50, 30, "b", {TProp::U8(164, 9)})},
                                   {3, 4, 1, Button(300, 180, 80, 40, "c")},
                                   {4, 4, 1, With2(Box(200, 100, 10, 10), TProp::U8(164, 5))},
                                   {5, 4, 1, With2(Box(220, 100, 10, 10), TProp::U8(164, 4))}}}));
    ASSERT_EQ(iBuilder.LoadTemplate(1, 1), KErrNone);
    ASSERT_EQ(iBuilder.Commit(1), KErrNone);
    // The root's entry: first = nearest the top-left, last = nearest the
    // bottom-right.
    const CFocusGadgetBuilder::TControlFlow* root = iBuilder.ControlFlowOf(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->iDown->Identifier(), 1);
    EXPECT_EQ(root->iUp->Identifier(), 3);
    struct TStep {
        int32_t iKey;
        int32_t iUsed;
        int32_t iFocused;
    };
    const TStep steps[] = {
        {KFocusKeyDown, 1, 1},   // from the root to the top-left control
        {KFocusKeyRight, 1, 2},  // a's link
        {KFocusKeyDown, 1, 2},   // a link to no control: no move
        {KFocusKeyLeft, 1, 3},   // no link: 0 names the root, whose entry goes on to the last
        {KFocusKeyUp, 1, 3},     // from c through the root (up: last) back to c
        {KFocusKeyRight, 1, 1},
    };
    for (const TStep& step : steps) {
        EXPECT_EQ(iBuilder.HandleKey(step.iKey), step.iUsed) << step.iKey;
        EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), step.iFocused) << step.iKey;
        EXPECT_TRUE(iBuilder.FocusedControl()->FocusShown());
    }
    // A cycle of controls that are never drawn leaves the focus in place.
    iBuilder.SetFocusById(4, true, true, false);
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 4);
    EXPECT_EQ(iBuilder.HandleKey(KFocusKeyDown), 1);
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 4);
    // Once the client makes the root visible, a key without a link stops
    // on the root itself.
    iBuilder.SetProperty(0, 8, TFocusValue::Of(3, 0), 1);
    iBuilder.Commit(1);
    iBuilder.SetFocusById(3, true, true, false);
    EXPECT_EQ(iBuilder.HandleKey(KFocusKeyLeft), 1);
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 0);
    // Other keys go to the focused control only.
    EXPECT_EQ(iBuilder.HandleKey(99), 0);
}

TEST_F(FocusBuilderTest, DownWithoutAFocusedControlFocusesTheRootUnused) {
    EXPECT_EQ(iBuilder.HandleKey(KFocusKeyDown), 0);  // no screen at all
    iSide.Write(1, WriteTemplate({{{1, 4, 1, Button(10, 10, 50, 30, "a")}}}));
    iBuilder.LoadTemplate(1, 1);
    iBuilder.Commit(1);
    iBuilder.SetFocusById(1, true, false, false);
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 1);
    // Reverting the client brings its template values back.
    auto* button = static_cast<CFocusControlButton*>(iBuilder.ControlAt(2));
    iBuilder.SetProperty(1, 2, TFocusValue::Of(5, 44), 1);
    iBuilder.Commit(1);
    TFocusRect graphic, caption;
    button->Layout(graphic, caption);
    EXPECT_EQ(caption.Height(), 8);  // the graphic takes three quarters of the 30 pixels
    iBuilder.RevertClient(1);
    button->Layout(graphic, caption);
    EXPECT_EQ(caption.Height(), 30);
    EXPECT_EQ(iSide.iCalls.back(), "invalidate");
    // Disabling all: the button is no longer a tap target (the revert put
    // the root's reported focus back to 0, so nothing is reported either).
    iBuilder.DisableAll();
    iObserver.iEvents.clear();
    iBuilder.PointerDown({20, 20});
    EXPECT_TRUE(iObserver.iEvents.empty());
    EXPECT_EQ(iBuilder.FocusedControl()->Identifier(), 0);
}

TEST_F(FocusBuilderTest, SoftKeysOfTheBottomRow) {
    struct TCase {
        const char* iName;
        std::vector<TCtl> iControls;
        TFocusSoftKeys iExpected;
    };
    const TCase cases[] = {
        {"three in a row",
         {{1, 4, 1, Button(10, 200, 80, 40, "l")}, {2, 4, 1, Button(150, 200, 80, 40, "m")}, {3, 4, 1, Button(300, 200, 80, 40, "r")}},
         {3, 1, 2}},
        {"two share the lowest row",
         {{1, 4, 1, Button(10, 200, 80, 40, "l")}, {2, 9, 1, Button(300, 200, 80, 40, "r")}, {3, 4, 1, Button(150, 190, 80, 40, "m")}},
         {2, 1, 0}},
        {"one lowest", {{1, 4, 1, Button(10, 200, 80, 40, "l")}, {2, 4, 1, Button(300, 190, 80, 40, "r")}}, {0, 1, 0}},
        {"above the lowest eighth", {{1, 4, 1, Button(10, 100, 80, 40, "l")}}, {0, 0, 0}},
        {"labels are no buttons", {{1, 2, 1, Button(10, 200, 80, 40, "l")}}, {0, 0, 0}},
    };
    for (const TCase& c : cases) {
        iSide.Write(1, WriteTemplate({c.iControls}));
        ASSERT_EQ(iBuilder.LoadTemplate(1, 1), KErrNone);
        iBuilder.Commit(1);
        const TFocusSoftKeys keys = FocusSoftKeys(iBuilder, iSide.iRenderer.iScreen);
        EXPECT_EQ(keys.iRight, c.iExpected.iRight) << c.iName;
        EXPECT_EQ(keys.iLeft, c.iExpected.iLeft) << c.iName;
        EXPECT_EQ(keys.iMiddle, c.iExpected.iMiddle) << c.iName;
    }
}

} // namespace

}  // namespace focus_screen_test
