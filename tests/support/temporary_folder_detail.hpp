#pragma once

// What the temporary folder's shared code takes from each system's file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace temporary_folder_detail {

// Makes a new folder in `temporary`, of a name that no other process can
// pick and that is as long as RunFolder::name_length() says, and returns its
// path; failing, throws, naming the temporary folder and why.
std::string make_run_folder(const std::string& temporary);

// The length of every name that make_run_folder makes.
std::size_t run_folder_name_length();

// Makes the file `path`, which must be new, writes `text` into it as far as
// the drive takes it, and keeps it locked for this process alone: no other
// process can lock it until unlock() or this process's end. Failing,
// throws, naming the file and why.
std::intptr_t lock_new(const std::string& path, const std::string& text);

void unlock(std::intptr_t lock);

// Removes the file `path`, which `lock` holds, then lets the lock go: no
// other process can lock the file before it is gone.
void remove_locked(const std::string& path, std::intptr_t lock);

// Locks the file `path` for this process alone, as lock_new() does, where
// it is there and no process holds it locked, and returns the lock with
// what the file holds; otherwise nothing. A mark is short: of a longer
// file, no more than tells that it is none.
std::optional<std::pair<std::intptr_t, std::string>> lock_existing(const std::string& path);
constexpr std::size_t longest_text = 256;

// Makes an empty file in `folder`, of a name that starts with `stem` and
// that no other process can pick, and returns its path; failing, throws,
// naming the folder and why.
std::string make_unique_file_in(const std::string& folder, const std::string& stem);

} // namespace temporary_folder_detail
