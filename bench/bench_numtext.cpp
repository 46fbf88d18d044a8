// ParseNumber and FormatNumber against the standard library's conversions, on
// one fixed set of field contents: short typed numbers and 15-digit results.
// Both also in the software extended format beside the unit's.

#include "calc/numtext.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Inputs {
    std::vector<double> values;
    std::vector<std::string> texts; // the same values as the calculator writes them
};

const Inputs& MixedInputs() {
    static const Inputs inputs = [] {
        Inputs made;
        std::mt19937_64 random(20230);
        std::uniform_int_distribution<int> digits(1, 6);
        std::uniform_int_distribution<int> decade(-12, 12);
        std::uniform_real_distribution<double> mantissa(1, 10);
        for (int i = 0; i < 1000; ++i) {
            double value;
            if (i % 2 == 0) {
                // What users type: a few digits, sometimes with a fraction.
                const int places = static_cast<int>(random() % 4);
                value = static_cast<double>(
                            random() % static_cast<std::uint64_t>(std::pow(10, digits(random)))) /
                        std::pow(10, places);
            } else {
                // What the buttons write back: full precision over a wide range.
                value = mantissa(random) * std::pow(10, decade(random) * (i % 3 == 0 ? 25 : 1));
            }
            if (random() % 8 == 0)
                value = -value;
            made.values.push_back(value);
            made.texts.push_back(FormatNumber(value, '.'));
        }
        return made;
    }();
    return inputs;
}

void BM_ParseNumber(benchmark::State& state) {
    const auto& texts = MixedInputs().texts;
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(ParseNumber(text, '.'));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ParseNumber);

// The same conversions in a chosen extended type: SoftExtended, or long
// double where it is the format.
template <class X> void BM_ParseNumberIn(benchmark::State& state) {
    const auto& texts = MixedInputs().texts;
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(ParseNumberIn<X>(text, '.'));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK_TEMPLATE(BM_ParseNumberIn, SoftExtended);
#if BELVANO_HARDWARE_EXTENDED
BENCHMARK_TEMPLATE(BM_ParseNumberIn, long double);
#endif

template <class X> void BM_FormatNumberIn(benchmark::State& state) {
    const auto& values = MixedInputs().values;
    for (auto _ : state) {
        for (double value : values)
            benchmark::DoNotOptimize(FormatNumberIn<X>(value, '.'));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK_TEMPLATE(BM_FormatNumberIn, SoftExtended);
#if BELVANO_HARDWARE_EXTENDED
BENCHMARK_TEMPLATE(BM_FormatNumberIn, long double);
#endif

void BM_strtold(benchmark::State& state) {
    const auto& texts = MixedInputs().texts;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            char* end = nullptr;
            benchmark::DoNotOptimize(std::strtold(text.c_str(), &end));
            benchmark::DoNotOptimize(end);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_strtold);

void BM_FormatNumber(benchmark::State& state) {
    const auto& values = MixedInputs().values;
    for (auto _ : state) {
        for (double value : values)
            benchmark::DoNotOptimize(FormatNumber(value, '.'));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FormatNumber);

void BM_snprintf_Lg(benchmark::State& state) {
    const auto& values = MixedInputs().values;
    char buffer[64];
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(
                std::snprintf(buffer, sizeof buffer, "%.15Lg", static_cast<long double>(value)));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_snprintf_Lg);

void BM_to_chars(benchmark::State& state) {
    const auto& values = MixedInputs().values;
    char buffer[64];
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, value,
                                                   std::chars_format::general, 15));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_to_chars);

// to_chars as the calculator would need it: the text in a std::string.
void BM_to_chars_string(benchmark::State& state) {
    const auto& values = MixedInputs().values;
    char buffer[64];
    for (auto _ : state) {
        for (double value : values) {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                              std::chars_format::general, 15);
            benchmark::DoNotOptimize(std::string(buffer, result.ptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_to_chars_string);

} // namespace

BENCHMARK_MAIN();
