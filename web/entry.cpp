// The page's way into the core. The page writes the three field texts as
// UTF-8 into buffers it asks for here, clicks, then reads the three new texts
// or the error message back. Numbers never cross into JavaScript.

#include "web/entry.h"

#include "panel/calcpanel.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
// Built natively too, for the tests.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <new>
#include <string>

namespace {

CalcPanel panel;
FieldTexts typed;
std::string decimalSymbol;
ClickOutcome outcome;

// Fields 0 (Hz), 1 (m/s) and 2 (m); 3 is the browser language's decimal symbol.
std::string* Field(FieldTexts& fields, int field) {
    switch (field) {
    case 0:
        return &fields.hz;
    case 1:
        return &fields.v;
    case 2:
        return &fields.bochang;
    case 3:
        return &decimalSymbol;
    default:
        return nullptr;
    }
}

const std::string* Result(int field) {
    if (field == -2) {
        static const std::string warning = FieldTooLongWarning();
        return &warning;
    }
    if (field < 0)
        return &outcome.message;
    return field < 3 ? Field(outcome.fields, field) : nullptr;
}

} // namespace

extern "C" {

// Room for `size` bytes of field 0 (Hz), 1 (m/s), 2 (m) or of the decimal
// symbol (3); null when there is none.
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
EMSCRIPTEN_KEEPALIVE int BelvanoClick(int button) {
    if (button < 0 || button > 2) {
        outcome = ClickOutcome{};
        return 0;
    }
    panel.SetDecimalSymbol(decimalSymbol);
    outcome = ClickOrMessage(panel, static_cast<CalcButton>(button), typed);
    return outcome.done ? 1 : 0;
}

// The most characters (UTF-16 units) a field holds; a longer text is refused.
EMSCRIPTEN_KEEPALIVE int BelvanoFieldMaxLength() {
    return kFieldMaxLength;
}

// After a click: the new text of field 0, 1 or 2, or with field -1 the
// message; with -2 the warning for a text too long for a field.
EMSCRIPTEN_KEEPALIVE const char* BelvanoResult(int field) {
    const std::string* text = Result(field);
    return text ? text->data() : "";
}

EMSCRIPTEN_KEEPALIVE int BelvanoResultSize(int field) {
    const std::string* text = Result(field);
    return text ? static_cast<int>(text->size()) : 0;
}
}
