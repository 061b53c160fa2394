/*
 * Keeps the list of children in step with their folders and the index file, and steers the
 * documents folder to the child who plays. open() must run first: it moves a lone child's files if
 * needed, loads or rebuilds the index, then points at the current child. add and remove deal with
 * the child's folder before the list and the index, so a failure there changes neither. After
 * open(), children_ holds at least one child and current_ is a valid position in it, which
 * currentChild() relies on.
 */
#include "app/family.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

namespace wordlark {

namespace {

using engine::Folder;
using nlohmann::json;

constexpr const char* kExportPrefix = "wordlark-export-";
constexpr const char* kExportSuffix = ".json";
constexpr const char* kChildPrefix = "child-";
// A file that was both left in the documents folder and already moved keeps both: the left one under this.
constexpr const char* kLeftOverSuffix = ".left-over";

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool isChildFolderName(const std::string& name) {
    // "child-12" passes; the bare "child-" does not, and neither does "child-1.moving", so a
    // half-moved folder is not taken for a child.
    if (name.rfind(kChildPrefix, 0) != 0 || name.size() == std::string(kChildPrefix).size()) return false;
    return std::all_of(name.begin() + static_cast<long>(std::string(kChildPrefix).size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

int childNumber(const std::string& folder) {
    // Expects a name that passed isChildFolderName, as it skips the prefix without looking at it.
    return std::atoi(folder.c_str() + std::string(kChildPrefix).size());
}

}  // namespace

bool isChildFile(const std::string& name) {
    // A set-aside copy belongs with the file it was set aside from.
    std::string base = name;
    // "levels.json.damaged-17" is judged as "levels.json".
    if (auto at = base.find(".damaged-"); at != std::string::npos) base.resize(at);
    for (const char* file : kChildFiles) {
        const std::string f = file;
        if (base == f) return true;
        // A database's journal and write-ahead log go with it.
        if (endsWith(f, ".sqlite"))
            for (const char* side : {"-wal", "-shm", "-journal"})
                if (base == f + side) return true;
    }
    // The photo: the player id and ".jpg".
    const std::string photo = ".jpg";
    // The size test matters for a file called just ".jpg": all_of over no characters is true and
    // would accept it.
    return endsWith(base, photo) && base.size() > photo.size() &&
           std::all_of(base.begin(), base.end() - static_cast<long>(photo.size()),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string exportFileName(const std::string& childFolder) {
    return kExportPrefix + childFolder + kExportSuffix;
}

bool isExportFile(const std::string& name) {
    return name.rfind(kExportPrefix, 0) == 0 && endsWith(name, kExportSuffix);
}

// root_ is read once, here, because pointAtCurrent later moves the documents folder into a child's
// folder. The paths below are therefore built in full from root_.
Family::Family(engine::Files& files, engine::Console& console)
    : files_(files), console_(console), root_(files.dir(Folder::Documents)) {}

std::string Family::folderPath(std::size_t child) const {
    return child < children_.size() ? root_ + "/" + children_[child].folder : root_;
}

void Family::open() {
    // This has to come before readIndex, because a completed move ends by writing the index that
    // is read next.
    if (needsMove()) moveSingleChild();
    if (!readIndex()) rebuildIndex();
    pointAtCurrent();
}

// Without an index, a child's files straight in the documents folder belong to the child of a device from
// before, and a staging folder to a move that did not finish.
bool Family::needsMove() const {
    // With an index present, loose files in the documents folder are left alone.
    if (files_.exists(root_ + "/" + kChildrenIndex, Folder::Documents)) return false;
    const std::string first = kFirstChildFolder;
    return !looseFiles().empty() || files_.isFolder(root_ + "/" + first + kMovingSuffix, Folder::Documents);
}

std::vector<std::string> Family::looseFiles() const {
    std::vector<std::string> out;
    for (const auto& e : files_.list(root_, Folder::Documents))
        if (!e.folder && isChildFile(e.name)) out.push_back(e.name);
    return out;
}

void Family::moveSingleChild() {
    const std::string first = kFirstChildFolder;
    const std::string moving = first + kMovingSuffix;
    // A first child's folder that exists already (the move was renamed but the index not yet written)
    // takes the rest directly.
    const bool intoFinal = files_.isFolder(root_ + "/" + first, Folder::Documents);
    const std::string into = intoFinal ? first : moving;
    console_.line("moving this device's child into " + root_ + "/" + first +
                  (files_.isFolder(root_ + "/" + moving, Folder::Documents)
                       ? " (finishing a move that was cut short)"
                       : ""));
    if (!files_.makeFolder(root_ + "/" + into, Folder::Documents)) {
        console_.line("cannot make " + root_ + "/" + into + "; the child's files stay where they are");
        return;
    }
    for (const std::string& name : looseFiles()) {
        std::string to = root_ + "/" + into + "/" + name;
        // Looks for a free name instead of overwriting: if "levels.json" is taken, it tries
        // "levels.json.left-over", then "levels.json.left-over.1", and so on.
        for (int i = 0; files_.exists(to, Folder::Documents) || files_.isFolder(to, Folder::Documents); ++i)
            to = root_ + "/" + into + "/" + name + kLeftOverSuffix + (i ? "." + std::to_string(i) : "");
        std::string why;
        // A file that will not move is reported and skipped; the others still go.
        if (!files_.move(root_ + "/" + name, to, Folder::Documents, &why))
            console_.line("cannot move " + name + " into the child's folder (" + why + "); it stays");
    }
    if (!intoFinal) {
        std::string why;
        if (!files_.move(root_ + "/" + moving, root_ + "/" + first, Folder::Documents, &why)) {
            console_.line("cannot finish the move (" + why + "); it is finished at the next start");
            return;
        }
    }
    children_ = {Child{first, {}}};
    current_ = 0;
    saveIndex();
}

// False means that the caller must rebuild. A missing index is the quiet case; one without a
// single usable child is set aside first, so the rebuilt index does not overwrite it.
bool Family::readIndex() {
    const std::string index = root_ + "/" + kChildrenIndex;
    auto text = files_.read(index, Folder::Documents);
    if (!text) return false;
    // Parsing without exceptions: broken text gives a discarded value, which fails the is_object
    // test below and leaves `found` empty.
    json j = json::parse(*text, nullptr, false);
    std::vector<Child> found;
    std::string current;
    if (j.is_object() && j.contains("children") && j["children"].is_array()) {
        for (const auto& c : j["children"]) {
            if (!c.is_object() || !c.contains("folder") || !c["folder"].is_string()) continue;
            Child child{c["folder"].get<std::string>(), {}};
            // The folder name is later joined to root_, so something like "../x" must not get
            // through. Entries beyond kMaxChildren are dropped.
            if (!isChildFolderName(child.folder) || found.size() >= kMaxChildren ||
                std::find(found.begin(), found.end(), child) != found.end())
                continue;
            if (c.contains("avatar") && c["avatar"].is_string()) child.avatar = c["avatar"];
            found.push_back(child);
        }
        if (j.contains("current") && j["current"].is_string()) current = j["current"];
    }
    if (found.empty()) {
        std::string aside =
            files_.setAside(index, Folder::Documents,
                            ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))));
        console_.line(std::string(kChildrenIndex) + " is damaged; " +
                      (aside.empty() ? std::string("it could not be moved aside") : "kept as " + aside) +
                      " and made again from the children's folders");
        return false;
    }
    children_ = std::move(found);
    // If the stored name matches no child that was kept, the first child becomes current.
    current_ = 0;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].folder == current) current_ = i;
    return true;
}

// The children are the child folders found, in the order of their numbers; a device with none gets an
// empty first child.
void Family::rebuildIndex() {
    // Only the index stores the animals and who plays, so a rebuild loses both: avatars come back
    // empty and the first child is current.
    children_.clear();
    for (const auto& e : files_.list(root_, Folder::Documents))
        if (e.folder && isChildFolderName(e.name) && children_.size() < kMaxChildren)
            children_.push_back({e.name, {}});
    // Compared as numbers, since as text "child-10" would come before "child-2".
    std::sort(children_.begin(), children_.end(),
              [](const Child& a, const Child& b) { return childNumber(a.folder) < childNumber(b.folder); });
    if (children_.empty()) {
        children_.push_back({kFirstChildFolder, {}});
        files_.makeFolder(root_ + "/" + kFirstChildFolder, Folder::Documents);
    }
    current_ = 0;
    saveIndex();
}

// The callers in this class go on when saving fails, so the change then holds in memory only.
bool Family::saveIndex() {
    json list = json::array();
    for (const auto& c : children_) {
        json entry{{"folder", c.folder}};
        if (!c.avatar.empty()) entry["avatar"] = c.avatar;
        list.push_back(entry);
    }
    // The current child is stored by folder name, not position, so it is still found when
    // readIndex skips an entry before it.
    json j{{"children", list}, {"current", children_.empty() ? "" : children_[current_].folder}};
    std::string why;
    if (!files_.writeAtomic(root_ + "/" + kChildrenIndex, Folder::Documents, j.dump(), &why)) {
        console_.line(std::string("cannot save ") + kChildrenIndex + ": " + why);
        return false;
    }
    return true;
}

void Family::pointAtCurrent() {
    const std::string dir = folderPath(current_);
    if (!files_.pointDocumentsAt(dir)) console_.line("cannot open the child's folder " + dir);
}

std::string Family::freeFolderName() const {
    for (int n = 1;; ++n) {
        std::string name = kChildPrefix + std::to_string(n);
        // Takes the lowest free number: with child-1 and child-3 the answer is child-2. The disk
        // is checked as well as the list, so a new child does not inherit a folder the index does
        // not know.
        bool taken =
            std::any_of(children_.begin(), children_.end(), [&](const Child& c) { return c.folder == name; });
        if (!taken && !files_.isFolder(root_ + "/" + name, Folder::Documents)) return name;
    }
}

std::optional<std::size_t> Family::add(const std::string& avatar) {
    if (children_.size() >= kMaxChildren) {
        console_.line("there are already " + std::to_string(kMaxChildren) + " children on this device");
        return std::nullopt;
    }
    const std::string name = freeFolderName();
    // The folder is made before the child is listed, so a failure leaves the list as it was.
    if (!files_.makeFolder(root_ + "/" + name, Folder::Documents)) {
        console_.line("cannot make a folder for a new child in " + root_);
        return std::nullopt;
    }
    children_.push_back({name, avatar});
    saveIndex();
    return children_.size() - 1;
}

bool Family::switchTo(std::size_t child) {
    if (child >= children_.size()) return false;
    // Set before the two calls below, as both work from current_.
    current_ = child;
    saveIndex();
    pointAtCurrent();
    return true;
}

bool Family::remove(std::size_t child) {
    // This test must stay ahead of the removal: for a position out of range folderPath gives
    // root_, and the removal would then be aimed at the folder of all the children.
    if (child >= children_.size()) return false;
    const std::string folder = children_[child].folder;
    const bool wasCurrent = child == current_;
    // If this fails the child stays listed, so the removal can be tried again.
    if (!files_.remove(folderPath(child), Folder::Documents)) {
        console_.line("cannot remove every file of " + folderPath(child));
        return false;
    }
    files_.remove(root_ + "/" + exportFileName(folder), Folder::Documents);
    children_.erase(children_.begin() + static_cast<long>(child));
    // The list must not stay empty, so the last child is replaced by a new one with an empty
    // folder and no avatar.
    if (children_.empty()) {
        children_.push_back({freeFolderName(), {}});
        files_.makeFolder(folderPath(0), Folder::Documents);
    }
    // Keeps current_ on the same child after the erase. With current_ at 2, removing child 0 makes
    // it 1, removing child 3 leaves it at 2, and removing child 2 itself resets it to 0.
    if (wasCurrent)
        current_ = 0;
    else if (child < current_)
        --current_;
    saveIndex();
    pointAtCurrent();
    return true;
}

void Family::setAvatar(std::size_t child, const std::string& avatar) {
    if (child >= children_.size()) return;
    children_[child].avatar = avatar;
    saveIndex();
}

}  // namespace wordlark
