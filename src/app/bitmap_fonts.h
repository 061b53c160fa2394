#pragma once
// The bitmap fonts of the app ("FONT1"), registered with the engine's text library during start-up.

namespace wordlark {

class App;

void registerBitmapFonts(App& app);

}  // namespace wordlark
