#!/usr/bin/env python3
# Draws the case tiles' faces (plain shapes in the console's colours) into
# this folder: normal, under the pointer and selected, each without and with
# the week plan folded out. Run it again after changing a colour or a size.
import struct, zlib, os

EDGE = (0x2E, 0x86, 0xC8, 255)
FACES = [(0x1C, 0x2E, 0x4A, 255), (0x30, 0x4A, 0x6A, 255), (0x2E, 0x60, 0x9C, 255)]

def png(name, w, h, pixel):
    rows = b''.join(b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name + '.png'), 'wb') as f:
        f.write(data)

def face(w, h, fill, edge):
    def p(x, y):
        if edge and (x < 2 or y < 2 or x >= w - 2 or y >= h - 2):
            return EDGE
        return fill
    return p

for state in range(3):
    for prefix, width in (('item_bg_', 351), ('item_bg_ex_', 515)):
        png(prefix + str(state + 1), width, 240, face(width, 240, FACES[state], state == 2))

# The team editor's tab buttons: normal, under the pointer, selected.
for state in range(3):
    png('team_tab_' + str(state + 1), 120, 36, face(120, 36, FACES[state], state == 2))
