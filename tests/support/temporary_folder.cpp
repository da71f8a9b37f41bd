/*
 * Turns the system's list of variables into text for a user and into environment changes, so that
 * both follow the same list.
 */
#include "temporary_folder.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>

std::string temporary_variables_named()
{
    const std::vector<std::string>& variables = temporary_variables();
    // The first name is the starting value, so a single one gets no "and"; the list must not be
    // empty.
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
