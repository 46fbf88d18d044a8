#pragma once
// What the page calls in the core, in the order it calls it: a buffer for each
// field's UTF-8 text, the click, then the three new texts or the message.

extern "C" {
char* BelvanoFieldBuffer(int field, int size);
int BelvanoClick(int button, int separator);
const char* BelvanoResult(int field);
int BelvanoResultSize(int field);
}
