/*
 * Finds the check by object name in the live display tree and works its pad with real taps.
 * passParentalGate recovers the two factors from the displayed question, types their product digit
 * by digit, presses OK and expects the check to be gone.
 */
#include "support/parental_gate_support.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "screens/parent/gate_rules.h"
#include "screens/parent/parental_gate.h"
#include "support/harness.h"

namespace wordlark::testing {

namespace {

// The check's group shown now, or null.
engine::Group* shownGate(Harness& h) {
    engine::Group* found = nullptr;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (!found && o.name == kParentalGateName && o.isGroup() && o.effectivelyVisible())
            found = static_cast<engine::Group*>(&o);
    });
    return found;
}

// The question on screen read back as the multiplication it writes out.
std::optional<gate::Question> readQuestion(Harness& h, engine::Group& g) {
    std::string shown;
    g.forEach([&](engine::DisplayObject& o) {
        if (o.name == kParentalGateQuestionName)
            if (auto* t = dynamic_cast<engine::Text*>(&o)) shown = t->text();
    });
    // The text is not parsed: each pair of factors is written out in the app's language and
    // compared with what is shown. A text that matches no pair gives nullopt.
    for (int a = gate::kSmallestFactor; a <= gate::kLargestFactor; ++a)
        for (int b = gate::kSmallestFactor; b <= gate::kLargestFactor; ++b)
            if (gate::questionText({a, b}, h.app().lang()) == shown) return gate::Question{a, b};
    return std::nullopt;
}

}  // namespace

// The group and key are looked up afresh for each tap, since a tap runs frames. A number that no
// key carries also gives false.
bool tapParentalGateKey(Harness& h, int key) {
    engine::Group* g = shownGate(h);
    if (!g) return false;
    engine::DisplayObject* target = nullptr;
    g->forEach([&](engine::DisplayObject& o) {
        if (o.name == kParentalGateKeyName && o.number == key) target = &o;
    });
    if (!target) return false;
    const engine::Vec2 c = h.centre(*target);
    h.tap(c.x, c.y);
    return true;
}

bool parentalGateShown(Harness& h) { return shownGate(h) != nullptr; }

// A failed ASSERT returns from this function only, so the calling test runs on unless it checks
// for the failure itself.
void passParentalGate(Harness& h) {
    engine::Group* g = shownGate(h);
    ASSERT_NE(g, nullptr) << "no grown-ups' check on screen";
    const std::optional<gate::Question> q = readQuestion(h, *g);
    ASSERT_TRUE(q.has_value()) << "the check's question cannot be read";
    // An answer of 42 is typed as key 4, then key 2.
    for (char digit : std::to_string(q->answer())) ASSERT_TRUE(tapParentalGateKey(h, digit - '0'));
    ASSERT_TRUE(tapParentalGateKey(h, kParentalGateOkKey));
    h.frames(1);
    ASSERT_FALSE(parentalGateShown(h)) << "the check is still on screen after the right answer";
}

}  // namespace wordlark::testing
