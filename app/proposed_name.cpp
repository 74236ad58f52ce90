/*
 * Finds a running number whose data file names are unused in a folder. The folder is listed once
 * into a set of lower-case names, and each candidate is looked up there.
 */
#include "app/proposed_name.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <system_error>

#include "base/number_text.h"

namespace kurvo {
namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

int16_t free_sample_number(const std::filesystem::path& folder, int16_t from)
{
    std::set<std::string> names;
    // Errors are not thrown but end the listing; a folder that cannot be opened leaves the set
    // empty, so `from` comes back unchanged.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        names.insert(lower(it->path().filename().string()));

    const auto taken = [&names](int16_t number) {
        const std::string stem = "cv" + format_number(number, "####");
        return names.count(stem + ".esv") + names.count(stem + ".csv") +
                   names.count(stem + ".txt") >
               0;
    };
    int16_t number = from;
    while (number < INT16_MAX && taken(number)) ++number;
    return number;
}

}  // namespace kurvo
