/*
 * Silences the engine log, then runs the registered benchmarks; an unrecognized argument exits
 * with 1 beforehand.
 */
#include <benchmark/benchmark.h>

#include "engine/core/log.hpp"

int main(int argc, char** argv) {
  eng::log::setQuiet(true);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
