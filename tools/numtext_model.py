#!/usr/bin/env python3
"""Reference model of the number text core and generator of its test vectors.

The model works on exact rationals and rounds explicitly to the formats the
program uses, so it shares nothing with calc/ but the rules:

  extended  64-bit mantissa with explicit integer bit, 15-bit exponent,
            denormals down to 2^-16445, overflow to infinity, ties to even
  double    53-bit mantissa, denormals down to 2^-1074, ties to even

Requests and answers are those of the numtext_driver test program:

  parse S TEXT     -> ok HEX20 | error MESSAGE
  store HEX20      -> ok HEX16 | error MESSAGE
  format S HEX16   -> ok TEXT
  div A B, mul A B -> ok HEX16 | error MESSAGE     (A, B as HEX16)

Usage: tools/numtext_model.py [--seed N] > tests/calc/data/numtext_vectors.txt
       tools/numtext_model.py --check tests/calc/data/numtext_vectors.txt
The vector file holds one request line followed by its expected answer line;
lines starting with "#" before a request are comments.
"""

import argparse
import random
import sys
from fractions import Fraction

OVERFLOW = "Floating point overflow"
DIVIDE_BY_ZERO = "Floating point division by zero"
INVALID = "Invalid floating point operation"

# ---------------------------------------------------------------------------
# Rounding to binary formats. Values are (negative, magnitude) with the
# magnitude a non-negative Fraction or INF.

INF = None


class Format:
    def __init__(self, digits, min_quantum_exp, max_exp):
        self.digits = digits  # mantissa bits, integer bit included
        self.min_quantum_exp = min_quantum_exp  # exponent of the smallest denormal
        self.limit = Fraction(2) ** max_exp  # first power of two beyond the range

    def round(self, q):
        """Nearest value of the format to q >= 0 (ties to even), INF on overflow."""
        if q is INF:
            return INF
        q = Fraction(q)
        if q == 0:
            return Fraction(0)
        num, den = q.numerator, q.denominator
        e = num.bit_length() - den.bit_length()  # 2^e <= q < 2^(e+1) after fix-up
        if (num << max(0, -e)) < (den << max(0, e)):
            e -= 1
        shift = max(e - (self.digits - 1), self.min_quantum_exp)
        # m = q / 2^shift, rounded to an integer, half to even
        if shift >= 0:
            n, d = num, den << shift
        else:
            n, d = num << -shift, den
        m, r = divmod(n, d)
        if 2 * r > d or (2 * r == d and m & 1):
            m += 1
        value = Fraction(m) * Fraction(2) ** shift
        if value >= self.limit:
            return INF
        return value

    def split(self, value):
        """(mantissa, shift) with value = mantissa * 2^shift, as stored."""
        if value == 0:
            return 0, self.min_quantum_exp
        num, den = value.numerator, value.denominator
        e = num.bit_length() - den.bit_length()
        if (num << max(0, -e)) < (den << max(0, e)):
            e -= 1
        shift = max(e - (self.digits - 1), self.min_quantum_exp)
        m = value / Fraction(2) ** shift
        assert m.denominator == 1, "value is not in the format"
        return int(m), shift


EXT = Format(64, -16445, 16384)
DBL = Format(53, -1074, 1024)


def ext_hex(negative, value):
    """HEX20: sign and biased exponent, then the 64-bit mantissa."""
    m, shift = EXT.split(value)
    if m >> 63:
        biased = shift + 63 + 16383
    else:
        biased = 0  # denormal or zero
    return "%04x%016x" % ((0x8000 if negative else 0) | biased, m)


def ext_from_hex(h):
    se, m = int(h[:4], 16), int(h[4:], 16)
    negative, biased = bool(se & 0x8000), se & 0x7FFF
    assert biased != 0x7FFF, "no infinities or NaNs in the vectors"
    if biased == 0:
        return negative, Fraction(m) * Fraction(2) ** -16445
    assert m >> 63, "unnormal"
    return negative, Fraction(m) * Fraction(2) ** (biased - 16383 - 63)


def dbl_hex(negative, value):
    m, shift = DBL.split(value)
    if m >> 52:
        bits = ((shift + 52 + 1023) << 52) | (m - (1 << 52))
    else:
        bits = m
    return "%016x" % (bits | (1 << 63 if negative else 0))


def dbl_from_bits(bits):
    negative = bool(bits >> 63)
    biased = (bits >> 52) & 0x7FF
    frac = bits & ((1 << 52) - 1)
    assert biased != 0x7FF, "finite doubles only"
    if biased == 0:
        return negative, Fraction(frac) * Fraction(2) ** -1074
    return negative, Fraction(frac | (1 << 52)) * Fraction(2) ** (biased - 1023 - 52)


# ---------------------------------------------------------------------------
# Powers of ten and stepwise scaling, each step rounded to extended.

POW_SMALL = [EXT.round(Fraction(10) ** k) for k in range(32)]
POW_MID = [EXT.round(Fraction(10) ** (32 * k)) for k in range(16)]
POW_BIG = [EXT.round(Fraction(10) ** (512 * k)) for k in range(10)]


def scale10(value, n):
    """value * 10^n in up to three rounded steps; value is an extended >= 0."""
    if n == 0 or value is INF:
        return value
    m = abs(n)
    if m >= 5120:
        return Fraction(0) if n < 0 else (INF if value != 0 else Fraction(0))
    steps = [POW_SMALL[m % 32]]
    if (m // 32) % 16:
        steps.append(POW_MID[(m // 32) % 16])
    if m // 512:
        steps.append(POW_BIG[m // 512])
    for p in steps:
        value = EXT.round(value * p if n > 0 else value / p)
        if value is INF:
            return INF
    return value


# ---------------------------------------------------------------------------
# ParseNumber


class ConvertError(Exception):
    pass


def invalid(text):
    return ConvertError("'%s' is not a valid floating point value" % text)


def parse(text, sep):
    """(negative, extended magnitude) or ConvertError."""
    i, n = 0, len(text)
    while i < n and text[i] == " ":
        i += 1
    negative = False
    if i < n and text[i] in "+-":
        negative = text[i] == "-"
        i += 1
    acc = 0  # stays an integer: rounding a number >= 2^64 to 64 bits keeps it whole
    consumed = False

    def digit_run(i, acc):
        while i < n and "0" <= text[i] <= "9":
            if acc is not INF:
                acc = EXT.round(acc * 10)
            if acc is not INF:
                acc = EXT.round(acc + ord(text[i]) - 48)
            i += 1
        return i, acc

    start = i
    i, acc = digit_run(i, acc)
    consumed = i > start
    exponent = 0
    if i < n and text[i] == sep:
        i += 1
        consumed = True
        start = i
        i, acc = digit_run(i, acc)
        exponent = -(i - start)
    if not consumed:
        raise invalid(text)
    if i < n and text[i] in "eE":
        i += 1
        minus = False
        if i < n and text[i] in "+-":
            minus = text[i] == "-"
            i += 1
        e = 0
        while i < n and "0" <= text[i] <= "9" and e < 500:
            e = e * 10 + ord(text[i]) - 48
            i += 1
        exponent += -e if minus else e
    while i < n and text[i] == " ":
        i += 1
    if i != n or acc is INF:
        raise invalid(text)
    value = Fraction(0) if exponent <= -5120 else scale10(Fraction(acc), exponent)
    if value is INF:
        raise invalid(text)
    return negative, value


# ---------------------------------------------------------------------------
# FormatNumber


def round_to_integer(q):
    """Nearest integer, half to even."""
    m, r = divmod(q.numerator, q.denominator)
    if 2 * r > q.denominator or (2 * r == q.denominator and m & 1):
        m += 1
    return m


def decimal_exponent(x):
    """floor(log10 x) + 1 for x > 0, exactly."""
    e = len(str(x.numerator)) - len(str(x.denominator))
    # now 10^(e-1) <= x < 10^(e+1); settle it
    while Fraction(10) ** e <= x:
        e += 1
    while Fraction(10) ** (e - 1) > x:
        e -= 1
    return e


def format_number(negative, x, sep):
    if x == 0:
        return "0"
    E = decimal_exponent(x)
    scaled = round_to_integer(scale10(x, 18 - E))
    if scaled >= 10**18:
        scaled = round_to_integer(EXT.round(Fraction(scaled, 10)))
        E += 1
    digits = "%018d" % scaled
    assert len(digits) == 18 and digits[0] != "0", (x, digits)
    digits = digits[:16]
    if digits[15] >= "5":
        head = str(int(digits[:15]) + 1)
        if len(head) > 15:  # carry out of the first digit
            head = "1"
            E += 1
    else:
        head = digits[:15]
    head = head.rstrip("0") or "0"
    out = "-" if negative else ""
    if -3 <= E <= 15:
        if E > 0:
            out += head[:E].ljust(E, "0")
            if len(head) > E:
                out += sep + head[E:]
        else:
            out += "0" + sep + "0" * -E + head
    else:
        out += head[0]
        if len(head) > 1:
            out += sep + head[1:]
        out += "E" + str(E - 1)
    return out


# ---------------------------------------------------------------------------
# Storing and arithmetic


class MathError(Exception):
    pass


def store(negative, x):
    d = DBL.round(x)
    if d is INF:
        raise MathError(OVERFLOW)
    return negative, d


def divide(a, b):
    (na, xa), (nb, xb) = a, b
    if xb == 0:
        raise MathError(INVALID if xa == 0 else DIVIDE_BY_ZERO)
    return store(na != nb, EXT.round(xa / xb))


def multiply(a, b):
    (na, xa), (nb, xb) = a, b
    return store(na != nb, EXT.round(xa * xb))


# ---------------------------------------------------------------------------
# Requests


def answer(request):
    words = request.split(" ")
    try:
        if request.startswith("parse "):
            return "ok " + ext_hex(*parse(request[8:], request[6]))
        if words[0] == "store":
            return "ok " + dbl_hex(*store(*ext_from_hex(words[1])))
        if words[0] == "format":
            return "ok " + format_number(*dbl_from_bits(int(words[2], 16)), words[1])
        if words[0] in ("div", "mul"):
            a, b = (dbl_from_bits(int(w, 16)) for w in words[1:3])
            return "ok " + dbl_hex(*(divide if words[0] == "div" else multiply)(a, b))
    except (ConvertError, MathError) as e:
        return "error " + str(e)
    raise ValueError("unknown request: " + request)


# ---------------------------------------------------------------------------
# Case generation


def double_bits(value):
    import struct

    return struct.unpack("<Q", struct.pack("<d", value))[0]


def dhex(value):
    return "%016x" % double_bits(value)


def nearest_double_bits(q):
    """Bits of the double nearest to the rational q (no overflow)."""
    negative = q < 0
    return int(dbl_hex(negative, DBL.round(abs(q))), 16)


# The fixed cases: examples, the formats' edges, the texts that are refused.

PARSE_TEXTS = [
    # forms that are read
    "0.5", "680", "340", "1", "0", "-0", "+0", "  2.50  ", "+.5", "-.5", "5.", ".", "-.",
    "+.", "1e", "1E+", "2E-", "1e3", "1E3", "1e-3", "-1.5e-300", "1.5E-300",
    "0.1", "0.2", "0.3", "123456789012345678901234567890", "18446744073709551615",
    "18446744073709551616", "18446744073709551617", "36893488147419103231",
    "9223372036854775808", "9223372036854775807.5", "0.000000000000000000001",
    "1e999", "-1e999", "1e4932", "1.18e4932", "1.19e4932", "1.2e4932", "1e4933",
    "1e-4932", "3.3e-4932", "3.4e-4932", "1e-4950", "3.6e-4951", "3.7e-4951", "1e-4952",
    "1e-4999", "0e4999", "0e-4999", "1e4999", "1e5000", "1e0000000499", "1e-0000000499",
    "1e499", "1e500", "1e-500", "1e4990", "1e49990", "1e-49990", "0.0e4999",
    "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
    "2.2250738585072014e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
    "2.4703282292062328e-324", "1e-324", "1e-400", "-1e-400",
    "1.745790119494355e207", "0.333333333333333", "0.666666666666667",
    "999999999999999", "1E15", "1.23456789012346E15", "1e-5", "0.0001",
    # forms that are not
    "", " ", "  ", "+", "-", "e5", "E5", "1 2", "1.2.3", "1,5", "\t1", "1\t", "0x10",
    "1e5e", "1e+-5", "1e++5", "--1", "+-1", "1.5.", "1e1.5", ". 5", "- 1", "1e 5",
    "1e5 x", "inf", "nan", "INF", "1..", "1f", "1e-", "\u00e9", "1\r", "١",
]

COMMA_PARSE_TEXTS = ["2,5", "2.5", ",", "-,5", "1,5e3", "1.5", "1,2,3", " 0,5 ", "1,", ",e"]

# Long texts, every digit of which enters the accumulator: head, a run
# repeated so many times, tail.
LONG_TEXTS = [
    ("1.", "0", 4932, ""),
    ("1.", "0", 4933, ""),
    ("1", "0", 4932, ""),
    ("1", "0", 4933, "e-4999"),
    ("0.", "0", 5000, "1"),
    ("-0.", "0", 5000, "1"),
    ("0.", "0", 5000, "1e4999"),
    ("0.", "0", 120, "1e-4999"),
    ("0.", "0", 119, "1e-4999"),
    ("0.", "0", 121, "1e-4999"),
    ("123456789.", "987654321", 40, "e-4000"),
    ("0.", "0", 4000, "5e4000"),
    ("", "9", 4932, ""),
    ("", "9", 4933, ""),
    ("", "1", 4932, "e-4999"),
    ("", "1", 4933, "e-4999"),
]

# Formatting: examples, powers of ten and their neighbours, layout limits.
FORMAT_VALUES = [
    680.0, 0.5, 1 / 3, 2 / 3, 0.1 + 0.2, 0.0001, 0.00001, 1e15 - 1, 1e15,
    1.234567890123456e15, -2.5, 1.5e-300, 0.0, -0.0, 1.0, -1.0, 340.0,
    1.745790119494355e207, 5e-324, -5e-324, 1e-323, 2.2250738585072014e-308,
    2.225073858507201e-308, 1.7976931348623157e308, -1.7976931348623157e308,
    0.001, 0.000999999999999999, 0.00099999999999999995, 999999999999999.4,
    999999999999999.5, 9999999999999998.0, 123456789012345.6, 0.1, 1e16, 1e21,
    1e22, 1e23, 2.0 ** 63, 2.0 ** 64, 9.999999999999999e22, 1e-5, 9.9999999999999995e-5,
    0.30000000000000004, 100.0, 1e100, 1e-100, 1.1, 12345.678,
]

COMMA_FORMAT_VALUES = [0.5, -2.5, 1 / 3, 1.5e-300, 1e15, 680.0, 1.5e20, 0.001]


def power_of_ten_neighbours():
    """The doubles nearest to each power of ten, and the two beside each."""
    for p in range(-323, 309):
        b = nearest_double_bits(Fraction(10) ** p)
        for bits in (b - 1, b, b + 1):
            if 0 < bits < 0x7FF0000000000000:
                yield bits


# Storing: the double range's edges, rounding ties, extended denormals, as
# (negative, magnitude) rounded to extended.
STORE_VALUES = [
    (False, Fraction(0)), (True, Fraction(0)), (False, Fraction(1)),
    (False, Fraction(2) ** 1024 - Fraction(2) ** 970),  # DBL_MAX + half ulp: a tie, rounds up
    (False, Fraction(2) ** 1024 - Fraction(2) ** 970 - Fraction(2) ** 960),
    (False, Fraction(2) ** 1024 - Fraction(2) ** 971),  # DBL_MAX
    (True, Fraction(2) ** 1024 - Fraction(2) ** 970),
    (False, Fraction(2) ** 1024),
    (False, Fraction(2) ** 16383),
    (False, Fraction(2) ** -1075),  # half the smallest denormal: a tie, rounds to 0
    (False, Fraction(2) ** -1075 + Fraction(2) ** -1100),
    (False, Fraction(3) * Fraction(2) ** -1076),
    (False, Fraction(2) ** -1076),
    (True, Fraction(2) ** -1080),
    (False, Fraction(2) ** -16445),
    (False, Fraction(2) ** -16382),
    (False, Fraction(2) ** -1022 - Fraction(2) ** -1075),
    (False, Fraction(1) + Fraction(2) ** -53),  # tie, to even
    (False, Fraction(1) + Fraction(3) * Fraction(2) ** -53),  # tie, to even (up)
    (False, Fraction(1) + Fraction(2) ** -53 + Fraction(2) ** -63),
]

# ...and texts, stored as parsed.
STORE_TEXTS = ["1e999", "-1e999", "1e309", "1.7976931348623158e308", "1e-400", "0.1", "1e308"]

# Arithmetic: each pair divided, then multiplied.
ARITHMETIC_PAIRS = [
    (340.0, 0.5), (1.0, 3.0), (2.0, 3.0), (1.0, 0.0), (-1.0, 0.0), (1.0, -0.0),
    (0.0, 0.0), (-0.0, 0.0), (0.0, 5.0), (-0.0, 5.0), (0.0, -5.0), (1e200, 1e200),
    (1e-200, 1e-200), (1e200, 1e-200), (1e-200, 1e200), (1.7976931348623157e308, 0.5),
    (1.7976931348623157e308, 2.0), (5e-324, 2.0), (5e-324, 0.5), (5e-324, 1e300),
    (1e308, 10.0), (3.0, 1e-320), (-7.0, 2.0), (1e-320, 1e-10),
    (1.0000000000000002, 0.9999999999999999), (0.1, 3.0), (2.0 ** 1023, 2.0 ** -1074),
]


def fixed_cases():
    """The requests of the tables above, in the order the vector file has them."""
    groups = [  # (rows, the request for one row)
        (PARSE_TEXTS, lambda t: "parse . " + t),
        (COMMA_PARSE_TEXTS, lambda t: "parse , " + t),
        (LONG_TEXTS, lambda r: "parse . " + r[0] + r[1] * r[2] + r[3]),
        (FORMAT_VALUES, lambda v: "format . " + dhex(v)),
        (COMMA_FORMAT_VALUES, lambda v: "format , " + dhex(v)),
        (power_of_ten_neighbours(), lambda bits: "format . %016x" % bits),
        (STORE_VALUES, lambda r: "store " + ext_hex(r[0], EXT.round(r[1]))),
        (STORE_TEXTS, lambda t: "store " + ext_hex(*parse(t, "."))),
        ([(op, a, b) for a, b in ARITHMETIC_PAIRS for op in ("div", "mul")],
         lambda r: "%s %s %s" % (r[0], dhex(r[1]), dhex(r[2]))),
    ]
    for rows, request in groups:
        for row in rows:
            yield request(row)


def random_texts(rng, count):
    for _ in range(count):
        kind = rng.randrange(6)
        sign = rng.choice(["", "", "-", "+"])
        if kind == 0:  # short, typical field contents
            t = str(rng.randrange(10 ** rng.randrange(1, 8)))
            if rng.random() < 0.6:
                t += "." + str(rng.randrange(10 ** rng.randrange(1, 6)))
        elif kind == 1:  # full precision with an exponent
            d = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 25)))
            p = rng.randrange(len(d) + 1)
            t = d[:p] + "." + d[p:] + "e" + str(rng.randrange(-330, 330))
        elif kind == 2:  # anywhere in the extended range
            d = "".join(rng.choice("0123456789") for _ in range(rng.randrange(1, 22)))
            t = d[0] + "." + d[1:] + rng.choice("eE") + rng.choice(["", "+", "-"])
            t += str(rng.randrange(0, 5000))
        elif kind == 3:  # long digit runs
            d = "".join(rng.choice("0123456789") for _ in range(rng.randrange(20, 400)))
            p = rng.randrange(len(d) + 1)
            t = d[:p] + "." + d[p:] + "e" + str(rng.randrange(-600, 600))
        elif kind == 4:  # exponent digits, leading zeros, the 500 stop
            t = str(rng.randrange(1, 100)) + "e" + rng.choice(["", "-", "+"])
            t += "0" * rng.randrange(0, 4) + str(rng.randrange(0, 6000))
        else:  # edits of a valid text: a stray character somewhere
            t = "%.6g" % rng.uniform(-1e6, 1e6)
            p = rng.randrange(len(t) + 1)
            t = t[:p] + rng.choice([" ", ".", "e", "x", "-", "+", ",", "\t", "E"]) + t[p:]
        if rng.random() < 0.1:
            t = " " * rng.randrange(1, 3) + t + " " * rng.randrange(0, 3)
        yield "parse . " + sign + t


def random_double_bits(rng):
    kind = rng.randrange(5)
    sign = rng.getrandbits(1) << 63
    if kind == 0:  # any finite bit pattern
        biased = rng.randrange(0, 0x7FF)
    elif kind == 1:  # denormal
        biased = 0
    elif kind == 2:  # typical magnitudes
        biased = rng.randrange(1023 - 70, 1023 + 70)
    elif kind == 3:  # next to a power of ten
        p = rng.randrange(-323, 309)
        b = nearest_double_bits(Fraction(10) ** p) + rng.randrange(-3, 4)
        return max(1, min(b, 0x7FEFFFFFFFFFFFFF)) | sign
    else:  # short decimal values, the calculator's usual results
        q = Fraction(rng.randrange(1, 10**6), 10 ** rng.randrange(0, 8))
        return nearest_double_bits(q) | sign
    return sign | (biased << 52) | rng.getrandbits(52)


def random_cases(rng):
    yield from random_texts(rng, 1600)
    for _ in range(1200):
        yield "format %s %016x" % (rng.choice(".,") if rng.random() < 0.1 else ".",
                                   random_double_bits(rng))
    for _ in range(300):  # stores of parsed texts near the double range's edges
        t = "%d.%de%d" % (rng.randrange(1, 10), rng.randrange(10**8), rng.randrange(-330, 310))
        try:
            negative, x = parse(t, ".")
        except ConvertError:
            continue
        yield "store " + ext_hex(negative, x)
    for _ in range(150):  # stores of random extended values
        e = rng.randrange(-1200, 1100)
        m = rng.getrandbits(64) | (1 << 63)
        yield "store " + ext_hex(bool(rng.getrandbits(1)), EXT.round(Fraction(m) * Fraction(2) ** e))
    # operands whose result differs when rounded to double once instead of
    # first to extended: they tell an extended operation from a double one
    found = {"div": 0, "mul": 0}
    while min(found.values()) < 8:
        a = Fraction(rng.getrandbits(52) | 1 << 52, 1 << 52)
        b = Fraction(rng.getrandbits(52) | 1 << 52, 1 << 52)
        for op, exact in (("div", a / b), ("mul", a * b)):
            if found[op] < 8 and DBL.round(EXT.round(exact)) != DBL.round(exact):
                found[op] += 1
                yield "%s %s %s" % (op, dbl_hex(False, a), dbl_hex(rng.random() < 0.5, b))
    for _ in range(600):
        op = rng.choice(["div", "mul"])
        a, b = random_double_bits(rng), random_double_bits(rng)
        if rng.random() < 0.05:
            b &= 1 << 63  # a zero divisor or factor
        if rng.random() < 0.02:
            a &= 1 << 63
        yield "%s %016x %016x" % (op, a, b)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=20230)
    ap.add_argument("--check", metavar="FILE", help="compare FILE with what would be written")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    lines = ["# Generated by tools/numtext_model.py --seed %d; request, then answer." % args.seed]
    seen = set()
    for request in list(fixed_cases()) + list(random_cases(rng)):
        if request in seen:
            continue
        seen.add(request)
        lines += [request, answer(request)]
    text = "\n".join(lines) + "\n"
    if args.check:
        with open(args.check, encoding="utf-8", newline="") as f:
            if f.read() != text:
                sys.exit("%s is out of date: run %s > %s" % (args.check, sys.argv[0], args.check))
        return
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
