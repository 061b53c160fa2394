// Radio buttons in one group: one on at a time, a tap that stays on a button turns it on, setting the
// state is no press.
#include <gtest/gtest.h>

#include <memory>

#include "controls/radio_button.h"
#include "support/harness.h"

namespace wordlark::testing {
namespace {

HarnessOptions unstarted() {
    HarnessOptions o;
    o.start = false;
    return o;
}

TEST(RadioButtonTest, ButtonsInOneGroupHaveOneOn) {
    Harness h(unstarted());
    auto group = std::make_shared<RadioGroup>();
    auto a = RadioButton::create(h.eng().input, group, "RadioButton1", true);
    auto b = RadioButton::create(h.eng().input, group, "RadioButton2", false);
    a->x = 50;
    b->x = 120;
    a->y = b->y = 200;
    h.eng().stage.overlay->insertObject(a);
    h.eng().stage.overlay->insertObject(b);
    int pressedA = 0, pressedB = 0;
    a->onPress = [&](RadioButton&) { ++pressedA; };
    b->onPress = [&](RadioButton&) { ++pressedB; };
    h.tap(120, 200);
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(pressedB, 1);
    EXPECT_EQ(group->selected(), b.get());
    h.tap(120, 200);  // an on button stays on and reports nothing
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(pressedB, 1);
    // A touch that leaves the button before it ends does nothing.
    h.press(50, 200);
    h.move(50, 300);
    h.release(50, 300);
    EXPECT_FALSE(a->isOn());
    a->setState(true);
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());
    EXPECT_EQ(pressedA, 0) << "setting the state is no press";
}

TEST(RadioButtonTest, AButtonWithoutAGroupTogglesAlone) {
    Harness h(unstarted());
    auto lone = RadioButton::create(h.eng().input, nullptr, "lone", false);
    lone->x = 60;
    lone->y = 60;
    h.eng().stage.overlay->insertObject(lone);
    h.tap(60, 60);
    EXPECT_TRUE(lone->isOn());
    lone->setState(false);
    EXPECT_FALSE(lone->isOn());
}

}  // namespace
}  // namespace wordlark::testing
