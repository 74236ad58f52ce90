#include "driver/driver_choice.h"

#include <cstdlib>
#include <variant>

#include "data/profile.h"
#include "driver/loaded_driver.h"
#include "driver/simulated_board.h"

namespace kurvo {

std::filesystem::path chosen_driver_library(const std::filesystem::path& config_folder)
{
    if (const char* library = std::getenv("KURVO_DRIVER"); library != nullptr && *library != '\0')
        return library;
    return get_private_profile_string("Driver", "Library", "", 4096,
                                      config_folder / "analog.ini");
}

DriverChoice open_board_driver(const Clock& clock, const std::filesystem::path& config_folder)
{
    const std::filesystem::path library = chosen_driver_library(config_folder);
    DriverChoice choice;
    if (!library.empty()) {
        auto loaded = LoadedDriver::load(library);
        if (auto* driver = std::get_if<std::unique_ptr<LoadedDriver>>(&loaded)) {
            choice.driver = std::move(*driver);
            return choice;
        }
        choice.problem = std::get<std::string>(loaded) + "\n模擬ボードで動作します。";
    }
    choice.driver = std::make_unique<SimulatedBoard>(clock, config_folder);
    return choice;
}

}  // namespace kurvo
