/*
 * Settles which board driver the program runs. open_board_driver takes a path from the environment
 * or, failing that, from the board's INI file, and has it checked in order of risk: that it is a
 * regular file, who may change it, then a trial load in a child process. Only after that is the
 * library loaded here. A failure at any step becomes a text for the operator, and the built-in
 * board is made instead.
 */
#include "driver/driver_choice.h"

#include <cstdlib>
#include <variant>

#include "base/profile.h"
#include "driver/library_permissions.h"
#include "driver/library_trial.h"
#include "driver/loaded_driver.h"

namespace kurvo {

namespace {

constexpr const char* kSection = "Driver";
constexpr const char* kLibraryKey = "Library";
// Long enough for any path the system can open.
constexpr std::size_t kPathBuffer = 4096;

}  // namespace

std::string driver_library_from_environment()
{
    const char* library = std::getenv("KURVO_DRIVER");
    return library != nullptr ? library : "";
}

std::filesystem::path stored_driver_library(const std::filesystem::path& ini_file)
{
    return get_private_profile_string(kSection, kLibraryKey, "", kPathBuffer, ini_file);
}

bool store_driver_library(const std::filesystem::path& ini_file,
                          const std::filesystem::path& library)
{
    return write_private_profile_string(kSection, kLibraryKey, library.string(), ini_file);
}

std::filesystem::path chosen_driver_library(const std::filesystem::path& config_folder)
{
    // A variable set to nothing looks the same as one that is not set, so in both cases the INI
    // file decides.
    if (std::string library = driver_library_from_environment(); !library.empty())
        return library;
    return stored_driver_library(config_folder / "analog.ini");
}

std::string driver_library_problem(const std::filesystem::path& library,
                                   const std::filesystem::path& check_program)
{
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as not found instead of
    // throwing.
    if (!std::filesystem::is_regular_file(library, error))
        return "アナログドライバ " + library.string() + " が見つかりません。";
    // This has to come before the trial, which already runs the library's code, though in another
    // process.
    if (std::string why = library_permission_problem(library); !why.empty()) return why;
    return try_driver_library(check_program, library);
}

DriverChoice open_board_driver(const std::filesystem::path& config_folder,
                               const std::filesystem::path& check_program,
                               const BuiltInBoard& built_in)
{
    const std::filesystem::path library = chosen_driver_library(config_folder);
    DriverChoice choice;
    if (!library.empty()) {
        std::string problem = driver_library_problem(library, check_program);
        if (problem.empty()) {
            auto loaded = LoadedDriver::load(library);
            if (auto* driver = std::get_if<std::unique_ptr<LoadedDriver>>(&loaded)) {
                choice.driver = std::move(*driver);
                return choice;
            }
            // A library that passed the trial can still fail to load here; its reason then takes
            // the same way to the fallback.
            problem = std::get<std::string>(loaded);
        }
        choice.problem = problem + "\n模擬ボードで動作します。";
    }
    choice.driver = built_in();
    return choice;
}

}  // namespace kurvo
