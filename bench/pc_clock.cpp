// The PC's clock in both time modes: an hour of virtual time with the timer at 70 Hz, and the
// processor time a real-time wait costs.
#include "pc/pc.h"
#include "tests/support/test_host.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

std::uint64_t Ticks70 = 0;

void CountAndEnd() {
    ++Ticks70;
    outp(0x20, 0x20);
}

void SeventyHertz() {
    setvect(8, CountAndEnd);
    outp(0x43, 0x36);
    outp(0x40, 0x95);
    outp(0x40, 0x42);
}

// One hour of PC time at 70 Hz (252,000 timer interrupts and as many retraces), virtual time.
void VirtualHourAt70Hz(benchmark::State& state) {
    TestHost host(TimeMode::Virtual);
    for (auto _ : state) {
        PcPowerOn(host);
        SeventyHertz();
        Ticks70 = 0;
        PcIdleUntil(3600ull * PitHz);
        benchmark::DoNotOptimize(Ticks70);
    }
    state.counters["interrupts"] = static_cast<double>(Ticks70);
}
BENCHMARK(VirtualHourAt70Hz)->Unit(benchmark::kMillisecond);

// Ten seconds of real time spent waiting at 70 Hz, as a program idling in its main loop does;
// reports the share of one core the process used meanwhile.
void RealTimeWaitCpu(benchmark::State& state) {
    TestHost host(TimeMode::Real);
    for (auto _ : state) {
        PcPowerOn(host);
        SeventyHertz();
        std::clock_t cpu = std::clock();
        while (PcNow() < 10ull * PitHz)
            PcIdle();
        double seconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        state.counters["cpu_percent"] = seconds / 10.0 * 100.0;
    }
}
BENCHMARK(RealTimeWaitCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
