#pragma once
// The board answer as the parent area sees it: whether the child plays on the public ranking board, and
// taking everything back on the ranking service. The player session keeps the answer in the player record
// and alone decides what may be sent; this is the one place the parent area asks it.
#include <functional>

namespace wordlark {

class App;

namespace parent {

bool boardOn(const App& app);
// On: the grown-up agrees to the board (the photo as answered before); off: everything stays on this
// device, and a child already on the board is taken off it. Saved at once.
void setBoard(App& app, bool on);
// Deletes the player, the photo and the rank on the service; `done(true)` once the service has no trace.
void deleteOnService(App& app, std::function<void(bool)> done);

}  // namespace parent
}  // namespace wordlark
