#!/usr/bin/env python3
"""Lists the blocks of a JPEG, PNG, WebP, TIFF, JPEG XL, PSD or HEIF file, one
a line: its name, its length and the SHA-256 of its bytes; for JPEG also the
images that an MPF index places after the primary image, found through its
offsets; a PNG chunk whose CRC is wrong is named so; for TIFF every
directory's entries, their values and the image data they point to, by where
they are in the structure, IFD0's keyword entries (700, 33723, 34377) and
their values left out; for JPEG XL the codestream (a bare one, or its jxlc
box's or jxlp parts' content joined) and every other box's content, a brob
box named by the type it compresses; for PSD and PSB the sections and each
image resource by signature and id; for HEIF every item's data, infe and
references by item ID, the boxes of meta but iloc, iinf and iref whole, every
other top-level box with its header's form (a movie box's chunk offsets and
item positions zeroed, its tracks' chunks and items' data listed apart), of
mdat boxes the bytes that no item and no chunk holds, the XMP item's blocks
named "XMP ...". Written apart from quenlow's own reader, to compare a file
before and after a write.

usage: list_blocks.py FILE
"""
import hashlib
import struct
import sys
import zlib

import heif_layout


def jpeg_blocks(data):
    blocks = [('SOI', data[:2])]
    at, mpf, mpf_block = 2, None, None
    while True:
        assert data[at] == 0xFF, 'marker expected at %d' % at
        marker = data[at + 1]
        if marker == 0xDA:
            break
        length = struct.unpack('>H', data[at + 2:at + 4])[0]
        payload = data[at + 4:at + 2 + length]
        name = 'FF%02X' % marker
        if 0xE0 <= marker <= 0xEF:
            name += ' ' + payload[:35].split(b'\0')[0].decode('latin-1')
        if marker == 0xE2 and payload.startswith(b'MPF\0') and mpf is None:
            mpf, mpf_block = at + 8, len(blocks)
        blocks.append((name, data[at:at + 2 + length]))
        at += 2 + length
    end = data.index(b'\xff\xd9', at)
    # The first EOI after the scans that is not inside entropy-coded data:
    # 0xFF 0xD9 never occurs there, as every 0xFF in it is followed by 0x00.
    blocks.append(('image data', data[at:end + 2]))
    if end + 2 < len(data):
        blocks.append(('after the image', data[end + 2:]))
    if mpf is not None:
        order = '<' if data[mpf:mpf + 2] == b'II' else '>'
        ifd = mpf + struct.unpack(order + 'I', data[mpf + 4:mpf + 8])[0]
        for i in range(struct.unpack(order + 'H', data[ifd:ifd + 2])[0]):
            tag, _, count, value = struct.unpack(order + 'HHII', data[ifd + 2 + 12 * i:ifd + 14 + 12 * i])
            if tag != 0xB002:
                continue
            for n in range(count // 16):
                entry = mpf + value + 16 * n
                _, size, offset = struct.unpack(order + 'III', data[entry:entry + 12])
                # The primary image's size and the offsets change with what
                # lies between the index and the primary image's end: listed
                # on their own, the images by their offsets.
                name, segment = blocks[mpf_block]
                field = entry + (8 if offset else 4) - (mpf - 8)
                blocks[mpf_block] = (name, segment[:field] + b'\0' * 4 + segment[field + 4:])
                if offset:
                    blocks.append(('MPF image %d' % (n + 1), data[mpf + offset:mpf + offset + size]))
                    blocks.append(('MPF offset %d' % (n + 1), data[entry + 8:entry + 12]))
                else:
                    blocks.append(('MPF primary image size', data[entry + 4:entry + 8]))
    return blocks


def png_blocks(data):
    blocks = [('signature', data[:8])]
    at = 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunk = data[at:at + 12 + length]
        name = kind.decode('latin-1')
        if kind in (b'iTXt', b'tEXt', b'zTXt'):
            name += ' ' + chunk[8:8 + 80].split(b'\0')[0].decode('latin-1')
        if zlib.crc32(chunk[4:8 + length]) != struct.unpack('>I', chunk[8 + length:])[0]:
            name = 'bad CRC: ' + name
        blocks.append((name, chunk))
        at += 12 + length
        if kind == b'IEND':
            break
    if at < len(data):
        blocks.append(('after the image', data[at:]))
    return blocks


def webp_blocks(data):
    blocks = [('RIFF WEBP', data[8:12])]
    end = 8 + struct.unpack('<I', data[4:8])[0]
    at = 12
    while at < end:
        kind, length = struct.unpack('<4sI', data[at:at + 8])
        chunk = data[at:at + 8 + length + length % 2]
        name = kind.decode('latin-1')
        if kind == b'VP8X':
            flags = chunk[8] & ~0x04
            name += ' flags %02X (XMP aside), canvas %dx%d' % (
                flags, int.from_bytes(chunk[12:15], 'little') + 1, int.from_bytes(chunk[15:18], 'little') + 1)
            chunk = chunk[9:18]
        blocks.append((name, chunk))
        at += 8 + length + length % 2
    if end < len(data):
        blocks.append(('after the image', data[end:]))
    return blocks


def tiff_blocks(data):
    order = '<' if data[:2] == b'II' else '>'
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8, 13: 4}
    pointers = {330: 'SubIFD', 34665: 'Exif', 34853: 'GPS', 40965: 'Interop'}
    image_data = [(273, 279, 'strip'), (324, 325, 'tile'), (513, 514, 'JPEG data')]
    blocks = [('header', data[:4])]

    def numbers(entry):
        kind, count, value = entry
        return struct.unpack(order + ('H' if kind == 3 else 'I') * count, value)

    def directory(at, name, ifd0):
        count = struct.unpack(order + 'H', data[at:at + 2])[0]
        entries = {}
        for i in range(count):
            raw = data[at + 2 + 12 * i:at + 14 + 12 * i]
            tag, kind, n = struct.unpack(order + 'HHI', raw[:8])
            size = sizes.get(kind, 0) * n
            value_at = at + 10 + 12 * i if size <= 4 else struct.unpack(order + 'I', raw[8:])[0]
            entries[tag] = (kind, n, data[value_at:value_at + size])
            if ifd0 and tag in (700, 33723, 34377):
                continue
            blocks.append(('%s entry %d' % (name, tag), raw))
            if size > 4:
                blocks.append(('%s entry %d value' % (name, tag), entries[tag][2]))
        following = data[at + 2 + 12 * count:at + 6 + 12 * count]
        blocks.append((name + ' next IFD', following))
        for offsets, lengths, what in image_data:
            if offsets in entries and lengths in entries:
                for k, (offset, length) in enumerate(zip(numbers(entries[offsets]), numbers(entries[lengths]))):
                    blocks.append(('%s %s %d' % (name, what, k), data[offset:offset + length]))
        for tag, child in pointers.items():
            if tag in entries:
                for k, offset in enumerate(numbers(entries[tag])):
                    directory(offset, '%s %s%d' % (name, child, k), False)
        return struct.unpack(order + 'I', following)[0]

    at, index = struct.unpack(order + 'I', data[4:8])[0], 0
    while at:
        at = directory(at, 'IFD%d' % index, index == 0)
        index += 1
    return blocks


def jxl_blocks(data):
    if data.startswith(b'\xff\x0a'):
        return [('codestream', data)]
    blocks, codestream = [], b''
    for kind, _, start, end in heif_layout.boxes(data):
        content = data[start:end]
        name = kind.decode('latin-1')
        if kind == b'jxlc':
            codestream += content
        elif kind == b'jxlp':
            # Its index, the last one's with the high bit, then a part.
            codestream += content[4:]
            blocks.append(('jxlp index', content[:4]))
        else:
            if kind == b'brob':
                name = 'brob ' + content[:4].decode('latin-1')
            blocks.append((name, content))
    return [('codestream', codestream)] + blocks


def psd_blocks(data):
    blocks = [('header', data[:26])]
    at = 26
    length = struct.unpack('>I', data[at:at + 4])[0]
    blocks.append(('colour mode data', data[at:at + 4 + length]))
    at += 4 + length
    length = struct.unpack('>I', data[at:at + 4])[0]
    resources, end = at + 4, at + 4 + length
    while resources + 12 <= end:
        signature, rid = struct.unpack('>4sH', data[resources:resources + 6])
        name = data[resources + 6:resources + 7 + data[resources + 6]]
        size_at = resources + 6 + (len(name) + 1) // 2 * 2
        size = struct.unpack('>I', data[size_at:size_at + 4])[0]
        blocks.append(('resource %s %d' % (signature.decode('latin-1'), rid),
                       name + data[size_at + 4:size_at + 4 + size]))
        resources = size_at + 4 + size + size % 2
    version = struct.unpack('>H', data[4:6])[0]
    field = 8 if version == 2 else 4
    length = int.from_bytes(data[end:end + field], 'big')
    blocks.append(('layer and mask information', data[end:end + field + length]))
    blocks.append(('image data', data[end + field + length:]))
    return blocks


def heif_blocks(data):
    top, trailer = heif_layout.top_level(data)
    heif = heif_layout.parse(data)
    xmp = set(heif.xmp_ids())
    tables, positions, movie_items = [], [], []
    for kind, start, content, end in top:
        if kind == b'moov':
            tables += heif_layout.chunk_tables(data, content, end)
            fields, extents = heif_layout.movie_locations(data, content, end)
            positions += fields
            movie_items += extents
    positions += [(at, width * len(chunks)) for at, width, chunks in tables]
    held = [(offset, offset + length) for i, item in heif.items.items() if item.method == 0
            for offset, length in item.places]
    held += [(offset, offset + length) for _, _, chunks in tables for offset, length in chunks]
    held += [(offset, offset + length) for offset, length in movie_items]
    found = []
    for n, (kind, start, content, end) in enumerate(top):
        size = struct.unpack('>I', data[start:start + 4])[0]
        form = {0: 'to the end', 1: '64-bit size'}.get(size, '32-bit size')
        name = '%d %s, %s' % (n, kind.decode('latin-1'), form)
        if kind == b'meta':
            found.append(('meta version and flags', data[content:content + 4]))
            for child, at, child_content, child_end in heif_layout.boxes(data, content + 4, end):
                if child == b'iloc':
                    found.append(('iloc version, flags and sizes', data[child_content:child_content + 6]))
                elif child == b'iinf':
                    found.append(('iinf version and flags', data[child_content:child_content + 4]))
                elif child == b'iref':
                    found.append(('iref version and flags', data[child_content:child_content + 4]))
                else:
                    found.append((child.decode('latin-1'), data[at:child_end]))
        elif kind == b'mdat':
            between, at = b'', content
            for s, e in sorted(h for h in held if content <= h[0] < end):
                between += data[at:max(at, s)]
                at = max(at, e)
            found.append((name + ', bytes no item holds', between + data[at:end]))
        elif n > 0 and top[n - 1][0] == b'meta' and kind in (b'free', b'skip'):
            found.append((name + ' after meta', b''))
        else:
            raw = bytearray(data[start + 4:end])
            for at, size in positions:
                if start <= at < end:
                    raw[at - start - 4:at - start - 4 + size] = bytes(size)
            found.append((name, bytes(raw)))
    if trailer < len(data):
        found.append(('after the boxes', data[trailer:]))
    for i, item in heif.items.items():
        prefix = 'XMP ' if i in xmp else ''
        found.append((prefix + 'infe %d' % i, item.infe(i)))
        found.append((prefix + 'item %d, method %d, %d extents' % (i, item.method, len(item.extents)), item.data))
    for kind, source, to in heif.refs:
        prefix = 'XMP ' if source in xmp and kind == b'cdsc' else ''
        found.append((prefix + 'reference %s from %d' % (kind.decode('latin-1'), source), struct.pack('>%dI' % len(to), *to)))
    # A track's item of the XMP packet is the packet.
    packets = {place for i in xmp for place in heif.items[i].places}
    found += [(('XMP ' if (offset, length) in packets else '') + 'movie item data %d' % k, data[offset:offset + length])
              for k, (offset, length) in enumerate(movie_items)]
    for t, (_, _, chunks) in enumerate(tables):
        found += [('track %d chunk %d' % (t, k), data[offset:offset + length]) for k, (offset, length) in enumerate(chunks)]
    return found


def blocks(path):
    """(name, length, sha256) of every block of the file, in order."""
    with open(path, 'rb') as f:
        data = f.read()
    if data.startswith(b'\xff\xd8'):
        found = jpeg_blocks(data)
    elif data.startswith(b'\x89PNG'):
        found = png_blocks(data)
    elif data.startswith(b'RIFF') and data[8:12] == b'WEBP':
        found = webp_blocks(data)
    elif data[:4] in (b'II*\0', b'MM\0*'):
        found = tiff_blocks(data)
    elif data.startswith((b'\xff\x0a', b'\0\0\0\x0cJXL ')):
        found = jxl_blocks(data)
    elif data.startswith(b'8BPS'):
        found = psd_blocks(data)
    elif data[4:8] == b'ftyp':
        found = heif_blocks(data)
    else:
        raise ValueError('not a JPEG, PNG, WebP, TIFF, JPEG XL, PSD or HEIF file: ' + path)
    return [(name, len(chunk), hashlib.sha256(chunk).hexdigest()) for name, chunk in found]


if __name__ == '__main__':
    for name, length, digest in blocks(sys.argv[1]):
        print('%s\t%d\t%s' % (name, length, digest))
