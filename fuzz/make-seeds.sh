#!/usr/bin/env bash
# Rebuilds the seed corpora of the fuzz targets (fuzz/corpus/<target>):
#   - script_luawrapper: the LuaWrapper test scripts, each one "--lua" input with the shared
#     helpers inlined (the fuzzing state offers no require);
#   - demo_effects: the benchmark and test scenes, the benchmarks' shared card scene inlined
#     (no dofile or debug there either);
#   - files_zip, resources_png: a few small archives and images of every kind the readers take.
# Hand-written seeds (hostile.lua, midcall.lua) are left as they are.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python3 - "$here" <<'EOF'
import os, re, struct, sys, zipfile, zlib

here = sys.argv[1]
corpus = os.path.join(here, 'fuzz', 'corpus')
def folder(name):
    path = os.path.join(corpus, name)
    os.makedirs(path, exist_ok=True)
    return path
def read(path):
    with open(path) as f:
        return f.read()
def write(path, text):
    with open(path, 'w') as f:
        f.write(text)

# LuaWrapper test scripts. second_copy opens the module a second time through require.
wrapper = folder('script_luawrapper')
lua = os.path.join(here, 'tests', 'script', 'lua')
check = ''.join(l for l in read(os.path.join(lua, 'check.lua')).splitlines(True)
                if 'require "LuaWrapper"' not in l)
for name in sorted(os.listdir(lua)):
    if not name.endswith('.lua') or name in ('check.lua', 'second_copy.lua'):
        continue
    body = ''.join(l for l in read(os.path.join(lua, name)).splitlines(True) if 'require "check"' not in l)
    write(os.path.join(wrapper, name),
          '--lua\nlocal check = (function()\n' + check + '\nend)()\n' + body)

# Scenes.
effects = folder('demo_effects')
bench = os.path.join(here, 'bench')
cards = read(os.path.join(bench, 'card_scene.lua'))
scenes = [os.path.join(bench, n) for n in sorted(os.listdir(bench)) if re.match(r'scene_.*\.lua$', n)]
tests = os.path.join(here, 'tests', 'effects', 'scenes')
scenes += [os.path.join(tests, n) for n in sorted(os.listdir(tests)) if n.endswith('.lua')]
for path in scenes:
    text = read(path)
    text = re.sub(r'^local folder = debug\.getinfo.*\n', '', text, flags=re.M)
    text = text.replace('dofile(folder .. "card_scene.lua")', '(function()\n' + cards + '\nend)()')
    write(os.path.join(effects, os.path.basename(path)), '--lua\n' + text)

# Archives: stored, deflated with a folder entry, empty.
archives = folder('files_zip')
with zipfile.ZipFile(os.path.join(archives, 'stored.zip'), 'w', zipfile.ZIP_STORED) as z:
    z.writestr(zipfile.ZipInfo('a.txt', (2020, 1, 1, 0, 0, 0)), 'hello')
with zipfile.ZipFile(os.path.join(archives, 'deflated.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in (('shaders/plain.ps', 'void main() { gl_FragColor = vec4(1.0); }\n' * 3),
                       ('textures/', ''), ('b.bin', bytes(range(64)))):
        z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
with zipfile.ZipFile(os.path.join(archives, 'empty.zip'), 'w'):
    pass

# Images: every colour type, 1, 8 and 16 bits, a palette with transparency, interlaced.
images = folder('resources_png')
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def png(name, width, height, depth, colour, rows, extra=b'', interlace=0):
    header = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, interlace)
    data = b''.join(b'\0' + row for row in rows)
    with open(os.path.join(images, name), 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + extra +
                chunk(b'IDAT', zlib.compress(data)) + chunk(b'IEND', b''))
png('gray1.png', 9, 2, 1, 0, [bytes([0b10101010, 0b10000000])] * 2)
png('gray8.png', 4, 3, 8, 0, [bytes(x * 60 + y for x in range(4)) for y in range(3)])
png('rgb8.png', 4, 3, 8, 2, [b''.join(bytes([x * 60, y * 100, 128]) for x in range(4)) for y in range(3)])
png('palette.png', 4, 2, 8, 3, [bytes(x % 3 for x in range(4))] * 2,
    chunk(b'PLTE', bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) + chunk(b'tRNS', bytes([255, 128])))
png('grayalpha.png', 3, 2, 8, 4, [bytes([100, 255, 50, 128, 0, 0])] * 2)
png('rgba8.png', 3, 3, 8, 6,
    [b''.join(bytes([x * 80, y * 80, 200, 255 - x * 50]) for x in range(3)) for y in range(3)])
png('rgb16.png', 2, 2, 16, 2,
    [b''.join(struct.pack('>HHH', x * 30000, y * 30000, 1000) for x in range(2)) for y in range(2)])
# Adam7: the seven passes' rows one after another.
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
rows = []
for x0, y0, dx, dy in passes:
    for y in range(y0, 8, dy):
        rows.append(b''.join(bytes([x * 32, y * 32, 100]) for x in range(x0, 8, dx)))
png('interlaced.png', 8, 8, 8, 2, rows, interlace=1)
EOF
