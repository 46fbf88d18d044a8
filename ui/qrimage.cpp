#include "ui/qrimage.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

QImage QrImage(const QByteArray& text, int size) {
    if (text.isEmpty() || text.contains('\0') || size <= 0)
        return {};
    const QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString picture = dir.filePath(QStringLiteral("qr.png"));
    QProcess tool;
    tool.start(QStringLiteral(BELVANO_PYTHON),
               {QStringLiteral(BELVANO_PICTURES_TOOL), QStringLiteral("qr"),
                QStringLiteral("--size"), QString::number(size), QString::fromUtf8(text), picture});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return {};
    return QImage(picture).convertToFormat(QImage::Format_RGB888);
}
