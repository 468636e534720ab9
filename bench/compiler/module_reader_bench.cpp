// Reading and listing a module of the largest size a module can have.

#include <benchmark/benchmark.h>

#include <vector>

#include "compiler/module_bytes.h"
#include "compiler/module_listing.h"
#include "compiler/module_reader.h"

namespace qide {
namespace {

using B = ModuleByte;

// About 64 KB of declarations, assignments, calls and loops.
std::vector<uint8_t> LargeModule() {
  test::ModuleBytes m;
  m.Begin();
  m.Op(B::UsesList).Word(1);
  m.Var('i', 622).StringVar("80", 623);
  while (m.Size() < 65000) {
    m.Op(B::Assign).Word(622).Op(B::NumStart).VarRef(622).Letter('+').Op(B::Literal).Text("1").Op(B::NumEnd);
    m.Call(1).Str("count ").Op(B::Concat).Call(26).NumVar(622).Arg().Arg();
    m.Op(B::IfStmt).NumVar(622).Op(B::RelGreater).Num("10").Op(B::AndOp).VarRef(623).Op(B::RelEqual).Str("x");
    m.Begin().Op(B::Assign).Word(619).Num("1").VarRef(623).End();
  }
  m.End();
  return m.Module();
}

void BM_DecodeModule(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargeModule();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    DecodedModule d = DecodeModule(bytes);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeModule);

void BM_ListModule(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargeModule();
  const DecodedModule d = DecodeModule(bytes);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    std::string text = ModuleListing(d);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ListModule);

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
