#pragma once
// The calculator's fields refuse a text longer than they hold.

class QLineEdit;

// A paste, drop or key press that would make edit longer than kFieldMaxLength
// is refused whole, with a warning box: the edit keeps what it held. The
// program's own texts are kept as they come, cut at that length as the edit
// always did. A line break in an inserted text ends it there.
void RefuseOverlongText(QLineEdit* edit);
