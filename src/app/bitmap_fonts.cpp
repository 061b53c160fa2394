#include "app/app.h"
#include "screens/screens.h"

namespace wordlark {

void registerBitmapFonts(App&) {}

}  // namespace wordlark
