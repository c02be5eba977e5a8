# Draws the play controller's pictures once; the PNGs are kept in the tree.
# Run from this folder: python3 make_pictures.py
import zlib, struct
def png(name, w, h, f):
    raw = b''
    for y in range(h):
        raw += b'\x00' + b''.join(bytes(f(x + .5, y + .5)) for x in range(w))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(name + '.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
none = (0, 0, 0, 0)
def shape(inside, c):
    return lambda x, y: c if inside(x, y) else none
def tri(ax, ay, bx, by, cx, cy):
    def s(px, py, qx, qy, rx, ry): return (px - rx) * (qy - ry) - (qx - rx) * (py - ry)
    def f(x, y):
        d1, d2, d3 = s(x, y, ax, ay, bx, by), s(x, y, bx, by, cx, cy), s(x, y, cx, cy, ax, ay)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return f
for h, c in ((1, (208, 208, 208, 255)), (2, (255, 255, 255, 255))):
    png('ScrollPat_%d' % h, 16, 16, shape(lambda x, y: (x - 8) ** 2 + (y - 8) ** 2 <= 49, c))
    png('VolumePat_%d' % h, 12, 12, shape(lambda x, y: (x - 6) ** 2 + (y - 6) ** 2 <= 25, c))
    png('Play_%d' % h, 32, 32, shape(tri(8, 4, 28, 16, 8, 28), c))
    png('Pause_%d' % h, 32, 32, shape(lambda x, y: 5 <= y <= 27 and (7 <= x <= 13 or 19 <= x <= 25), c))
    png('Slow_%d' % h, 32, 32, shape(lambda x, y: tri(16, 6, 2, 16, 16, 26)(x, y) or tri(30, 6, 16, 16, 30, 26)(x, y), c))
    png('Fast_%d' % h, 32, 32, shape(lambda x, y: tri(2, 6, 16, 16, 2, 26)(x, y) or tri(16, 6, 30, 16, 16, 26)(x, y), c))
    speaker = lambda x, y: (2 <= x <= 8 and 8 <= y <= 16) or tri(8, 8, 14, 2, 14, 22)(x, y) or (8 <= x <= 14 and 8 <= y <= 16)
    png('SoundOpen_%d' % h, 24, 24, shape(lambda x, y: speaker(x, y) or (17 <= x <= 18 and 7 <= y <= 17) or (20 <= x <= 21 and 4 <= y <= 20), c))
    png('SoundClose_%d' % h, 24, 24, shape(lambda x, y: speaker(x, y) or (16 <= x <= 23 and 8 <= y <= 16 and (abs((x - 16) - (y - 8)) < 1.2 or abs((x - 16) - (16 - y)) < 1.2)), c))
png('ScrollBar_1', 16, 6, lambda x, y: (96, 96, 96, 255))
png('ScrollBar_2', 16, 6, lambda x, y: (58, 142, 230, 255))
png('VolumeBar_1', 16, 4, lambda x, y: (96, 96, 96, 255))
png('VolumeBar_2', 16, 4, lambda x, y: (58, 142, 230, 255))
# speed hints: bars whose count tells the step (1/4 .. 4)
for n, bars in (('14', 1), ('12', 2), ('1', 3), ('2', 4), ('4', 5)):
    png('SpeedHint_' + n, 40, 30, shape(lambda x, y, b=bars: 24 - 4 * int(x // 8) <= y <= 26 and int(x // 8) < b and x % 8 < 6, (224, 224, 224, 255)))
