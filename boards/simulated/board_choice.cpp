#include "boards/simulated/board_choice.h"

#include <memory>

#include "boards/simulated/simulated_board.h"

namespace kurvo {

DriverChoice open_board_driver(const Clock& clock, const std::filesystem::path& config_folder)
{
    return open_board_driver(config_folder, [&] {
        return std::make_unique<SimulatedBoard>(clock, config_folder);
    });
}

}  // namespace kurvo
