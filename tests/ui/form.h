#pragma once
// A window's form, ui/<name>.ui, read from the file: the one place its
// geometry is written, which the tests hold the shown windows against.

#include <QFile>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QXmlStreamReader>
#include <QtGlobal>

struct FormWidget {
    QRect geometry; // relative to its parent, as the form writes it
    QSize maximumSize;
    QHash<QString, int> numbers; // its integer properties, dynamic ones too
};

// Every named widget of the form (the window itself included), by name.
inline QHash<QString, FormWidget> ReadForm(const QString& name) {
    QFile file(QStringLiteral(BELVANO_FORMS_DIR "/") + name + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no form %s", qPrintable(file.fileName()));
    QHash<QString, FormWidget> widgets;
    QList<QString> open; // the widgets around the reader, innermost last
    QString property;
    QXmlStreamReader xml(&file);
    auto number = [&xml] { return xml.readElementText().toInt(); };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            open.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto tag = xml.name();
        if (tag == QLatin1String("widget")) {
            open.append(xml.attributes().value(QLatin1String("name")).toString());
            widgets[open.last()];
        } else if (tag == QLatin1String("property")) {
            property = xml.attributes().value(QLatin1String("name")).toString();
        } else if (open.isEmpty()) {
            continue;
        } else if (tag == QLatin1String("rect") && property == QLatin1String("geometry")) {
            QRect& r = widgets[open.last()].geometry;
            while (xml.readNextStartElement()) {
                const auto field = xml.name().toString();
                const int value = number();
                if (field == QLatin1String("x"))
                    r.moveLeft(value);
                else if (field == QLatin1String("y"))
                    r.moveTop(value);
                else if (field == QLatin1String("width"))
                    r.setWidth(value);
                else
                    r.setHeight(value);
            }
        } else if (tag == QLatin1String("size") && property == QLatin1String("maximumSize")) {
            QSize& s = widgets[open.last()].maximumSize;
            while (xml.readNextStartElement()) {
                const bool width = xml.name() == QLatin1String("width");
                const int value = number();
                width ? s.setWidth(value) : s.setHeight(value);
            }
        } else if (tag == QLatin1String("number")) {
            widgets[open.last()].numbers[property] = number();
        }
    }
    if (xml.hasError())
        qFatal("form %s: %s", qPrintable(file.fileName()), qPrintable(xml.errorString()));
    return widgets;
}
