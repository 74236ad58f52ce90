/*
 * Passes the folder and check program to the general overload, with a factory that builds the
 * simulated board and gives it the same check program before returning it.
 */
#include "boards/simulated/board_choice.h"

#include <memory>

#include "boards/simulated/simulated_board.h"

namespace kurvo {

DriverChoice open_board_driver(const Clock& clock, const std::filesystem::path& config_folder,
                               const std::filesystem::path& check_program, uint64_t noise_seed)
{
    return open_board_driver(config_folder, check_program, [&] {
        auto board = std::make_unique<SimulatedBoard>(clock, config_folder, noise_seed);
        board->set_driver_check(check_program);
        return board;
    });
}

}  // namespace kurvo
