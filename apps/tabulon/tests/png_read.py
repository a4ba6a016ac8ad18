"""Reading the window's screenshots: the pixels of an 8-bit RGB or RGBA PNG, without outside modules."""
import struct
import zlib
from itertools import accumulate


def png_pixels(data):
    """Width, height and a pixel reader of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and kind in (2, 6), f"unexpected PNG form {depth}/{kind}"
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    # Rows are undone when a pixel of theirs is first asked for: a test reads a few regions, and
    # undoing every row byte by byte in Python took a second per screenshot. A row filtered
    # against the one above needs that one first; the window's writer filters each row on its own.
    rows, zero = {}, bytearray(stride)

    def unfilter(y):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if filt in (0, 1):
            # None, or Sub (the window's writer's): each channel a running sum, modulo 256, done
            # by the interpreter's own loops rather than byte by byte.
            if filt == 1:
                for c in range(channels):
                    line[c::channels] = bytes(map((255).__and__, accumulate(line[c::channels])))
            rows[y] = line
            return
        prev = rows[y - 1] if y > 0 and filt in (2, 3, 4) else zero
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 0xFF
            elif filt == 2:
                line[i] = (line[i] + b) & 0xFF
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows[y] = line

    def row(y):
        if y not in rows:
            first = y
            while first > 0 and first - 1 not in rows and raw[first * (stride + 1)] in (2, 3, 4):
                first -= 1
            for k in range(first, y + 1):
                unfilter(k)
        return rows[y]

    return width, height, lambda x, y: tuple(row(y)[x * channels:x * channels + 3])
