#pragma once

// Files and folders of a case's own in the temporary folder, gone with it.

#include <cstddef>
#include <string>
#include <vector>

// A new, empty file in the temporary folder, of a name that starts with the
// stem and that no other process can pick; it goes when this does, and a
// clean-up that fails fails the case.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& stem);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes a folder that must be new: one that is there already is an error,
// never taken over.
void make_new_folder(const std::string& path);

// The names of what a folder holds, sorted.
std::vector<std::string> names_in(const std::string& folder);

// Removes the folder and all that it holds, read-only files included;
// throws when it cannot.
void remove_folder(const std::string& path);

// A new folder of a name that no other process can pick, in the temporary
// folder; it goes, with all that it holds, when this does, and a clean-up
// that fails fails the case.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

    // The length of every such folder's name, in characters.
    static std::size_t name_length();

private:
    // The folder takes its name from a file that is unique already.
    ScratchFile marker_;
    std::string path_;
};
