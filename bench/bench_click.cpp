// One button click's work: parse three fields, compute, format, rewrite them.

#include "calc/numtext.h"
#include "tests/ui/children.h"
#include "ui/UMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* gDir = nullptr;

void BM_ClickCalcF(benchmark::State& state) {
    TFrmMain window(gDir->filePath(QStringLiteral("belvano")).toStdString());
    for (auto _ : state) {
        Child<QLineEdit>(window, "EditHz")->setText(QStringLiteral("1"));
        Child<QLineEdit>(window, "EditV")->setText(QStringLiteral("340"));
        Child<QLineEdit>(window, "EditBochang")->setText(QStringLiteral("0.5"));
        window.BtnCalcFClick();
        benchmark::DoNotOptimize(window.Calc.dHz);
    }
}
BENCHMARK(BM_ClickCalcF);

// Reference in the same run: the field writes alone, which any click pays.
void BM_SetThreeFields(benchmark::State& state) {
    TFrmMain window(gDir->filePath(QStringLiteral("belvano")).toStdString());
    for (auto _ : state) {
        Child<QLineEdit>(window, "EditHz")->setText(QStringLiteral("1"));
        Child<QLineEdit>(window, "EditV")->setText(QStringLiteral("340"));
        Child<QLineEdit>(window, "EditBochang")->setText(QStringLiteral("0.5"));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetThreeFields);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
