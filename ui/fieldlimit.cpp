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
        EndAtLineBreak(input, position);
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
    static void EndAtLineBreak(QString& input, int& position) {
        const qsizetype end = qMin(qsizetype(position), input.size());
        qsizetype brk = 0;
        while (brk < end && input[brk] != u'\n' && input[brk] != u'\r')
            ++brk;
        if (brk == end)
            return;
        input.remove(brk, end - brk);
        position = int(brk);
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
