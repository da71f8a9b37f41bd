// The parts of the child runner that do not depend on the system.

#include "child_process.hpp"
#include "child_process_detail.hpp"
#include "time_limits.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

ChildResult run_child(const std::string& program, const ChildOptions& options)
{
    // A suite that a case starts is a run of its own, not a shard of a run
    // split up, as this one may be: GoogleTest's shard variables stay here.
    ChildOptions own = options;
    own.environment.insert(own.environment.begin(), {{"GTEST_TOTAL_SHARDS", std::nullopt},
                                                     {"GTEST_SHARD_INDEX", std::nullopt},
                                                     {"GTEST_SHARD_STATUS_FILE", std::nullopt}});
    const std::chrono::milliseconds limit = scaled(options.timeout);
    const auto start = std::chrono::steady_clock::now();
    ChildResult result = child_process_detail::run_within(program, own, limit);
    if (result.timed_out) {
        result.stopped = stopped_at_limit(
            program, limit,
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
    }
    return result;
}

namespace child_process_detail {

void write_all(std::FILE* file, const std::string& text)
{
    // The child reads the file through its own descriptor or handle, not this stream's buffer, so
    // text left unflushed would be missing from its input.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        const int error = errno;
        throw std::runtime_error(std::string("cannot write a temporary file: ") + std::strerror(error));
    }
    std::rewind(file);
}

std::string read_all(std::FILE* file)
{
    constexpr std::size_t chunk_size = 4096;
    std::array<char, chunk_size> chunk{};
    std::string text;
    // The child's writes move the file position that this stream shares, so reading without this
    // would start after its output.
    std::rewind(file);
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        text.append(chunk.data(), count);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(file) != 0) {
        const int error = errno;
        throw std::runtime_error(std::string("cannot read back a temporary file: ") + std::strerror(error));
    }
    return text;
}

} // namespace child_process_detail

std::vector<std::string> merged_environment(std::vector<std::string> variables, const Environment& changes)
{
    for (const auto& change : changes) {
        const auto named = [&change](const std::string& entry) {
            // Windows' entries such as "=C:=C:\dir" keep their leading '='.
            return child_process_detail::same_name(entry.substr(0, entry.find('=', 1)), change.first);
        };
        // Erasing comes first even when a value is set: A=1 and A=2 with the change A=3 leave just
        // A=3, at the end.
        variables.erase(std::remove_if(variables.begin(), variables.end(), named), variables.end());
        // An empty value still adds "NAME=", unlike std::nullopt.
        if (change.second) {
            variables.push_back(change.first + "=" + *change.second);
        }
    }
    return variables;
}
