#pragma once
// The files port: the three folders the app knows and whole-file reads and writes in them. Saves are
// atomic on every backend: a crash, a full disk or a closed browser tab finds the old content or the new,
// never a mixture. Backends differ in where documents live (a folder on the desktop, the browser's
// storage on the web); nothing above the engine needs to know which.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class Folder { Resource, Documents, Temporary };

// Who may read a saved file: everyone who may read the folder, or its owner only (secrets).
enum class Access { Shared, OwnerOnly };

// What reading a file only its owner may read found.
struct PrivateRead {
    enum class Status { Ok, Missing, Unreadable };
    Status status = Status::Missing;
    std::string content;     // set when Ok (at most the bytes asked for)
    bool tightened = false;  // others could read the file; it has been made private
};

// What became of a file offered to the user.
enum class Offered {
    KeptInPlace,  // the file stays where it was written (the desktop): the user finds it there
    Downloaded,   // the user was handed a copy (the browser's download)
    Failed,
};

class Files {
public:
    virtual ~Files() = default;

    virtual const std::string& dir(Folder folder) const = 0;
    // The full name of `name` in `folder`; an absolute name is returned as it is.
    std::string path(const std::string& name, Folder folder) const;

    virtual std::optional<std::string> read(const std::string& name, Folder folder) const = 0;
    virtual bool exists(const std::string& name, Folder folder) const = 0;
    // Atomic replace; false (and the old file untouched) on any failure, with the reason in `error`.
    // The saved file is persisted: no `persist` call is needed after it.
    virtual bool writeAtomic(const std::string& name, Folder folder, const std::string& content,
                             std::string* error = nullptr, Access access = Access::Shared) = 0;
    // Reads at most `maxBytes` of a file that must be a plain file (not a link or a folder) readable by
    // its owner only; a file that others can read is made private first.
    virtual PrivateRead readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) = 0;
    // Moves a file aside under a new name in the same folder; the new name, or empty on failure.
    virtual std::string setAside(const std::string& name, Folder folder, const std::string& suffix) = 0;
    // Removes the temporary files that saves interrupted by an earlier run left in the folder; returns how
    // many went.
    virtual int removeInterruptedWrites(Folder folder) = 0;
    // A document was changed by other means than `writeAtomic` (the database, a picture the renderer
    // wrote, a download): keep it. Nothing to do where every write is already durable (the desktop);
    // the web writes its document store through.
    virtual void persist(const std::string& /*name*/, Folder /*folder*/) {}
    // Files of the resource folder that were asked for (pictures, sounds, faces) and have not arrived
    // yet. Always 0 where the folder is at hand (the desktop); on the web it is fetched as the screens
    // need it, and a screen change waits while this is above 0, so no screen shows a missing picture.
    virtual int resourcesArriving() const { return 0; }

    // Folders of their own inside a folder. Names may hold "/" (a file inside a subfolder).
    struct Entry {
        std::string name;
        bool folder = false;
    };
    // The entries of the subfolder `name` ("" for the folder itself), sorted by name; empty when missing.
    virtual std::vector<Entry> list(const std::string& name, Folder folder) const = 0;
    virtual bool isFolder(const std::string& name, Folder folder) const = 0;
    // Creates the subfolder (and those above it); true when it exists afterwards.
    virtual bool makeFolder(const std::string& name, Folder folder) = 0;
    // Renames a file or a folder inside `folder` in one step that a crash cannot cut in two, and keeps the
    // change. Never replaces: false when `to` exists, or on any failure, with the reason in `error`.
    virtual bool move(const std::string& from, const std::string& to, Folder folder,
                      std::string* error = nullptr) = 0;
    // Removes a file, or a folder with everything in it; true when nothing of it is left (also when it was
    // not there).
    virtual bool remove(const std::string& name, Folder folder) = 0;
    // Points the documents folder at another folder (created when missing): every later name in the
    // documents folder is looked up there. False, and nothing changed, when it cannot be made.
    virtual bool pointDocumentsAt(const std::string& dir) = 0;

    // Offers a saved file (`path`, absolute) to the user under `downloadName`: the browser downloads it;
    // where the files are the user's own (the desktop) it stays where it is.
    virtual Offered offerToUser(const std::string& /*path*/, const std::string& /*downloadName*/) {
        return Offered::KeptInPlace;
    }
};

// A files port whose three folders are paths in a file system (the desktop's disk, the browser's
// toolchain file system): keeps them and answers `dir`.
class FolderFiles : public Files {
public:
    FolderFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
        : resource_(std::move(resourceDir)),
          documents_(std::move(documentsDir)),
          temporary_(std::move(temporaryDir)) {}

    const std::string& dir(Folder folder) const override;
    std::vector<Entry> list(const std::string& name, Folder folder) const override;
    bool isFolder(const std::string& name, Folder folder) const override;
    bool makeFolder(const std::string& name, Folder folder) override;
    bool move(const std::string& from, const std::string& to, Folder folder,
              std::string* error = nullptr) override;
    bool remove(const std::string& name, Folder folder) override;
    bool pointDocumentsAt(const std::string& dir) override;

private:
    std::string resource_, documents_, temporary_;
};

// Reads a whole file by absolute path (the settings file, scripts); nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace engine
