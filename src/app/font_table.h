#pragma once
// The app's font table: which faces draw the font names the screens use, the Chinese face of each form,
// and the faces of further scripts for players' names.
#include "engine/text/font_table.h"

namespace wordlark {

engine::FontTable wordlarkFontTable();

}  // namespace wordlark
