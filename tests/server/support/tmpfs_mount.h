#pragma once
// A small tmpfs mounted on a fresh folder, for a disk that really fills up. Mounting needs root;
// available() says whether it worked (tests skip with a line otherwise). Unmounted at the end.
#include <cstddef>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace rankd::test {

class TmpfsMount {
public:
    explicit TmpfsMount(std::size_t bytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool available() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& path() const { return dir_.path(); }

    // Writes a filler file until the file system is full; returns its size.
    std::size_t fill();
    // Removes the filler file.
    void drain();

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace rankd::test
