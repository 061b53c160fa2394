#pragma once
// The loading step that the main menu runs each time it is created: decode the three vocabulary lists,
// seed and decode the player files, and open the quiz database and the child's learning record.
namespace wordlark {

class App;

// Damaged working copies are set aside (renamed, never deleted) and replaced by a fresh copy of the seed;
// missing or damaged shipped files give a console line and an empty list. A working copy that is the
// shipped file itself is never set aside, so a broken shipped file costs no copies at later creations.
void runLoadingStep(App& app);

// The loading step in pieces, each short enough for a frame of its own; run in order 0 to
// kLoadingPieces - 1 they are runLoadingStep.
inline constexpr int kLoadingPieces = 7;
void runLoadingPiece(App& app, int piece);

// Once per start: removes the temporary files of saves that an earlier run did not finish.
void removeInterruptedSaves(App& app);

}  // namespace wordlark
