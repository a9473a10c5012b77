// The timer service at 70 Hz: how long an hour of PC time takes in virtual time, and how much
// of a core a real-time wait costs while the service runs.
#include "pc/pc.h"
#include "tests/support/test_host.h"
#include "timer/timer.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

long RoutineCalls = 0;
void CountRoutine() {
    ++RoutineCalls;
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void RunService(benchmark::State& state, TimeMode mode, double seconds) {
    TestHost host(mode);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        PcPowerOn(host);
        TSInit();
        TSSetRate(70);
        TSSetRoutine(CountRoutine);
        RoutineCalls = 0;
        const double cpuStart = ProcessCpuSeconds();
        const timespec wallStart = [] {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            return ts;
        }();
        PcIdleUntil(PcNow() + static_cast<Ticks>(seconds * PitHz));
        timespec wallEnd{};
        clock_gettime(CLOCK_MONOTONIC, &wallEnd);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += static_cast<double>(wallEnd.tv_sec - wallStart.tv_sec) +
                static_cast<double>(wallEnd.tv_nsec - wallStart.tv_nsec) * 1e-9;
        TSDone();
        benchmark::DoNotOptimize(RoutineCalls);
    }
    state.counters["routine_calls"] = static_cast<double>(RoutineCalls);
    state.counters["cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}

// One hour of PC time, 252,000 ticks: the target is well under a second.
void BM_TimerServiceHourVirtual(benchmark::State& state) {
    RunService(state, TimeMode::Virtual, 3600.0);
}
BENCHMARK(BM_TimerServiceHourVirtual)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three seconds of real time: the target is under 1% of a core.
void BM_TimerServiceRealWait(benchmark::State& state) {
    RunService(state, TimeMode::Real, 3.0);
}
BENCHMARK(BM_TimerServiceRealWait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
