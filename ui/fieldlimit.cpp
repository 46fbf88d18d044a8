#include "ui/fieldlimit.h"

#include "panel/calcpanel.h"
#include "panel/helpmenu.h"
#include "ui/ErrorBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace {

class LengthGuard final : public QValidator {
public:
    explicit LengthGuard(QLineEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& position) const override {
        if (EndAtLineBreak(input, position) && edit_->isModified()) {
            // Changed here, the text would be set anew and the edit's undo
            // history lost: the edit takes its old text back instead, and the
            // text before the break goes in as an insertion of its own.
            InsertLater(input);
            return Invalid;
        }
        if (input.size() <= kFieldMaxLength)
            return Acceptable;
        // setText clears the modified flag before it asks: the program's own text.
        if (!edit_->isModified()) {
            input.truncate(kFieldMaxLength);
            position = qMin(position, kFieldMaxLength);
            return Acceptable;
        }
        // The edit takes its old text back once this returns; the box waits
        // for the event loop, outside the edit's change.
        if (!warning_) {
            warning_ = true;
            QMetaObject::invokeMethod(const_cast<LengthGuard*>(this), &LengthGuard::Warn,
                                      Qt::QueuedConnection);
        }
        return Invalid;
    }

private:
    // A single-line field holds what it shows: a line break in inserted text
    // ends the insertion there, as a Windows edit and a browser's input do.
    // The field never holds a break, so any break lies in the text just
    // inserted, which ends at the cursor.
    // True if it cut the text.
    static bool EndAtLineBreak(QString& input, int& position) {
        const qsizetype end = qMin(qsizetype(position), input.size());
        qsizetype brk = 0;
        while (brk < end && input[brk] != u'\n' && input[brk] != u'\r')
            ++brk;
        if (brk == end)
            return false;
        input.remove(brk, end - brk);
        position = int(brk);
        return true;
    }

    // Once the edit holds its old text again, with the selection the paste
    // replaced, puts in what turns it into wanted; nothing if the edit has
    // changed otherwise meanwhile.
    void InsertLater(const QString& wanted) const {
        QMetaObject::invokeMethod(
            edit_,
            [edit = edit_, wanted] {
                const QString held = edit->text();
                const qsizetype start =
                    edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                const qsizetype end = start + edit->selectedText().size();
                const qsizetype kept = held.size() - (end - start);
                if (wanted.size() < kept || !wanted.startsWith(QStringView(held).left(start)) ||
                    !wanted.endsWith(QStringView(held).mid(end)))
                    return;
                edit->insert(wanted.mid(start, wanted.size() - kept));
            },
            Qt::QueuedConnection);
    }

    void Warn() {
        ShowMessageBox(QMessageBox::Warning, QString::fromUtf8(kHintCaption),
                       QString::fromStdString(FieldTooLongWarning()), edit_->window());
        warning_ = false;
    }

    QLineEdit* edit_;
    mutable bool warning_ = false;
};

} // namespace

void RefuseOverlongText(QLineEdit* edit) {
    // One more than it may hold: the edit cuts anything longer to that before
    // asking (ten million characters would cost seconds to insert one by one
    // and take back), and one too many is enough to refuse.
    edit->setMaxLength(kFieldMaxLength + 1);
    edit->setValidator(new LengthGuard(edit));
}
