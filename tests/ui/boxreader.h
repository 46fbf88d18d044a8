#pragma once
// Reads and dismisses the real modal message box that an action opens.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

struct BoxReading {
    bool shown = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool applicationModal = false;
    // Whether the box's own label renders its text as markup (headings, links,
    // pictures), by the rule QLabel itself applies.
    bool rich = true;
};

// Runs action; when a message box comes up inside it, records what it shows
// and presses its OK button.
inline BoxReading RunAndReadBox(const std::function<void()>& action) {
    BoxReading reading;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || reading.shown)
            return;
        reading.shown = true;
        reading.text = box->text();
        reading.title = box->windowTitle();
        reading.icon = box->icon();
        reading.buttonCount = static_cast<int>(box->buttons().size());
        reading.applicationModal = box->windowModality() == Qt::ApplicationModal;
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            reading.text = label->text();
            reading.rich =
                label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
    poll.start();
    action();
    poll.stop();
    return reading;
}
