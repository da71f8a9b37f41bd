#include "results.hpp"

#include "gtest_internals.hpp"
#include "preflight.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Why the file does not hold a whole report, or nothing: a report ends as
// GoogleTest ends it, after its last case.
std::string not_whole_report(const std::filesystem::path& file, const std::string& format)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return "is not there";
    }
    if (!std::filesystem::is_regular_file(file, error)) {
        return "is no file, which could hold it";
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The last line, which Windows ends with CRLF, as GoogleTest writes it
    // in text mode.
    const std::string end = format == "json" ? "}" : "</testsuites>";
    std::string tail(std::min<std::uintmax_t>(size, end.size() + 2), '\0');
    std::ifstream stream(file, std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(size - tail.size()));
    stream.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.erase(tail.find_last_not_of("\r\n") + 1);
    if (!stream || tail.size() < end.size() || tail.compare(tail.size() - end.size(), end.size(), end) != 0) {
        return "holds " + std::to_string(size) + " bytes, and stops short of its end";
    }
    return {};
}

} // namespace

Report::Report(std::string asked_by) : asked_by_(std::move(asked_by))
{
    // GoogleTest writes no report in a format that it does not know.
    if (GTEST_FLAG_GET(output).empty() ||
        testing::UnitTest::GetInstance()->listeners().default_xml_generator() == nullptr) {
        return;
    }
    format_ = testing::internal::UnitTestOptions::GetOutputFormat();
    const std::filesystem::path file =
        native_path(testing::internal::UnitTestOptions::GetAbsolutePathToOutputFile());
    path_ = utf8_path(std::filesystem::absolute(file).lexically_normal());
}

std::string Report::cannot_be_written()
{
    if (format_.empty()) {
        return {};
    }
    const std::filesystem::path file = native_path(path_);
    const std::string report = "the report " + path_ + " that " + asked_by_ + " names";
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        return report + " is a folder; name a file, as " + join_path(path_, "report.xml") + ".";
    }
    // The folders that GoogleTest would make, from the first that is not
    // there to the report's own.
    const auto there = [](const std::filesystem::path& path) {
        std::error_code unknown;
        return std::filesystem::exists(path, unknown);
    };
    std::vector<std::string> missing;
    if (!there(file.parent_path())) {
        const std::filesystem::path first = first_missing_folder(file.parent_path(), there);
        for (std::filesystem::path folder = file.parent_path(); folder != first.parent_path();
             folder = folder.parent_path()) {
            missing.push_back(utf8_path(folder));
        }
    }
    std::string why;
    std::vector<std::string> made;
    for (auto folder = missing.rbegin(); folder != missing.rend() && why.empty(); ++folder) {
        if (std::filesystem::create_directory(native_path(*folder), error)) {
            made.push_back(*folder);
        } else if (error) {
            why = "cannot make the folder " + *folder + " for " + report + " (" + error.message() +
                  "). Name a report in another folder.";
        }
    }
    if (why.empty()) {
        const bool was_there = there(file);
        errno = 0;
        // As GoogleTest opens it, but to add to, so that a report that is
        // there stays as it is.
        if (std::FILE* stream = std::fopen(path_.c_str(), "a")) {
            static_cast<void>(std::fclose(stream));
            on_disk_ = std::filesystem::is_regular_file(file, error);
            if (!was_there && on_disk_) {
                std::filesystem::remove(file, error);
            }
        } else {
            why = "cannot write " + report + " (" + std::strerror(errno) + "). Name another file.";
        }
    }
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        std::filesystem::remove(native_path(*folder), error);
    }
    return why;
}

std::string Report::not_whole() const
{
    if (format_.empty() || !on_disk_) {
        return {};
    }
    const std::filesystem::path file = native_path(path_);
    const std::string why = not_whole_report(file, format_);
    if (why.empty()) {
        return {};
    }
    std::error_code unknown;
    const std::filesystem::space_info space = std::filesystem::space(file.parent_path(), unknown);
    return "the report " + path_ + " that " + asked_by_ + " names " + why +
           ": GoogleTest could not write it whole." +
           (!unknown && space.available == 0 ? " Its drive is full." : "");
}

std::string output_not_whole()
{
    std::cout.flush();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if ((flushed && std::ferror(stdout) == 0) || !standard_output_open()) {
        return {};
    }
    return std::string("its standard output could not all be written (") +
           (flushed ? "a write failed" : std::strerror(error)) + ").";
}
