#pragma once
// What the page calls in the core, in the order it calls it: a buffer for each
// field's UTF-8 text and for the decimal symbol, the click, then the three new
// texts or the message. A field longer than BelvanoFieldMaxLength() characters
// is refused by the page with the text BelvanoResult(-2), as the desktop does.

extern "C" {
char* BelvanoFieldBuffer(int field, int size);
int BelvanoClick(int button);
const char* BelvanoResult(int field);
int BelvanoFieldMaxLength();
int BelvanoResultSize(int field);
}
