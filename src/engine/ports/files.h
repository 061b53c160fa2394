#pragma once
// The files port: the three folders the app knows and whole-file reads and writes in them. Saves are
// atomic on every backend: a crash, a full disk or a closed browser tab finds the old content or the new,
// never a mixture. Backends differ in where documents live (a folder on the desktop, the browser's
// storage on the web); nothing above the engine needs to know which.
#include <optional>
#include <string>
#include <utility>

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
    // Removes a file; true when it is gone (also when it was not there).
    virtual bool remove(const std::string& name, Folder folder);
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
};

// A files port whose three folders are paths in a file system (the desktop's disk, the browser's
// toolchain file system): reads, checks, moving aside and removing, and saves as a temporary file renamed
// over the old one. A backend whose file system promises more overrides the save and the private read
// (the desktop flushes every save to the disk and keeps secrets from other users); one that keeps the
// documents elsewhere too is told of every change through `changed` (the browser writes them through to
// its storage).
class FolderFiles : public Files {
public:
    // Creates the documents and temporary folders when they are missing. A save's temporary file is the
    // file's own name and `saveSuffix`.
    FolderFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir,
                std::string saveSuffix = ".tmp-save");

    const std::string& dir(Folder folder) const override;
    std::optional<std::string> read(const std::string& name, Folder folder) const override;
    bool exists(const std::string& name, Folder folder) const override;
    bool writeAtomic(const std::string& name, Folder folder, const std::string& content,
                     std::string* error = nullptr, Access access = Access::Shared) override;
    // A file the owner may read, where the file system has no other users to keep it from.
    PrivateRead readPrivate(const std::string& name, Folder folder, std::size_t maxBytes) override;
    std::string setAside(const std::string& name, Folder folder, const std::string& suffix) override;
    bool remove(const std::string& name, Folder folder) override;
    int removeInterruptedWrites(Folder folder) override;
    void persist(const std::string& name, Folder folder) override;

protected:
    // Something in the folders changed: a save, a file moved aside or removed, a `persist`. Nothing to do
    // where the folders are all there is.
    virtual void changed() {}
    // Whether a file of the folder is a save's temporary file, left by a save that was interrupted.
    virtual bool isInterruptedWrite(const std::string& fileName) const;

private:
    std::string resource_, documents_, temporary_;
    std::string saveSuffix_;
};

// Atomic replace by path: `content` into `path` + `temporarySuffix` beside it (its folder made when
// missing), then renamed over `path`. False, with the reason in `error`, and the old file untouched on any
// failure.
bool replaceFile(const std::string& path, const std::string& content, const std::string& temporarySuffix,
                 std::string* error = nullptr);

// Reads a whole file by absolute path (the settings file, scripts); nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace engine
