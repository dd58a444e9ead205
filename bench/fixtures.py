# The files the whole-program rows open: a data set of 1500 one-minute
# records (the most a data file holds) and an alarm log of 74-column lines,
# written in the program's own formats, and the same lines as plain text for
# the pager beside it.
import struct


def data_set_bytes(count=1500):
    out = bytearray()
    for n in range(count):
        minutes = n
        day, minute_of_day = 5 + minutes // 1440, minutes % 1440
        value = 5 + (n * 37) % 90  # thousandths, 0.005 to 0.094
        date = ((1996 - 1900) << 9) | ((7 - 1) << 5) | (day - 1)
        clock = ((minute_of_day // 60) << 11) | ((minute_of_day % 60) << 5)
        out += struct.pack("<HHH", value, date, clock)
    return bytes(out)


def alarm_log_lines(count=400):
    lines = []
    for n in range(count):
        day, minute = 5 + n // 1440, n % 1440
        state = "ALARM ON " if n % 2 == 0 else "ALARM OFF"
        line = (f"07/{day:02d}/1996  {minute // 60:02d}:{minute % 60:02d}:00  {state}  "
                f"Level {0.050 + (n % 40) / 1000:6.3f} mg/m3  Set-point  0.050  #{n:05d}")
        lines.append(line[:74].ljust(74))
    return lines
