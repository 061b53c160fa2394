#pragma once
// Tests that need a grown-up: answer the grown-ups' check that is on screen, as an adult would, by
// reading the question and typing the answer on its number pad.
namespace wordlark::testing {

class Harness;

// Answers the check shown now; fails the running test when no check is on screen.
void passParentalGate(Harness& h);

}  // namespace wordlark::testing
