"""Reads the items of a HEIF file (HEIC, HEIF, AVIF) and lays them out again
in the ways real files are built: iloc's version and field sizes, absolute
positions in base_offset or in the extent offsets, items aligned, in mdat
boxes of their own or in idat, meta before or after mdat, a free box after
meta, a trailer. Written apart from quenlow's own code, for the tests: to
make fixtures from files that heif-enc and avifenc encoded, and to list a
file's blocks by item.

    heif = parse(data)
    heif.items[1].data, heif.refs, heif.primary ...
    data = build(heif, iloc_version=1, style='extent', align=4096)
"""
import struct

# The boxes whose content is boxes, after the given number of bytes.
CONTAINERS = {b'moov': 0, b'trak': 0, b'mdia': 0, b'minf': 0, b'stbl': 0, b'dinf': 0, b'edts': 0, b'udta': 0,
              b'iprp': 0, b'ipco': 0, b'meta': 4}


def box(kind, payload):
    return struct.pack('>I', 8 + len(payload)) + kind + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack('>I', version << 24 | flags) + payload)


def _box_at(data, start, end):
    """(type, start, content start, end) of the box at start, or None where no box fits before end."""
    if start + 8 > end:
        return None
    size, kind = struct.unpack('>I4s', data[start:start + 8])
    header = 8
    if size == 1:
        if start + 16 > end:
            return None
        size, header = struct.unpack('>Q', data[start + 8:start + 16])[0], 16
    elif size == 0:
        size = end - start
    if kind == b'uuid':
        header += 16
    if size < header or start + size > end:
        return None
    return kind, start, start + header, start + size


def boxes(data, start=0, end=None):
    """(type, start, content start, end) of the boxes that fill data[start:end]."""
    end = len(data) if end is None else end
    found = []
    while start < end:
        found.append(_box_at(data, start, end))
        if found[-1] is None:
            raise ValueError('no box fits at %d' % start)
        start = found[-1][3]
    return found


def top_level(data):
    """The top-level boxes, and where the trailer starts: the first bytes that make no box, or another
    file's ftyp."""
    found, at = [], 0
    # A second ftyp starts another file, appended.
    while (next_box := _box_at(data, at, len(data))) and not (found and next_box[0] == b'ftyp'):
        found.append(next_box)
        at = next_box[3]
    return found, at


class Reader:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def number(self, size):
        value = int.from_bytes(self.data[self.at:self.at + size], 'big')
        self.at += size
        return value

    def string(self):
        end = self.data.index(b'\0', self.at)
        text = self.data[self.at:end]
        self.at = end + 1
        return text

    def left(self):
        return len(self.data) - self.at


class Item:
    """An item: its infe fields and its data, or the extents of it, and where those lie in the file (or idat)."""

    def __init__(self, kind, data=b'', name=b'', content_type=b'', encoding=None, flags=0, infe_version=2):
        self.kind, self.data, self.name = kind, data, name
        self.content_type, self.encoding, self.flags, self.infe_version = content_type, encoding, flags, infe_version
        self.method = 0         # 0: in the file, 1: in idat
        self.extents = [data]   # the data in pieces, as iloc places them
        self.places = []        # (offset, length) of each piece
        self.stored = (0, [])   # its base_offset and extent offsets as iloc stores them
        self.infe_tail = b''    # what an infe holds after the fields above

    def is_xmp(self):
        return self.kind == b'mime' and self.content_type == b'application/rdf+xml'

    def infe(self, item_id):
        version = self.infe_version
        fields = struct.pack('>H' if version == 2 else '>I', item_id) + b'\0\0' + self.kind + self.name + b'\0'
        if self.kind == b'mime':
            fields += self.content_type + b'\0'
            if self.encoding is not None:
                fields += self.encoding + b'\0'
        return full_box(b'infe', version, self.flags, fields + self.infe_tail)


class Heif:
    def __init__(self):
        self.ftyp = b''
        self.items = {}         # id -> Item, in iinf's order
        self.refs = []          # (type, from, [to])
        self.primary = 0
        self.properties = []    # ipco's boxes, whole
        self.associations = {}  # id -> [(essential, property index from 1)]
        self.meta_boxes = []    # meta's children as (type, whole box or None for the ones built)
        self.top = []           # the top-level boxes but ftyp, meta and mdat: (type, whole box, after an mdat)
        self.trailer = b''
        self.iloc_version, self.iloc_sizes = 0, ''  # as parsed: iloc's version, its field sizes in hex

    def ids(self):
        return list(self.items)

    def xmp_ids(self):
        return [i for i, item in self.items.items() if item.is_xmp()]

    def renumber(self, mapping):
        """Item IDs changed as mapping (old -> new) says."""
        self.items = {mapping.get(i, i): item for i, item in self.items.items()}
        self.refs = [(kind, mapping.get(f, f), [mapping.get(t, t) for t in to]) for kind, f, to in self.refs]
        self.primary = mapping.get(self.primary, self.primary)
        self.associations = {mapping.get(i, i): a for i, a in self.associations.items()}


def chunk_tables(data, start, end):
    """The chunks of each track of a movie box: (where the offset is, its width, (offset, length) of each)."""
    tables = []
    for kind, at, content, stop in boxes(data, start, end):
        if kind == b'stbl':
            found = {k: data[c:e] for k, _, c, e in boxes(data, content, stop)}
            for name, width in ((b'stco', 4), (b'co64', 8)):
                if name not in found:
                    continue
                offsets_at = [c for k, _, c, e in boxes(data, content, stop) if k == name][0] + 8
                count = struct.unpack('>I', found[name][4:8])[0]
                offsets = [int.from_bytes(found[name][8 + width * k:8 + width * (k + 1)], 'big') for k in range(count)]
                runs = [struct.unpack('>III', found[b'stsc'][8 + 12 * k:20 + 12 * k])
                        for k in range(struct.unpack('>I', found[b'stsc'][4:8])[0])]
                size, samples = struct.unpack('>II', found[b'stsz'][4:12])
                sizes = [size] * samples if size else list(struct.unpack('>%dI' % samples, found[b'stsz'][12:12 + 4 * samples]))
                lengths, sample = [], 0
                for chunk in range(1, count + 1):
                    per_chunk = [n for first, n, _ in runs if first <= chunk][-1]
                    lengths.append(sum(sizes[sample:sample + per_chunk]))
                    sample += per_chunk
                tables.append((offsets_at, width, list(zip(offsets, lengths))))
        elif kind in CONTAINERS:
            tables += chunk_tables(data, content + CONTAINERS[kind], stop)
    return tables


def movie_locations(data, start, end):
    """The iloc boxes inside a movie box's meta boxes: ([(where, size) of their positions],
    [(offset, length) of their items' data in the file])."""
    fields, extents = [], []
    for kind, at, content, stop in boxes(data, start, end):
        if kind == b'iloc':
            found = []
            for method, places in _parse_iloc(data[content:stop], found).values():
                extents += places if method == 0 else []
            fields += [(content + where, size) for where, size in found if size]
        elif kind in CONTAINERS:
            inner = movie_locations(data, content + CONTAINERS[kind], stop)
            fields += inner[0]
            extents += inner[1]
    return fields, extents


def parse(data):
    heif = Heif()
    found, end = top_level(data)
    heif.trailer = data[end:]
    mdat_seen = False
    for kind, start, content, stop in found:
        if kind == b'ftyp':
            heif.ftyp = data[start:stop]
        elif kind == b'meta':
            _parse_meta(heif, data, content + 4, stop)
        elif kind == b'mdat':
            mdat_seen = True
        else:
            heif.top.append((kind, data[start:stop], mdat_seen))
    return heif


def _parse_meta(heif, data, start, end):
    locations = {}
    idat = b''
    for kind, at, content, stop in boxes(data, start, end):
        payload = data[content:stop]
        if kind in (b'pitm', b'iloc', b'iinf', b'iref', b'iprp', b'idat'):
            heif.meta_boxes.append((kind, None))
        else:
            heif.meta_boxes.append((kind, data[at:stop]))
        version = payload[0] if payload else 0
        if kind == b'pitm':
            heif.primary = int.from_bytes(payload[4:], 'big')
        elif kind == b'iinf':
            for _, infe_at, infe_content, infe_end in boxes(data, content + (6 if version == 0 else 8), stop):
                item_id, item = _parse_infe(data[infe_content:infe_end])
                heif.items[item_id] = item
        elif kind == b'iref':
            width = 2 if version == 0 else 4
            for ref_kind, _, ref_content, ref_end in boxes(data, content + 4, stop):
                r = Reader(data[ref_content:ref_end])
                source, count = r.number(width), r.number(2)
                heif.refs.append((ref_kind, source, [r.number(width) for _ in range(count)]))
        elif kind == b'iloc':
            stored = {}
            locations = _parse_iloc(payload, stored=stored)
            heif.iloc_version, heif.iloc_sizes = payload[0], payload[4:6].hex()
        elif kind == b'idat':
            idat = payload
        elif kind == b'iprp':
            for sub_kind, _, sub_content, sub_end in boxes(data, content, stop):
                if sub_kind == b'ipco':
                    heif.properties = [data[a:b] for _, a, _, b in boxes(data, sub_content, sub_end)]
                elif sub_kind == b'ipma':
                    heif.associations.update(_parse_ipma(data[sub_content:sub_end]))
    for item_id, (method, extents) in locations.items():
        item = heif.items[item_id]
        item.method = method
        item.stored = stored[item_id]
        item.places = extents
        source = idat if method == 1 else data if method == 0 else b''
        item.extents = [source[offset:offset + length] for offset, length in extents]
        item.data = b''.join(item.extents)


def _parse_infe(payload):
    r = Reader(payload)
    version, flags = r.number(1), r.number(3)
    item_id = r.number(2 if version == 2 else 4)
    r.number(2)
    kind = payload[r.at:r.at + 4]
    r.at += 4
    item = Item(kind, name=r.string(), flags=flags, infe_version=version)
    if kind == b'mime':
        item.content_type = r.string()
        if r.left():
            item.encoding = r.string()
    item.infe_tail = payload[r.at:]
    return item_id, item


def _parse_iloc(payload, fields=None, stored=None):
    """id -> (construction method, [(offset, length)]); fields, if given, gains (where, size) of every
    base_offset and extent offset, stored id -> (base_offset, [extent offsets])."""
    fields = [] if fields is None else fields
    stored = stored if stored is not None else {}
    r = Reader(payload)
    version = r.number(1)
    r.number(3)
    sizes = r.number(2)
    offset_size, length_size, base_size, index_size = sizes >> 12, sizes >> 8 & 15, sizes >> 4 & 15, sizes & 15
    count = r.number(2 if version < 2 else 4)
    locations = {}
    for _ in range(count):
        item_id = r.number(2 if version < 2 else 4)
        method = r.number(2) & 15 if version in (1, 2) else 0
        r.number(2)
        fields.append((r.at, base_size))
        base = r.number(base_size)
        extents, offsets = [], []
        for _ in range(r.number(2)):
            if version in (1, 2) and index_size:
                r.number(index_size)
            fields.append((r.at, offset_size))
            offset = r.number(offset_size)
            extents.append((base + offset, r.number(length_size)))
            offsets.append(offset)
        locations[item_id] = (method, extents)
        stored[item_id] = (base, offsets)
    return locations


def _parse_ipma(payload):
    r = Reader(payload)
    version, flags = r.number(1), r.number(3)
    found = {}
    for _ in range(r.number(4)):
        item_id = r.number(2 if version < 1 else 4)
        entries = []
        for _ in range(r.number(1)):
            value = r.number(2 if flags & 1 else 1)
            bits = 15 if flags & 1 else 7
            entries.append((value >> bits, value & ((1 << bits) - 1)))
        found[item_id] = entries
    return found


def _number(value, size):
    if value >= 1 << (8 * size):
        raise ValueError('%d does not fit %d bytes' % (value, size))
    return value.to_bytes(size, 'big') if size else b''


def _iloc(heif, places, version, sizes, order):
    """places: id -> (base, [(offset, length)]) as stored."""
    offset_size, length_size, base_size, index_size = sizes
    out = struct.pack('>H', offset_size << 12 | length_size << 8 | base_size << 4 | index_size)
    out += struct.pack('>H' if version < 2 else '>I', len(order))
    for item_id in order:
        item = heif.items[item_id]
        base, extents = places[item_id]
        out += struct.pack('>H' if version < 2 else '>I', item_id)
        if version in (1, 2):
            out += struct.pack('>H', item.method)
        out += b'\0\0' + _number(base, base_size) + struct.pack('>H', len(extents))
        for offset, length in extents:
            if version in (1, 2) and index_size:
                out += _number(0, index_size)
            out += _number(offset, offset_size) + _number(length, length_size)
    return full_box(b'iloc', version, 0, out)


def _meta(heif, iloc, idat, extra, iref_version):
    width = 2 if iref_version == 0 else 4
    parts = []
    kinds = [kind for kind, _ in heif.meta_boxes]
    meta_boxes = list(heif.meta_boxes)
    if b'iref' not in kinds:  # references added to a file without them
        meta_boxes.insert(kinds.index(b'iinf') + 1, (b'iref', None))
    for kind, raw in meta_boxes + [(b'__extra', None)]:
        if kind == b'pitm':
            parts.append(full_box(b'pitm', 0 if heif.primary < 1 << 16 else 1, 0,
                                  _number(heif.primary, 2 if heif.primary < 1 << 16 else 4)))
        elif kind == b'iloc':
            parts.append(iloc)
        elif kind == b'iinf':
            large = len(heif.items) >= 1 << 16
            parts.append(full_box(b'iinf', 1 if large else 0, 0, _number(len(heif.items), 4 if large else 2) +
                                  b''.join(item.infe(i) for i, item in heif.items.items())))
        elif kind == b'iref':
            if heif.refs:
                parts.append(full_box(b'iref', iref_version, 0, b''.join(
                    box(k, _number(f, width) + struct.pack('>H', len(to)) + b''.join(_number(t, width) for t in to))
                    for k, f, to in heif.refs)))
        elif kind == b'iprp':
            ipma = b''
            ids = [i for i in heif.items if heif.associations.get(i)]
            large_index = len(heif.properties) > 127
            version = 0 if max(ids, default=0) < 1 << 16 else 1
            for i in ids:
                ipma += _number(i, 2 if version == 0 else 4) + bytes([len(heif.associations[i])])
                for essential, index in heif.associations[i]:
                    ipma += (struct.pack('>H', essential << 15 | index) if large_index
                             else bytes([essential << 7 | index]))
            ipma = full_box(b'ipma', version, 1 if large_index else 0, struct.pack('>I', len(ids)) + ipma)
            parts.append(box(b'iprp', box(b'ipco', b''.join(heif.properties)) + ipma))
        elif kind == b'idat':
            pass
        elif kind == b'__extra':
            parts.extend(extra)
        else:
            parts.append(raw)
    if idat:
        parts.append(box(b'idat', idat))
    return full_box(b'meta', 0, 0, b''.join(parts))


def build(heif, iloc_version=0, sizes=(4, 4, 4, 0), style='base', order=None, mdats=None, align=1,
          large_mdat=False, free_after_meta=0, meta_after_mdat=False, idat_items=(), meta_extra=(), split=None,
          mdat_tail=b'', iref_version=0, trailer=None):
    """The file of heif's items laid out as asked.
    style: where iloc keeps absolute positions: 'base' (base_offset, extent offsets 0, as libheif writes),
           'extent' (extent offsets, base_offset 0), 'mdat' (base_offset the start of the item's mdat box,
           the extent offsets from there).
    order: iloc's order of item IDs; mdats: the items of each mdat box, in file order (every item in the
    file in one mdat by default); align: each item's data starts at a multiple of it; idat_items: stored
    in idat (iloc version 1 or 2); meta_extra: boxes added at meta's end; split: id -> number of extents
    its data is cut into; mdat_tail: bytes at the end of the last mdat that no item holds; trailer: bytes
    after the last box (the parsed file's by default)."""
    order = order or heif.ids()
    split = split or {}
    for item_id, item in heif.items.items():
        if item.method != 2:  # built from other items' data, which the file does not place
            item.method = 1 if item_id in idat_items else 0
        n = split.get(item_id, 1)
        step = max(1, -(-len(item.data) // n))
        item.extents = [item.data[k:k + step] for k in range(0, len(item.data), step)] or [b'']
    in_file = [i for i in order if heif.items[i].method == 0]
    mdats = mdats or [in_file]
    idat, idat_places = b'', {}
    for i in order:
        if heif.items[i].method == 1:
            idat_places[i] = [(len(idat) + sum(map(len, heif.items[i].extents[:k])), len(e))
                              for k, e in enumerate(heif.items[i].extents)]
            idat += heif.items[i].data
    top = [raw for _, raw, after_mdat in heif.top if not after_mdat]
    later = [raw for _, raw, after_mdat in heif.top if after_mdat]
    trailer = heif.trailer if trailer is None else trailer

    def layout(meta_size):
        """The mdat boxes and where each item's extents lie, with meta_size bytes of meta."""
        at = len(heif.ftyp) + sum(map(len, top))
        if not meta_after_mdat:
            at += meta_size + free_after_meta
        bodies, places = [], {}
        for n, group in enumerate(mdats):
            header = 16 if large_mdat else 8
            box_start, body = at, b''
            at += header
            for i in group:
                extents = []
                for extent in heif.items[i].extents:
                    pad = -at % align
                    body += b'\0' * pad
                    at += pad
                    extents.append((at, box_start, len(extent)))
                    body += extent
                    at += len(extent)
                places[i] = extents
            if n == len(mdats) - 1:
                body += mdat_tail
                at += len(mdat_tail)
            bodies.append(body)
        return bodies, places

    def stored(places):
        out = {}
        for i in order:
            if heif.items[i].method == 2:
                out[i] = (0, [(0, 16)])
                continue
            if i in idat_places:
                out[i] = (0, idat_places[i])
                continue
            extents = places[i]
            if style == 'base' and len(extents) == 1:
                out[i] = (extents[0][0], [(0, extents[0][2])])
            elif style == 'mdat':
                out[i] = (extents[0][1], [(at - extents[0][1], length) for at, _, length in extents])
            else:
                out[i] = (0, [(at, length) for at, _, length in extents])
        return out

    meta = b''
    for _ in range(2):  # the second time with the offsets that the first meta's size gives
        bodies, places = layout(len(meta))
        meta = _meta(heif, _iloc(heif, stored(places), iloc_version, sizes, order), idat, list(meta_extra),
                     iref_version)
    mdat_boxes = b''
    for body in bodies:
        if large_mdat:
            mdat_boxes += struct.pack('>I4sQ', 1, b'mdat', 16 + len(body)) + body
        else:
            mdat_boxes += box(b'mdat', body)
    free = box(b'free', b'\0' * (free_after_meta - 8)) if free_after_meta else b''
    head = heif.ftyp + b''.join(top)
    if meta_after_mdat:
        return head + mdat_boxes + meta + free + b''.join(later) + trailer
    return head + meta + free + mdat_boxes + b''.join(later) + trailer


def share_properties(heif):
    """One property box for each that several items hold with the same bytes, as cameras write them."""
    unique, index = [], {}
    for n, prop in enumerate(heif.properties, 1):
        if prop not in unique:
            unique.append(prop)
        index[n] = unique.index(prop) + 1
    heif.properties = unique
    heif.associations = {i: [(essential, index[k]) for essential, k in a] for i, a in heif.associations.items()}


def mdat_per_item(data):
    """The file that quenlow once took for no image, from one of two images with their thumbnails that
    heif-enc made: the generic mif1 major brand with heic among the compatible ones, item IDs from 20004,
    shared properties, iloc version 0 with each item's position in a 4-byte base_offset, each item's data
    in an mdat box of its own and a fifth mdat of 8 bytes."""
    heif = parse(data)
    heif.renumber({old: 20004 + n for n, old in enumerate(heif.ids())})
    share_properties(heif)
    heif.ftyp = box(b'ftyp', b'mif1\0\0\0\0mif1heic')
    return build(heif, sizes=(4, 4, 4, 0), style='base', mdats=[[i] for i in heif.ids()] + [[]],
                 mdat_tail=bytes(8))
