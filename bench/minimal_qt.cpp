// The floor for any bilingual Qt program: one window, one label of Chinese and
// English text. Startup time and memory of Belvano are measured against it.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("波动计算器 Belvano wave calculator"));
    label.setWindowTitle(QStringLiteral("波动计算器Belvano"));
    label.show();
    return QApplication::exec();
}
