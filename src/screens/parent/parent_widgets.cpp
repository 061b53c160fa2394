/*
 * Builds the small controls that the grown-ups' screens share. Parts of a button or face are
 * placed around (0, 0) of a group of their own, so its position places the whole control. Touches
 * go to a rounded rectangle in that group, where tapHandler turns a press and release into one
 * call of the given callback. A row of choices is a set of text buttons and keeps no state: the
 * caller says which one is on and draws the row again after a change. Faces take two steps:
 * childFace gathers the name and picture, newFace draws them.
 */
#include "screens/parent/parent_widgets.h"

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/translations.h"
#include "net/player_record.h"

namespace wordlark::parent {

namespace {

constexpr float kButtonCorner = 8;
constexpr float kFaceBorder = 2;

// A touch that began on the object and ends on it is a tap.
std::function<bool(const engine::TouchEvent&)> tapHandler(engine::DisplayObject& target,
                                                          std::function<void()> onTap) {
    // Held through a shared pointer so that copies of the returned std::function work on one flag.
    auto began = std::make_shared<bool>(false);
    // A plain pointer, because the handler is stored in the target itself: a shared one would form
    // a cycle and keep the target alive.
    engine::DisplayObject* self = &target;
    return [began, self, onTap = std::move(onTap)](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began) {
            *began = true;
            return true;
        }
        // The flag is cleared before onTap runs, as the callback may rebuild the screen this
        // object belongs to. An object removed between press and release does not act.
        if (e.phase == engine::TouchPhase::Ended && *began) {
            *began = false;
            if (onTap && !self->isRemoved()) onTap();
            return true;
        }
        if (e.phase == engine::TouchPhase::Cancelled) *began = false;
        return true;
    };
}

}  // namespace

std::string text(const App& app, const char* key) { return std::string(uiText(key, app.lang())); }

std::shared_ptr<engine::Group> newTextButton(App& app, engine::Group& parent, const std::string& label,
                                             float x, float y, float w, float h, std::function<void()> onTap,
                                             const std::string& name, engine::Color fill, engine::Color ink,
                                             float textSize) {
    auto& eng = app.engine();
    auto button = eng.newGroup(parent);
    button->x = x;
    button->y = y;
    button->name = name;
    auto back = eng.newRect(*button, 0, 0, w, h, kButtonCorner);
    back->fill = fill;
    back->stroke = {ink.r, ink.g, ink.b, 0.25f};
    back->strokeWidth = 1;
    back->name = name;
    back->onTouch = tapHandler(*back, std::move(onTap));
    // A 100-wide label on an 80-wide button gets the scale 74 / 100 = 0.74 in both directions,
    // which keeps its proportions.
    auto t = eng.newText(*button, label, 0, 0, app.systemFont(textSize), ink);
    // A label wider than its button is made smaller rather than cut.
    if (t->width > w - 6 && t->width > 0) t->xScale = t->yScale = (w - 6) / t->width;
    return button;
}

void newChoices(App& app, engine::Group& parent, const std::vector<std::string>& labels, std::size_t on,
                float left, float right, float y, const std::string& name,
                std::function<void(std::size_t)> chosen) {
    // With no labels the width below would divide by zero.
    if (labels.empty()) return;
    constexpr float kGap = 4, kHeight = 30;
    // Four labels from 10 to 310 leave 300 - 3 x 4 = 288, so each is 72 wide, the centres are 46,
    // 122, 198 and 274, and the last button ends at 310.
    const float w =
        (right - left - kGap * static_cast<float>(labels.size() - 1)) / static_cast<float>(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool isOn = i == on;
        newTextButton(
            app, parent, labels[i], left + w / 2 + static_cast<float>(i) * (w + kGap), y, w, kHeight,
            [chosen, i] { chosen(i); }, name + ":" + std::to_string(i), isOn ? kAccent : kPale,
            isOn ? engine::Color{1, 1, 1, 1} : kInk);
    }
}

ChildFace childFace(App& app, std::size_t child) {
    ChildFace face;
    auto& files = app.engine().files;
    const auto& family = app.family();
    const std::string folder = family.folderPath(child);
    // The last argument turns exceptions off: a missing file or broken JSON gives a discarded
    // value, and the name and picture fall back further down.
    nlohmann::json info = nlohmann::json::parse(
        files.read(folder + "/playerinfo.json", engine::Folder::Documents).value_or(std::string()), nullptr,
        false);
    if (isConnected(info)) {
        const auto& record = info[0];
        if (record.contains("playername") && record["playername"].is_string())
            face.name = record["playername"].get<std::string>();
    }
    // The photo under the player id's name, or under the local one while the child has no id.
    const std::string photo = folder + "/" + photoFileName(playerValuesFromRecord(info, "", "").playerId);
    if (files.exists(photo, engine::Folder::Documents)) {
        face.picture = photo;
        face.photo = true;
    }
    if (face.name.empty()) face.name = text(app, "Child") + " " + std::to_string(child + 1);
    // A photo wins over the chosen animal. An index past the children leaves the picture empty,
    // and newFace() then draws the number.
    if (!face.photo && child < family.children().size()) face.picture = family.children()[child].avatar;
    return face;
}

std::shared_ptr<engine::Group> newFace(App& app, engine::Group& parent, const ChildFace& face,
                                       std::size_t child, float size, float x, float y,
                                       std::function<void()> onTap) {
    auto& eng = app.engine();
    auto g = eng.newGroup(parent);
    g->x = x;
    g->y = y;
    g->name = "face";
    g->number = static_cast<int>(child);
    auto frame = eng.newRect(*g, 0, 0, size + 2 * kFaceBorder, size + 2 * kFaceBorder, size / 4);
    frame->fill = {1, 1, 1, 0.9f};
    frame->stroke = kAccent;
    frame->strokeWidth = kFaceBorder;
    frame->name = "face";
    frame->number = static_cast<int>(child);
    if (!face.picture.empty()) {
        auto picture = eng.newImage(*g, face.picture, size, size, 0, 0);
        picture->name = "face";
        picture->number = static_cast<int>(child);
    } else {
        eng.newText(*g, std::to_string(child + 1), 0, 0, app.boldFont(size / 2), kAccent);
    }
    // Without a callback the frame gets no handler and the face is for show, as beside the name in
    // the parent area.
    if (onTap) frame->onTouch = tapHandler(*frame, std::move(onTap));
    return g;
}

std::shared_ptr<engine::Group> newGrownUpButton(App& app, engine::Group& parent, float x, float y, float size,
                                                std::function<void()> onTap) {
    auto& eng = app.engine();
    auto g = eng.newGroup(parent);
    g->x = x;
    g->y = y;
    g->name = "grownups";
    auto back = eng.newRect(*g, 0, 0, size, size, size / 4);
    back->fill = {1, 1, 1, 0.55f};
    back->stroke = {kInk.r, kInk.g, kInk.b, 0.5f};
    back->strokeWidth = 1;
    back->name = "grownups";
    const float body = size * 0.5f;
    // At size 32 the shackle reaches from -14.4 to 0 and the lock's body from -2 to 10, so the
    // body, added after it, covers the shackle's lower end.
    auto shackle = eng.newRect(*g, 0, -body * 0.45f, body * 0.62f, body * 0.9f, body * 0.3f);
    shackle->fill = {0, 0, 0, 0};
    shackle->stroke = kInk;
    shackle->strokeWidth = size * 0.07f;
    auto lock = eng.newRect(*g, 0, body * 0.25f, body, body * 0.75f, size * 0.06f);
    lock->fill = kInk;
    auto hole = eng.newRect(*g, 0, body * 0.25f, size * 0.07f, body * 0.3f);
    hole->fill = {1, 1, 1, 0.9f};
    back->onTouch = tapHandler(*back, std::move(onTap));
    return g;
}

const std::vector<std::string>& avatarAnimals() {
    // Built once, so the returned reference stays valid. The picker shows the animals in this
    // order and stores the tapped path as the avatar, which childFace() uses as the picture.
    static const std::vector<std::string> animals{
        "images/animals/cat.png",   "images/animals/dog.png",     "images/animals/owl.png",
        "images/animals/panda.png", "images/animals/lion.png",    "images/animals/rabbit.png",
        "images/animals/fox.png",   "images/animals/penguin.png", "images/animals/elephant.png",
        "images/animals/koala.png", "images/animals/tiger.png",   "images/animals/turtle.png",
    };
    return animals;
}

}  // namespace wordlark::parent
