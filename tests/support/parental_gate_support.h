#pragma once
// Tests that need a grown-up: answer the grown-ups' check that is on screen, as an adult would, by
// reading the question and typing the answer on its number pad.
namespace wordlark::testing {

class Harness;

// Answers the check shown now; fails the running test when no check is on screen.
void passParentalGate(Harness& h);

// Whether a check is on screen now.
bool parentalGateShown(Harness& h);
// Taps a key of the check's pad: 0-9, kParentalGateClearKey or kParentalGateOkKey; false without a check.
bool tapParentalGateKey(Harness& h, int key);

}  // namespace wordlark::testing
