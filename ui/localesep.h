#pragma once

class QLocale;

// The decimal separator a locale gives: its decimal symbol when that is
// exactly one single-byte character, "." otherwise.
char SeparatorFromLocale(const QLocale& locale);

// Sets the conversions' separator from the user's locale.
void ReadDecimalSeparator();
