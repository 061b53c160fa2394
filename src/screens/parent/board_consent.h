#pragma once
// The board answer as the parent area sees it: whether the child plays on the public ranking board, and
// taking everything back on the ranking service. The answer lives in the player record as "consent":
// "board" or "device" (absent: not asked yet). This is the one place the parent area touches it; the
// player session is the one that decides what may be sent.
#include <functional>

namespace wordlark {

class App;

namespace parent {

bool boardOn(const App& app);
// On: the record says "board"; off: "device". Saved at once.
void setBoard(App& app, bool on);
// Deletes the player, the photo and the rank on the service; `done(true)` once the service has no trace.
void deleteOnService(App& app, std::function<void(bool)> done);

}  // namespace parent
}  // namespace wordlark
