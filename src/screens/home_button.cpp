/*
 * Builds a button whose one callback serves both its own release and the home action registered
 * with the app.
 */
#include "screens/home_button.h"

#include "app/app.h"

namespace wordlark {

namespace {
constexpr const char* kHomePicture = "button/btn_home.png";
constexpr const char* kHomePressed = "button/btn_home_ovr.png";
}  // namespace

std::shared_ptr<engine::ImageButton> newHomeButton(App& app, engine::Group& parent, float x, float y,
                                                   std::function<void()> onRelease, float size) {
    auto button = app.newButton(parent, kHomePicture, kHomePressed, size, size, x, y,
                                [onRelease](engine::ImageButton&) { onRelease(); });
    // The button's lambda already holds its own copy, so the original can be moved away here.
    app.addHomeAction(button, std::move(onRelease));
    return button;
}

}  // namespace wordlark
