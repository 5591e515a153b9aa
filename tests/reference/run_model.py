"""An independent model of a whole hjsearch run with piped input and output.

Written apart from the program, in exact integer arithmetic, from the rules of the Real, the
number texts, the piped line editor, the dialogue and the search. Given the bytes of the input it
gives the bytes of the transcript and the exit code. The run-time error message shows the place
as "????:????", since the place is the program's own.
"""

import sys

# ---------------------------------------------------------------------------------------------
# The 48-bit Real: (negative, exponent, significand) with exponent 0 for zero and the significand
# a 40-bit integer with its top bit set. Zero is (False, 0, 0).

ZERO = (False, 0, 0)
TOP = 1 << 39


class Overflow(Exception):
    pass


def make(negative, exponent, significand):
    """Packs a 40-bit significand; exponent after rounding decides underflow and overflow."""
    if significand == 1 << 40:
        significand >>= 1
        exponent += 1
    if exponent > 255:
        raise Overflow()
    if exponent < 1:
        return ZERO
    return (negative, exponent, significand)


def round_exact(negative, numerator, denominator, exponent_hint=None):
    """The Real nearest to numerator/denominator (positive), halves away from zero."""
    if numerator == 0:
        return ZERO
    # Find e with 2^39 <= numerator/denominator * 2^(168 - e) < 2^40.
    e = 129 + numerator.bit_length() - denominator.bit_length()
    while True:
        shift = 168 - e
        n, d = (numerator << shift, denominator) if shift >= 0 else (numerator, denominator << -shift)
        if n < d * TOP:
            e -= 1
        elif n >= d * (TOP << 1):
            e += 1
        else:
            break
    q, r = divmod(n, d)
    if 2 * r >= d:
        q += 1
    return make(negative, e, q)


def from_int(value):
    return round_exact(value < 0, abs(value), 1) if value else ZERO


def neg(a):
    return a if a[1] == 0 else (not a[0], a[1], a[2])


def magnitude_key(a):
    return (a[1], a[2])


def less(a, b):
    def key(x):
        if x[1] == 0:
            return (0, 0, 0)
        return (-1, -x[1], -x[2]) if x[0] else (1, x[1], x[2])
    return key(a) < key(b)


def add(a, b):
    if b[1] == 0:
        return a
    if a[1] == 0:
        return b
    x, y = (a, b) if magnitude_key(a) >= magnitude_key(b) else (b, a)
    shift = x[1] - y[1]
    big_x = x[2] << 8
    big_y = 0 if shift >= 48 else (y[2] << 8) >> shift
    s = big_x + big_y if x[0] == y[0] else big_x - big_y
    if s == 0:
        return ZERO
    e = x[1]
    if s >= 1 << 48:
        s >>= 1
        e += 1
    while s < 1 << 47:
        s <<= 1
        e -= 1
    return make(x[0], e, (s >> 8) + ((s >> 7) & 1))


def sub(a, b):
    return add(a, neg(b))


def mul(a, b):
    if a[1] == 0 or b[1] == 0:
        return ZERO
    # value = m / 2^39 * 2^(e - 129)
    num = a[2] * b[2]
    shift = (a[1] - 129 - 39) + (b[1] - 129 - 39)
    return scaled(a[0] != b[0], num, 1, shift)


def div(a, b):
    if b[1] == 0:
        raise Overflow()
    if a[1] == 0:
        return ZERO
    shift = (a[1] - 129 - 39) - (b[1] - 129 - 39)
    return scaled(a[0] != b[0], a[2], b[2], shift)


def scaled(negative, num, den, shift):
    """Rounds num/den * 2^shift."""
    if shift >= 0:
        num <<= shift
    else:
        den <<= -shift
    return round_exact(negative, num, den)


def exact(a):
    """The exact value as (numerator, denominator), sign dropped."""
    if a[1] == 0:
        return (0, 1)
    shift = a[1] - 129 - 39
    return (a[2] << shift, 1) if shift >= 0 else (a[2], 1 << -shift)


# ---------------------------------------------------------------------------------------------
# Number texts.

TABLE = [round_exact(False, 10 ** (4 * i), 1) for i in range(10)]
TEN = from_int(10)


def power_of_ten(k):
    r = TABLE[k // 4]
    for _ in range(k % 4):
        r = mul(r, TEN)
    return r


HEX = "0123456789abcdefABCDEF"


def integer_value(text):
    """The signed value of an integer text (before the 16-bit wrap), or None."""
    negative = False
    if text[:1] in ("+", "-"):
        negative = text[0] == "-"
        text = text[1:]
    if text.startswith("$"):
        digits = text[1:]
        if not digits or any(c not in HEX for c in digits):
            return None
        v = int(digits, 16)
        if v >= 1 << 32:
            return None
        if v >= 1 << 31:
            v -= 1 << 32
        return -v if negative else v
    if not text or any(c not in "0123456789" for c in text):
        return None
    v = int(text)
    v = -v if negative else v
    if not -(1 << 31) <= v < (1 << 31):
        return None
    return v


def parse_integer(text):
    v = integer_value(text)
    if v is None:
        return None
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def parse_real(text):
    negative = False
    t = text
    if t[:1] in ("+", "-"):
        negative = t[0] == "-"
        t = t[1:]
    i = 0
    while i < len(t) and t[i].isdigit() and t[i] in "0123456789":
        i += 1
    whole = t[:i]
    fraction = ""
    rest = t[i:]
    if rest.startswith("."):
        j = 1
        while j < len(rest) and rest[j] in "0123456789":
            j += 1
        fraction = rest[1:j]
        rest = rest[j:]
    elif not whole:
        return None
    exponent = 0
    if rest:
        if rest[0] not in "eE":
            return None
        v = integer_value(rest[1:])
        if v is None or not -63 <= v <= 63:
            return None
        exponent = v
    try:
        m = ZERO
        for c in whole + fraction:
            m = mul(m, TEN)
            m = add(m, from_int(int(c)))
        s = exponent - len(fraction)
        if s < -36:
            m = div(m, power_of_ten(36))
            s += 36
        if s >= 0:
            if s > 38:
                return None
            value = mul(m, power_of_ten(s))
        else:
            if -s > 38:
                return None
            value = div(m, power_of_ten(-s))
    except Overflow:
        return None
    return neg(value) if negative else value


def format_real(value, decimals):
    d = min(max(decimals, 0), 11)
    negative = value[0]
    a = (False, value[1], value[2])
    if a[1] == 0:
        digits = [0] * 12
        e = 0
    else:
        e = ((a[1] - 128) * 77 + 5) // 256
        if e == -39:
            e = -38
        q = div(a, power_of_ten(e)) if e > 0 else mul(a, power_of_ten(-e))
        if less(q, from_int(1)):
            q = mul(q, TEN)
            e -= 1
        n, den = exact(q)
        digits = []
        for _ in range(12):
            digit, n = divmod(n, den)
            digits.append(digit)
            n *= 10
        assert 1 <= digits[0] <= 9
    p = d + e + 1
    if p < 0:
        digits = [0] * 12
    else:
        p = min(p, 11)
        carried = False
        if digits[p] >= 5:
            kept = int("".join(map(str, digits[:p])) or "0") + 1
            if p == 0 or kept == 10 ** p:
                digits = [1] + [0] * 11
                e += 1
                carried = True
            else:
                digits[:p] = [int(c) for c in str(kept).rjust(p, "0")]
        if not carried:
            for i in range(p, 12):
                digits[i] = 0

    def digit(i):
        return str(digits[i]) if 0 <= i < 12 else "0"

    text = "-" if negative else ""
    text += "0" if e < 0 else "".join(digit(i) for i in range(e + 1))
    if d > 0:
        text += "." + "".join(digit(i) for i in range(e + 1, e + d + 1))
    return text


# ---------------------------------------------------------------------------------------------
# The piped line editor and the number readers.

class EndOfInput(Exception):
    pass


FINAL = range(0x40, 0x7F)
PARAMETER = range(0x20, 0x40)
LINE_END = (b"\r", b"\n")


def key_sequence_length(data, at):
    """The length of the key sequence that the Esc at `at` begins, or 0 when it is the Esc key."""
    def byte(i):
        return data[at + i] if at + i < len(data) else -1

    if byte(1) == ord("O"):
        return 3 if byte(2) in FINAL else 0
    if byte(1) != ord("["):
        return 0
    if byte(2) == ord("[") and byte(3) in FINAL:
        return 4
    # ESC [, parameter and intermediate bytes, a final byte: 32 bytes at the most.
    for length in range(3, 33):
        b = byte(length - 1)
        if b in FINAL:
            return length
        if b not in PARAMETER:
            return 0
    return 0


def utf8_length(data, at):
    """The bytes of the character at `at`: a whole strict UTF-8 sequence, else the one byte."""
    for length in (2, 3, 4):
        piece = data[at:at + length]
        if len(piece) == length and piece[0] >= 0xC0:
            try:
                piece.decode("utf-8", errors="strict")
                return length
            except UnicodeDecodeError:
                pass
    return 1


class Input:
    def __init__(self, data, out):
        self.data = data
        self.at = 0
        # The editor's places, each a character's bytes, a line end, or None where never written.
        self.buffer = [None] * 128
        self.out = out
        self.line = None
        self.pos = 0

    def read_line(self):
        """One edited line as text (without its end), echoed; EndOfInput when there is none."""
        if self.at >= len(self.data):
            raise EndOfInput()
        pos = 0
        while True:
            if self.at >= len(self.data):
                break
            c = self.data[self.at]
            if c == 27:
                length = key_sequence_length(self.data, self.at)
                if length:
                    self.at += length
                else:
                    self.at += 1
                    pos = 0
                continue
            length = utf8_length(self.data, self.at) if c >= 0x80 else 1
            unit = self.data[self.at:self.at + length]
            self.at += length
            if c == 10:
                break
            if c == 13:
                if self.at < len(self.data) and self.data[self.at] == 10:
                    self.at += 1
                break
            if c == 9:
                c, unit = 32, b" "
            if c in (8, 127, 19):
                pos = max(pos - 1, 0)
            elif c == 1:
                pos = 0
            elif c in (4, 6):
                while pos < 126 and self.buffer[pos] is not None and self.buffer[pos] not in LINE_END:
                    pos += 1
                    if c == 4:
                        break
            elif c < 32:
                pass
            elif length == 2 and 0x80 <= unit[1] <= 0x9F and c == 0xC2:
                pass  # a C1 control character
            elif pos < 126:
                self.buffer[pos] = unit
                pos += 1
        self.buffer[pos] = b"\r"
        self.buffer[pos + 1] = b"\n"
        text = b"".join(self.buffer[:pos])
        self.out.append(text + b"\n")
        return text.decode("latin-1") + "\r\n"

    def take_text(self, limit):
        while True:
            if self.line is None or self.pos >= len(self.line):
                try:
                    self.line = self.read_line()
                except EndOfInput:
                    return ""
                self.pos = 0
            while self.pos < len(self.line) and ord(self.line[self.pos]) <= 32:
                self.pos += 1
            if self.pos < len(self.line):
                break
        start = self.pos
        while self.pos < len(self.line) and ord(self.line[self.pos]) > 32 and self.pos - start < limit:
            self.pos += 1
        return self.line[start:self.pos]

    def drop_rest(self):
        self.line = None

    def read_integer(self):
        value = parse_integer(self.take_text(32))
        if value is None:
            raise RunError(106)
        self.drop_rest()
        return value

    def read_real(self):
        value = parse_real(self.take_text(64))
        if value is None:
            raise RunError(106)
        self.drop_rest()
        return value


class TooLong(Exception):
    """The run would need more evaluations than the caller allowed."""


class RunError(Exception):
    def __init__(self, number):
        super().__init__(number)
        self.number = number


# ---------------------------------------------------------------------------------------------
# The run.

PENALTY = parse_real("1.7E38")
EPSILON = parse_real("1E-8")
TWO, THREE, FOUR, FIVE = (from_int(v) for v in (2, 3, 4, 5))


def evaluate(x1, x2):
    t5 = mul(mul(x2, x2), FIVE)
    t4 = mul(mul(FOUR, x1), x2)
    t3 = mul(mul(x1, x1), THREE)
    value = add(add(t3, t4), t5)
    if less(x1, ZERO) or less(x2, ZERO) or less(add(x1, x2), FOUR):
        value = PENALTY
    return value


def run(data, evaluation_limit=None):
    out = []

    def line(text):
        out.append(text.encode("utf-8") + b"\n")

    def number(v):
        return format_real(v, 3)

    try:
        out.append(b"\n" + b" " * 19)
        line("Модифицированный метод Хука-Дживса")
        out.append(b" " * 22)
        line("( при наличии ограничений )")
        line("")
        line("Введите число переменных:")
        source = Input(data, out)
        n = source.read_integer()
        if not 1 <= n <= 10:
            raise RunError(201)
        line("")
        line("Введите начальную точку x1,x2,...,xN")
        start = [source.read_real() for _ in range(n)]
        line("")
        line("Введите длину шага")
        step = source.read_real()
        line("")

        count = 0

        def value_at(point):
            nonlocal count
            count += 1
            if evaluation_limit is not None and count > evaluation_limit:
                raise TooLong()
            return evaluate(point[0], point[1] if n > 1 else ZERO)

        def block(title, value, point):
            line(title + number(value))
            for c in point:
                line(number(c))

        current = list(start)
        base = list(start)
        pattern = list(start)
        current_value = value_at(current)
        block("Начальное значение функции", current_value, current)
        pattern_mode = False
        base_value = current_value
        while True:
            for k in range(n):
                trial = list(current)
                trial[k] = add(current[k], step)
                v = value_at(trial)
                if not less(v, current_value):
                    trial[k] = sub(current[k], step)
                    v = value_at(trial)
                    if not less(v, current_value):
                        trial[k] = current[k]
                current = trial
                current_value = value_at(current)
                block("Пробный шаг  ", current_value, current)
            if less(current_value, sub(base_value, EPSILON)):
                pattern = [sub(mul(TWO, c), b) for c, b in zip(current, base)]
                base = current
                current = list(pattern)
                v = value_at(current)
                base_value = current_value
                current_value = v
                pattern_mode = True
                block("Поиск по образцу  ", v, pattern)
            elif pattern_mode:
                pattern = list(base)
                current = list(base)
                v = value_at(base)
                pattern_mode = False
                current_value = base_value = v
                block("Замена базисной точки  ", v, base)
            else:
                step = div(step, TEN)
                line("Уменьшить длину шага")
                if less(step, EPSILON):
                    break
        line("Минимум найден")
        for i, c in enumerate(pattern):
            line("x(%d)=%s" % (i + 1, number(c)))
        line("")
        line("Минимум функции равен " + number(base_value))
        line("Количество вычислений функции равно %d" % count)
        return b"".join(out), 0
    except RunError as error:
        message = "Runtime error %03d at ????:????.\r\n" % error.number
        return b"".join(out) + message.encode(), error.number
    except Overflow:
        return b"".join(out) + b"Runtime error 205 at ????:????.\r\n", 205


if __name__ == "__main__":
    transcript, code = run(sys.stdin.buffer.read())
    sys.stdout.buffer.write(transcript)
    sys.exit(code)
