#!/usr/bin/env python3
# Draws the main window's skin pictures (plain shapes in the console's
# colours) into this folder. Run it again after changing a colour or a size.
import struct, zlib, os

FRAME = (0x2E, 0x86, 0xC8, 255)   # the frames' edge colour
INNER = (0x16, 0x30, 0x48, 255)
MIDDLE = (0x0E, 0x1C, 0x2C, 255)
DECOR = (0x5F, 0xB4, 0xF0, 255)
CLEAR = (0, 0, 0, 0)

def png(name, w, h, pixel):
    rows = b''
    for y in range(h):
        rows += b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(w))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(os.path.dirname(__file__), name + '.png'), 'wb') as f:
        f.write(data)

def solid(c):
    return lambda x, y: c

# A frame piece: 2 px of the edge colour along the given outer sides.
def piece(w, h, sides):
    def p(x, y):
        if ('l' in sides and x < 2) or ('r' in sides and x >= w - 2) or \
           ('t' in sides and y < 2) or ('b' in sides and y >= h - 2):
            return FRAME
        return INNER
    return w, h, p

def rounded(w, h, fill, edge, radius=8):
    def p(x, y):
        cx = min(max(x, radius), w - 1 - radius)
        cy = min(max(y, radius), h - 1 - radius)
        d = (x - cx) ** 2 + (y - cy) ** 2
        if d > radius * radius:
            return CLEAR
        if d > (radius - 2) ** 2 or x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
            return edge
        return fill
    return p

def stripes(w, h, colour):
    return lambda x, y: colour if (x // 6 + y // 6) % 2 == 0 else CLEAR

png('background', 4, 4, solid((0x10, 0x24, 0x3A, 255)))
png('background_texture', 8, 8, lambda x, y: (255, 255, 255, 24) if x == y else CLEAR)
for side, sides in (('top_left', 'lt'), ('top', 't'), ('top_right', 'rt'), ('left', 'l'), ('right', 'r'),
                    ('bottom_left', 'lb'), ('bottom', 'b'), ('bottom_right', 'rb')):
    w, h, p = piece(20, 20, sides)
    png('frame_' + side, w, h, p)
png('frame_middle', 4, 4, solid(MIDDLE))
png('frame_decorate', 60, 2, solid(DECOR))
png('title_top_right', 240, 14, lambda x, y: FRAME if y < 2 else (0x1E, 0x50, 0x80, 255))
png('title_light', 120, 10, lambda x, y: (255, 255, 255, 60 - y * 6))
for n, (fill, edge) in enumerate((((0x1A, 0x3C, 0x5C, 255), FRAME), ((0x24, 0x5A, 0x8A, 255), FRAME),
                                  ((0x2E, 0x86, 0xC8, 255), (255, 255, 255, 255))), 1):
    png('left_func_%d' % n, 70, 130, rounded(70, 130, fill, edge))
    png('middle_func_%d' % n, 192, 63, rounded(192, 63, fill, edge))
    png('bottom_tab_%d' % n, 152, 51, rounded(152, 51, fill, edge, 4))
    png('ctrl_%d' % n, 147, 143, rounded(147, 143, fill, edge))
    png('minimise_%d' % n, 28, 28, lambda x, y, f=fill: (255, 255, 255, 255) if 18 <= y < 21 and 6 <= x < 22 else f)
    png('close_%d' % n, 28, 28, lambda x, y, f=fill: (255, 255, 255, 255) if abs(x - y) < 2 or abs(27 - x - y) < 2 else f)
# The five tabs' picture captions, told apart by their colours.
for name, colour in (('case', (0xE0, 0x40, 0x40, 255)), ('cycle', (0x40, 0xE0, 0x40, 255)),
                     ('ctrl', (0xE0, 0xE0, 0x40, 255)), ('play', (0xE0, 0x40, 0xE0, 255)),
                     ('device', (0x40, 0xE0, 0xE0, 255))):
    png('tab_caption_' + name, 96, 28, lambda x, y, c=colour: c if 2 <= y < 26 else CLEAR)
png('right_bar', 120, 8, lambda x, y: (0x14, 0x2A, 0x44, 255))
png('keyboard', 32, 24, lambda x, y: (255, 255, 255, 255) if x % 6 < 4 and y % 6 < 4 else CLEAR)
