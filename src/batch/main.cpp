/*
 * Hands every argument but the program name to RunCommandLine, and turns running out of memory
 * into a message and status 1.
 */
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "batch/batch.hpp"

int main(int argc, char** argv) {
  try {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return polycryst::batch::RunCommandLine(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "polycryst-batch: out of memory\n";
    return 1;
  }
}
