#include "screens/parent/board_consent.h"

#include "app/app.h"
#include "app/player_session.h"

namespace wordlark::parent {

// The player session is the one place that decides what may be sent; the parent area only asks it.
bool boardOn(const App& app) { return app.session().sharesWithBoard(); }

void setBoard(App& app, bool on) {
    PlayerSession& session = app.session();
    if (on == session.sharesWithBoard()) return;
    if (on)
        session.agreeToBoard(session.consent().photo);
    else
        session.keepOnDevice();
}

void deleteOnService(App& app, std::function<void(bool)> done) { app.session().withdraw(std::move(done)); }

}  // namespace wordlark::parent
