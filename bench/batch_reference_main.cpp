// polycryst-batch with the plain growth step on one thread: what the batch tool's
// speed is measured against, as whole processes (bench/batch_speed).

#include <iostream>
#include <string_view>
#include <vector>

#include "batch/batch.hpp"
#include "batch/options.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  polycryst::batch::ParseResult parsed = polycryst::batch::ParseArguments(args);
  if (!parsed.options) {
    std::cerr << "batch_reference: " << parsed.error << "\n";
    return 2;
  }
  parsed.options->plainStep = true;
  parsed.options->threads = 1;
  std::string error;
  polycryst::batch::Batch batch;
  if (!batch.Run(*parsed.options, error)) {
    std::cerr << "batch_reference: " << error << "\n";
    return 1;
  }
  return 0;
}
