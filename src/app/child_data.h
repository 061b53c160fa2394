#pragma once
// Everything the device keeps about a child, for the grown-ups: one JSON document to take away, and
// deleting it all from this device.
#include <nlohmann/json.hpp>
#include <string>

namespace wordlark {

class App;

// The current child: every file of their folder (JSON files as they are, the others - the quiz database,
// the photo, the learning record - as Base64), their entry among the children, their settings and, when
// the learning record is at hand, their progress. The player key is not in it: it is a password for the
// ranking service, not something about the child.
nlohmann::json childExport(App& app);

// Writes the export beside the children's folders and offers it to the user: the browser downloads it, the
// desktop keeps it there, and a console line says where it is. False (with a console line) on failure.
bool exportChild(App& app);

// Removes every file of the current child from this device and goes on with the first remaining child
// (or a new, empty one).
bool deleteChildHere(App& app);

}  // namespace wordlark
