#pragma once

#include <filesystem>
#include <string>

namespace kurvo {

// A driver library runs as the operator, so only the operator and root may
// be able to change it: the file and the folder it lies in (and, for a
// link, the folder of the link) must belong to one of them and must not be
// writable by group or others. Says in Japanese why a library fails that,
// or returns empty when it passes.
std::string library_permission_problem(const std::filesystem::path& library);

}  // namespace kurvo
