#pragma once
// The loading step that the main menu runs each time it is created: decode the three vocabulary lists,
// seed and decode the player files, and open the quiz database.
namespace wordlark {

class App;

// Damaged working copies are set aside (renamed, never deleted) and replaced by a fresh copy of the seed;
// missing or damaged shipped files give a console line and an empty list.
void runLoadingStep(App& app);

}  // namespace wordlark
