#include "temporary_folder.hpp"

#include "scratch.hpp"
#include "suite_paths.hpp"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iterator>
#include <numeric>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>

std::string temporary_variables_in_words()
{
    const std::vector<std::string>& variables = temporary_variables();
    return std::accumulate(
        std::next(variables.begin()), variables.end(), variables.front(),
        [](const std::string& named, const std::string& variable) { return named + " and " + variable; });
}

Environment temporary_folder_at(const std::string& folder)
{
    const std::vector<std::string>& variables = temporary_variables();
    Environment changes(variables.size());
    std::transform(variables.begin(), variables.end(), changes.begin(), [&](const std::string& variable) {
        return Environment::value_type{variable, folder};
    });
    return changes;
}

std::string eight_hex_digits(std::uint32_t number)
{
    constexpr int digits = 8;
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(digits) << number;
    return text.str();
}

std::optional<std::uint32_t> maker_of(const std::string& name)
{
    // A stem of the suite's, the maker's id in eight hex digits, then what
    // makes the name unique: a count, as on Windows, or mkstemp's letters.
    static const std::regex unique(
        R"(main6(-[a-z]+)+-([0-9a-f]{8})-([0-9a-f]{8}\.tmp|[0-9A-Za-z]{6})(\.d)?)");
    std::smatch match;
    if (!std::regex_match(name, match, unique)) {
        return std::nullopt;
    }
    constexpr int hex = 16;
    return static_cast<std::uint32_t>(std::stoul(match[2].str(), nullptr, hex));
}

std::string made_for(const std::string& name, std::uint32_t maker)
{
    const std::optional<std::uint32_t> made_by = maker_of(name);
    if (!made_by) {
        throw std::invalid_argument(name + " is no name that make_unique_file makes");
    }
    std::string renamed = name;
    const std::string digits = eight_hex_digits(*made_by);
    renamed.replace(renamed.rfind(digits), digits.size(), eight_hex_digits(maker));
    return renamed;
}

void remove_what_ended_runs_left()
{
    std::string folder;
    try {
        folder = temporary_folder_path();
    } catch (const std::runtime_error&) {
        return; // the check before the cases says why there is none
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(native_path(folder), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::optional<std::uint32_t> maker = maker_of(utf8_path(entries->path().filename()));
        if (!maker || process_runs(*maker)) {
            continue;
        }
        std::error_code ignored;
        if (entries->is_directory(ignored)) {
            try {
                remove_folder(utf8_path(entries->path()));
            } catch (const std::runtime_error&) { // NOLINT(bugprone-empty-catch): a later run tries again
            }
        } else {
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}
