#include "results.hpp"

#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

namespace {

std::set<std::filesystem::path> files_in(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        found.insert(entry.path());
    }
    return found;
}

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

ReportOnTheDrive::ReportOnTheDrive()
{
    const std::string output = GTEST_FLAG_GET(output);
    if (output.empty()) {
        return;
    }
    const std::size_t colon = output.find(':');
    format_ = output.substr(0, colon);
    named_ = colon == std::string::npos || colon + 1 == output.size() ? "test_detail." + format_
                                                                      : output.substr(colon + 1);
    folder_ = named_.back() == '/' || named_.back() == '\\';
    path_ = std::filesystem::absolute(native_path(named_));
    if (folder_) {
        there_before_ = files_in(path_);
    }
}

std::string ReportOnTheDrive::not_whole() const
{
    if (format_.empty()) {
        return {};
    }
    std::string why;
    if (!folder_) {
        why = not_whole_report(path_, format_);
    } else {
        why = "holds no new report";
        for (const std::filesystem::path& file : files_in(path_)) {
            if (there_before_.count(file) == 0) {
                why = not_whole_report(file, format_);
                break;
            }
        }
    }
    return why.empty() ? why
                       : "the report " + native_name(named_) + " that --gtest_output names " + why +
                             ": it could not be written whole, as on a full drive.";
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
           (flushed ? "a write failed" : std::strerror(error)) + "), as on a full drive.";
}
