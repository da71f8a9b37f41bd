#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// What a user is told when a program of the suite could not be started:
// from a folder so deep that Windows cannot start it, that it is too deep.
std::string start_failure(const std::string& program, const std::string& reason);

// The room that the cases need in the temporary folder, in bytes, and what
// a user is told where the folder has less: `available` is the system's
// figure, or nothing where the system cannot tell, and then the folder is
// made to hold that much for a moment. The folder is the temporary folder,
// as the user is to read its name.
std::uintmax_t room_needed();
// `needed` is room_needed() but in the tests of the weighing itself.
std::string room_shortage(const std::string& folder, std::optional<std::uintmax_t> available,
                          std::uintmax_t needed = room_needed());

// The first folder that is not there on the way from the root to `folder`,
// as `there` tells: the one that must be made first. A root is as far as
// it goes, even one that is not there, as a drive that is not.
std::filesystem::path first_missing_folder(const std::filesystem::path& folder,
                                           const std::function<bool(const std::filesystem::path&)>& there);

// Why the cases cannot run from where the test program is (a file of the
// suite missing, no temporary folder to use, a program that cannot start),
// in one message, or nothing when they can.
std::string suite_cannot_run();

// Where the temporary folder has less room now than the cases need, what a
// user is told of it, as room_shortage() says it; otherwise nothing.
std::string room_run_out();
