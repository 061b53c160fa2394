#include "screens/parent/board_consent.h"

#include "app/app.h"

namespace wordlark::parent {

namespace {
constexpr const char* kConsentKey = "consent";
constexpr const char* kBoard = "board";
constexpr const char* kDevice = "device";
}  // namespace

bool boardOn(const App& app) {
    const auto& info = app.myapp.playerinfo;
    if (!info.is_array() || info.empty() || !info[0].is_object()) return false;
    const auto& record = info[0];
    return record.contains(kConsentKey) && record[kConsentKey] == kBoard;
}

void setBoard(App& app, bool on) {
    auto& info = app.myapp.playerinfo;
    if (!info.is_array() || info.empty() || !info[0].is_object()) return;
    info[0][kConsentKey] = on ? kBoard : kDevice;
    app.util.savedata("playerinfo.json", engine::Folder::Documents, info);
}

void deleteOnService(App& app, std::function<void(bool)> done) {
    app.console().line("deleting the player on the ranking service is not available in this build");
    if (done) done(false);
}

}  // namespace wordlark::parent
