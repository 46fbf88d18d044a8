// The page's way into the core. The page writes the three field texts as
// UTF-8 into buffers it asks for here, clicks, then reads the three new texts
// or the error message back. Numbers never cross into JavaScript.

#include "entry.h"

#include "click.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
// Built natively too, for the tests.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <new>
#include <string>

namespace {

ClickFields typed;
ClickOutcome outcome;

std::string* Field(ClickFields& fields, int field) {
    switch (field) {
    case 0:
        return &fields.hz;
    case 1:
        return &fields.v;
    case 2:
        return &fields.bochang;
    default:
        return nullptr;
    }
}

} // namespace

extern "C" {

// Room for `size` bytes of field 0 (Hz), 1 (m/s) or 2 (m); null when there is none.
EMSCRIPTEN_KEEPALIVE char* BelvanoFieldBuffer(int field, int size) {
    std::string* text = Field(typed, field);
    if (!text || size < 0)
        return nullptr;
    try {
        text->assign(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return text->data();
}

// Button 0 computes the frequency, 1 the speed, 2 the wavelength. Returns 1
// when the fields were rewritten, 0 when there is a message instead.
EMSCRIPTEN_KEEPALIVE int BelvanoClick(int button, int separator) {
    if (button < 0 || button > 2) {
        outcome = ClickOutcome{};
        return 0;
    }
    outcome = Click(static_cast<CalcButton>(button), typed, static_cast<char>(separator));
    return outcome.done ? 1 : 0;
}

// After a click: the new text of field 0, 1 or 2, or with field -1 the message.
EMSCRIPTEN_KEEPALIVE const char* BelvanoResult(int field) {
    const std::string* text = field < 0 ? &outcome.message : Field(outcome.fields, field);
    return text ? text->data() : "";
}

EMSCRIPTEN_KEEPALIVE int BelvanoResultSize(int field) {
    const std::string* text = field < 0 ? &outcome.message : Field(outcome.fields, field);
    return text ? static_cast<int>(text->size()) : 0;
}
}
