#pragma once
// The children of one device. The documents folder holds one folder per child ("child-1", "child-2", ...),
// each exactly the documents folder a single child had (player files, quiz database, photo, key, learning
// record, settings), and the index `children.json` that lists them, with each one's animal and who plays
// now. Switching points the files port's documents folder at another child's folder; nothing else learns
// that there are several children.
//
// A device from before there were several children has its child's files straight in the documents
// folder (kChildFiles and the photo). The first start moves them into "child-1.moving" one by one, renames
// that folder to "child-1" and only then writes the index; each step is a rename, so a start that finds no
// index finishes whatever an interrupted move left, and nothing is lost.
#include <optional>
#include <string>
#include <vector>

#include "app/child_settings.h"
#include "engine/console.h"
#include "engine/ports/files.h"
#include "net/player_key.h"

namespace wordlark {

inline constexpr const char* kChildrenIndex = "children.json";
inline constexpr const char* kFirstChildFolder = "child-1";
inline constexpr const char* kMovingSuffix = ".moving";
inline constexpr std::size_t kMaxChildren = 8;

struct Child {
    std::string folder;  // "child-N", under the documents folder
    std::string avatar;  // an animal's picture in the resource folder; empty: the photo, or none chosen
    bool operator==(const Child&) const = default;
};

class Family {
public:
    Family(engine::Files& files, engine::Console& console);

    // Once per start, before anything reads the documents folder: finishes or makes the move of a
    // single child's folder, reads the index (a damaged one is set aside and rebuilt from the folders) and
    // points the documents folder at the current child's folder.
    void open();

    const std::vector<Child>& children() const { return children_; }
    std::size_t current() const { return current_; }
    const Child& currentChild() const { return children_[current_]; }
    // The documents folder the family lives in (the one the app was started with).
    const std::string& root() const { return root_; }
    // The full name of a child's folder.
    std::string folderPath(std::size_t child) const;

    // A new child with an empty folder (the loading step seeds it); nothing when there are already
    // kMaxChildren or the folder cannot be made. The current child stays.
    std::optional<std::size_t> add(const std::string& avatar = {});
    // Points the documents folder at the child's folder and records the choice. False when out of range.
    bool switchTo(std::size_t child);
    // Removes the child's folder with everything in it and the child from the index. When it was the
    // only child, a new empty first child takes its place; when it was the current one, the first
    // remaining child becomes current (and the documents folder points there).
    bool remove(std::size_t child);
    void setAvatar(std::size_t child, const std::string& avatar);

private:
    bool readIndex();
    void rebuildIndex();
    bool saveIndex();
    // A single child's files left straight in the documents folder, or a move of them that was cut short.
    bool needsMove() const;
    void moveSingleChild();
    std::vector<std::string> looseFiles() const;
    std::string freeFolderName() const;
    void pointAtCurrent();

    engine::Files& files_;
    engine::Console& console_;
    std::string root_;
    std::vector<Child> children_;
    std::size_t current_ = 0;
};

// The files of a child's folder by name, besides the photo ("<player id>.jpg"): the player files, the quiz
// database, the key, the learning record and the settings. Only these (with their set-aside copies and a
// database's journal) are moved from a folder of before; anything else there is left where it is.
inline constexpr const char* kChildFiles[] = {
    "playerinfo.json", "levels.json",      "ranking_data.json", "voc.sqlite",
    kPlayerKeyFile,    kChildSettingsFile, "learning.sqlite",
};
bool isChildFile(const std::string& name);

// Export files the parent area writes beside the children's folders: "wordlark-export-" + folder + ".json".
std::string exportFileName(const std::string& childFolder);
bool isExportFile(const std::string& name);

}  // namespace wordlark
