/*
 * Passes the arguments after the program's name, the standard streams and standard input's
 * descriptor to runTool.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "simulator.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return kiv::sim::runTool(args, std::cin, std::cout, std::cerr, STDIN_FILENO);
}
