// Page glue: moves the three field texts into the core and its answer back.
// Every number is parsed, computed and formatted by the core (WebAssembly);
// the browser language's decimal symbol is read here and handed over with
// the fields.
'use strict';

(function () {
    const fieldIds = ['EditHz', 'EditV', 'EditBochang'];
    const buttonIds = ['BtnCalcF', 'BtnCalcV', 'BtnCalceWave'];
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    // The language's decimal symbol; the core decides what it means for the fields.
    function readDecimalSymbol() {
        try {
            const parts = new Intl.NumberFormat(navigator.language).formatToParts(0.5);
            const decimal = parts.find((part) => part.type === 'decimal');
            if (decimal)
                return decimal.value;
        } catch (e) {
            // An unknown language tag: the core's default.
        }
        return '.';
    }

    let decimalSymbol = readDecimalSymbol();
    window.addEventListener('languagechange', () => { decimalSymbol = readDecimalSymbol(); });

    const fields = fieldIds.map((id) => document.getElementById(id));
    const buttons = buttonIds.map((id) => document.getElementById(id));
    const message = document.getElementById('message');
    const keys = document.getElementById('keys');
    const status = document.getElementById('status');

    function showMessage(text) {
        // Emptied first so that the same message twice is announced twice.
        message.textContent = '';
        // The core's messages are English: read with an English voice.
        if (text && !/[\u3400-\u9fff]/.test(text))
            message.lang = 'en';
        else
            message.removeAttribute('lang');
        message.textContent = text;
    }

    function markField(field) {
        fields.forEach((other) => {
            if (other === field) {
                other.setAttribute('aria-invalid', 'true');
                other.setAttribute('aria-describedby', 'message');
            } else {
                other.removeAttribute('aria-invalid');
                other.removeAttribute('aria-describedby');
            }
        });
        if (field)
            field.focus();
    }

    // The field an error is about: the one whose text did not read (the
    // fields are read wavelength, frequency, speed, the first bad one is
    // named), or the divisor of a division by zero; none for an overflow.
    function faultyField(button, text) {
        for (const index of [2, 0, 1]) {
            if (text === "'" + fields[index].value + "' is not a valid floating point value.")
                return fields[index];
        }
        if (text === 'Floating point division by zero.' || text === 'Invalid floating point operation.')
            return button === 0 ? fields[2] : button === 2 ? fields[0] : null;
        return null;
    }

    // Enter in a field moves on, as Tab does, and never computes: a phone's
    // keyboard shows it as "next" (enterkeyhint).
    fields.forEach((field, index) => {
        field.addEventListener('keydown', (event) => {
            if (event.key !== 'Enter' || event.isComposing || event.altKey || event.ctrlKey
                || event.metaKey || event.shiftKey)
                return;
            event.preventDefault();
            const next = index + 1 < fields.length ? fields[index + 1] : buttons[0];
            next.focus();
        });
        field.addEventListener('input', () => {
            field.removeAttribute('aria-invalid');
            field.removeAttribute('aria-describedby');
        });
    });

    function start(core) {
        const fieldBuffer = core.cwrap('BelvanoFieldBuffer', 'number', ['number', 'number']);
        const click = core.cwrap('BelvanoClick', 'number', ['number']);
        const result = core.cwrap('BelvanoResult', 'number', ['number']);
        const resultSize = core.cwrap('BelvanoResultSize', 'number', ['number']);
        const fieldMaxLength = core.cwrap('BelvanoFieldMaxLength', 'number', [])();

        function readResult(index) {
            const at = result(index);
            return decoder.decode(core.HEAPU8.subarray(at, at + resultSize(index)));
        }

        function onClick(button) {
            const texts = fields.map((field) => field.value).concat([decimalSymbol]);
            for (let i = 0; i < texts.length; ++i) {
                const bytes = encoder.encode(texts[i]);
                const at = fieldBuffer(i, bytes.length);
                if (!at) {
                    showMessage('Out of memory.');
                    return;
                }
                core.HEAPU8.set(bytes, at);
            }
            if (click(button)) {
                for (let i = 0; i < 3; ++i)
                    fields[i].value = readResult(i);
                showMessage('');
                markField(null);
            } else {
                const text = readResult(-1);
                showMessage(text);
                markField(faultyField(button, text));
            }
        }

        // A text longer than a field holds is refused whole, with a word, as
        // the desktop program refuses it: never cut, never computed in part.
        fields.forEach((field) => {
            // The text just before the user's edit, whoever wrote it last.
            let before = field.value;
            field.addEventListener('beforeinput', () => { before = field.value; });
            const checkLength = () => {
                if (field.value.length > fieldMaxLength) {
                    field.value = before;
                    showMessage(readResult(-2));
                }
            };
            field.addEventListener('input', checkLength);
            // A field is one line: a paste ends at its first line break, the
            // text before it kept, as a desktop single-line edit takes it
            // (browsers differ: some join the lines, some strip the breaks).
            field.addEventListener('paste', (event) => {
                const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
                const lineBreak = text.search(/[\r\n]/);
                if (lineBreak < 0)
                    return;
                event.preventDefault();
                before = field.value;
                field.setRangeText(text.slice(0, lineBreak), field.selectionStart,
                                   field.selectionEnd, 'end');
                checkLength();
            });
        });

        buttons.forEach((button, index) => {
            button.addEventListener('click', () => onClick(index));
            button.disabled = false;
        });
        keys.removeAttribute('aria-busy');
        status.textContent = '';
        document.documentElement.dataset.ready = 'true';
    }

    // Offline use: the worker caches the page, the core and the help.
    if ('serviceWorker' in navigator && window.isSecureContext)
        navigator.serviceWorker.register('sw.js').catch(() => undefined);

    BelvanoCore().then(start, () => {
        keys.removeAttribute('aria-busy');
        status.textContent = '';
        showMessage('计算器无法加载。The calculator could not be loaded.');
    });
})();
