#pragma once
// The app's screens, each registered with the scene manager under its scene name. The start-up calls it
// once; the screens define it (screens/screens.cpp), so the app itself names none of them.

namespace wordlark {

class App;

void registerScreens(App& app);

}  // namespace wordlark
