#pragma once
// The look the grown-ups' dialogs share (the check and the consent step): a dimmed screen, a warm panel
// with a brown edge, dark ink, green for yes, yellow for the other answers and the keys.
#include "engine/geometry.h"

namespace wordlark::dialog {

inline constexpr engine::Color kDim{0, 0, 0, 0.55f};
inline constexpr engine::Color kPanel{0.98f, 0.96f, 0.9f, 1};
inline constexpr engine::Color kEdge{0.45f, 0.3f, 0.15f, 1};
inline constexpr engine::Color kInk{0.2f, 0.12f, 0.05f, 1};
inline constexpr engine::Color kGreen{0.55f, 0.8f, 0.45f, 1};
inline constexpr engine::Color kYellow{1, 0.85f, 0.45f, 1};
inline constexpr engine::Color kCloseFill{0.85f, 0.8f, 0.75f, 1};

}  // namespace wordlark::dialog
