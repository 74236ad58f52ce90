/*
 * Passes the arguments after the program name to run_peaks_command() and returns its exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "analysis/peaks_command.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return kurvo::run_peaks_command(args, std::cout, std::cerr);
}
