"""HEIF, HEIC and AVIF files for the keyword writer's tests, 320x240 (4:3,
landscape), built as phones, cameras and libraries build them: the coded
images are heif-enc's and avifenc's, laid out again by heif_layout.py.

    names = make(folder)   # the files written into, by name: their layout
"""
import os
import struct
import subprocess

import heif_layout
from heif_layout import Item, box, full_box

XMP_TYPE = b'application/rdf+xml'


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xmp_packet(size, description='A harbour at dusk'):
    """An XMP packet of the given size, the rest padding, holding a user's keyword and a description."""
    head = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n<x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" '
            'xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:CreatorTool="Quenlow Test Camera">'
            '<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>'
            '<dc:description><rdf:Alt><rdf:li xml:lang="x-default">%s</rdf:li></rdf:Alt></dc:description>'
            '</rdf:Description></rdf:RDF></x:xmpmeta>\n' % description).encode()
    tail = b'<?xpacket end="w"?>'
    padding = size - len(head) - len(tail)
    return head + b''.join(b' ' * 99 + b'\n' for _ in range(padding // 100)) + b' ' * (padding % 100) + tail


def add_item(heif, item, describes=None, kind=b'cdsc'):
    """The item under the largest ID plus one; describes: the items it refers to by kind."""
    item_id = max(heif.items) + 1
    heif.items[item_id] = item
    if describes:
        heif.refs.append((kind, item_id, describes))
    return item_id


def xmp_item(packet):
    return Item(b'mime', packet, content_type=XMP_TYPE, flags=1)


def take(target, source, source_id, item_id):
    """Item source_id of another file as item_id, with its properties."""
    target.items[item_id] = source.items[source_id]
    associations = []
    for essential, index in source.associations.get(source_id, []):
        prop = source.properties[index - 1]
        if prop not in target.properties:
            target.properties.append(prop)
        associations.append((essential, target.properties.index(prop) + 1))
    target.associations[item_id] = associations


def iphone_like(tiles, photo):
    """A grid primary image of 48 tiles whose layout lies in idat, a thumbnail and Exif, iloc version 1 and a
    16-byte mdat header, no XMP. tiles: heif-enc's file of the 40x40 tiles; photo: its file of the photo
    with a thumbnail and Exif."""
    tile_file, photo_file = heif_layout.parse(tiles), heif_layout.parse(photo)
    heif = heif_layout.Heif()
    heif.ftyp = box(b'ftyp', b'heic\0\0\0\0mif1MiHEMiPrmiafMiHBheic')
    heif.meta_boxes = [(kind, raw) for kind, raw in photo_file.meta_boxes if kind == b'hdlr']
    heif.meta_boxes += [(kind, None) for kind in (b'pitm', b'iinf', b'iloc', b'iref', b'iprp', b'idat')]
    heif.primary = 1
    grid = Item(b'grid', struct.pack('>BBBBHH', 0, 0, 5, 7, 320, 240))
    heif.items[1] = grid
    heif.properties.append(full_box(b'ispe', 0, 0, struct.pack('>II', 320, 240)))
    heif.associations[1] = [(0, 1)]
    coded = [i for i, item in tile_file.items.items() if item.kind == b'hvc1']
    for n, source_id in enumerate(coded, 2):
        take(heif, tile_file, source_id, n)
        heif.items[n].flags = 1
    heif.refs.append((b'dimg', 1, list(range(2, 2 + len(coded)))))
    thumbnail = [f for kind, f, to in photo_file.refs if kind == b'thmb'][0]
    exif = [i for i, item in photo_file.items.items() if item.kind == b'Exif'][0]
    take(heif, photo_file, thumbnail, 50)
    take(heif, photo_file, exif, 51)
    heif.refs += [(b'thmb', 50, [1]), (b'cdsc', 51, [1])]
    return heif_layout.build(heif, iloc_version=1, sizes=(4, 4, 0, 0), style='extent', large_mdat=True,
                             idat_items=[1])


def folder_files(folder):
    """A fixture folder's path, read and write, by file name."""
    def path(name):
        return os.path.join(folder, name)

    def read(name):
        with open(path(name), 'rb') as f:
            return f.read()

    def write(name, data):
        with open(path(name), 'wb') as f:
            f.write(data)

    return path, read, write


def make(folder):
    path, read, write = folder_files(folder)

    # The photo: a JPEG with Exif, which heif-enc carries into an Exif item.
    run('convert', '-size', '320x240', 'gradient:navy-orange', '-quality', '90', path('photo.jpg'))
    run('exiftool', '-q', '-overwrite_original', '-Make=Quenlow', '-Model=Test Camera',
        '-DateTimeOriginal=2024:01:02 03:04:05', path('photo.jpg'))
    run('heif-enc', '-q', '50', '-t', '80', path('photo.jpg'), '-o', path('libheif.heic'))
    photo = read('libheif.heic')
    files = {'libheif.heic': 'libheif\'s own: absolute positions in base_offset, extent offsets 0'}

    run('convert', path('photo.jpg'), '-crop', '40x40', '+repage', path('tile-%02d.png'))
    tiles = sorted(name for name in os.listdir(folder) if name.startswith('tile-'))
    run('heif-enc', '-q', '50', *[path(t) for t in tiles], '-o', path('tiles.heic'))
    write('iphone-like.heic', iphone_like(read('tiles.heic'), photo))
    files['iphone-like.heic'] = 'a grid of 48 tiles in idat, iloc version 1, a 16-byte mdat header'

    # A Sony-like file: an XMP item mostly of padding, items aligned to 4 KiB, iloc not sorted, free after meta.
    heif = heif_layout.parse(photo)
    add_item(heif, xmp_item(xmp_packet(57344)), [heif.primary])
    write('sony-like.hif', heif_layout.build(heif, iloc_version=1, order=sorted(heif.ids(), reverse=True),
                                             align=4096, free_after_meta=2048))
    files['sony-like.hif'] = 'a 57,344-byte XMP item, 4 KiB alignment, iloc unsorted, free after meta'

    # A Canon-like one: sparse item IDs, a uuid box inside meta, padded XMP.
    heif = heif_layout.parse(photo)
    add_item(heif, xmp_item(xmp_packet(8192)), [heif.primary])
    heif.renumber({old: new for old, new in zip(heif.ids(), (1, 100, 1001, 40000))})
    canon = box(b'uuid', bytes.fromhex('85c0b687820f11e08111f4ce462b6a48') + b'Quenlow maker data')
    write('canon-like.hif', heif_layout.build(heif, iloc_version=1, sizes=(4, 4, 0, 0), style='extent',
                                              meta_extra=[canon]))
    files['canon-like.hif'] = 'sparse item IDs, a uuid box inside meta, padded XMP'

    # A tone map derived from the photo and a gain map (here the thumbnail), as HDR photos have.
    heif = heif_layout.parse(photo)
    thumbnail = [f for kind, f, to in heif.refs if kind == b'thmb'][0]
    add_item(heif, Item(b'tmap', bytes(8), flags=0), [heif.primary, thumbnail], kind=b'dimg')
    write('tone-map.heic', heif_layout.build(heif))
    files['tone-map.heic'] = 'a tone map item'

    heif = heif_layout.parse(photo)
    write('room-after-meta.heic', heif_layout.build(heif, free_after_meta=1024))
    files['room-after-meta.heic'] = 'a free box after meta'
    write('meta-after-mdat.heic', heif_layout.build(heif, meta_after_mdat=True))
    files['meta-after-mdat.heic'] = 'meta after mdat'
    write('mdat-start.heic', heif_layout.build(heif, style='mdat'))
    files['mdat-start.heic'] = 'base_offset at the start of the mdat box, extent offsets from there'
    run('heif-enc', '-q', '50', '-t', '80', path('photo.jpg'), path('photo.jpg'), '-o', path('two.heic'))
    write('several-mdat.heif', heif_layout.mdat_per_item(read('two.heic')))
    files['several-mdat.heif'] = 'the generic brand, an mdat box per item and one more of 8 bytes'

    # An ftyp box of 148 bytes, more than the 128 that the writer once looked at: the HEIF brands first, and
    # the HEIF brands last alone, behind brands of no one's.
    heif = heif_layout.parse(photo)
    others = b''.join(b'qn%02d' % n for n in range(31))
    heif.ftyp = box(b'ftyp', b'heic\0\0\0\0mif1heic' + others)
    write('long-ftyp.heic', heif_layout.build(heif))
    files['long-ftyp.heic'] = 'an ftyp box of 148 bytes'
    heif.ftyp = box(b'ftyp', b'isom\0\0\0\0' + others + b'mif1heic')
    write('brands-last.heic', heif_layout.build(heif))
    files['brands-last.heic'] = 'an ftyp box of 148 bytes, its HEIF brands after byte 128 (heif-convert takes none)'

    # A maker's trailer after the last box, which is no box.
    write('trailer.heic', photo + b'QUENLOW MOTION ' + bytes(range(256)) * 16 + b' QUENLOW END')
    files['trailer.heic'] = 'a maker\'s trailer after the last box'
    run('avifenc', path('photo.jpg'), path('photo.jpg'), path('photo.jpg'), path('sequence.avif'))
    files['sequence.avif'] = 'an image sequence, its moov with chunk offsets before mdat'
    run('avifenc', '--grid', '2x2', path('photo.jpg'), path('grid.avif'))
    files['grid.avif'] = 'a grid, tiles that share their data'
    run('exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=harbour', path('photo.jpg'))
    run('avifenc', path('photo.jpg'), path('photo.jpg'), path('sequence-xmp.avif'))
    files['sequence-xmp.avif'] = 'an image sequence whose track\'s iloc locates the XMP packet too'
    for name in tiles + ['tiles.heic', 'two.heic', 'photo.jpg']:
        os.remove(path(name))
    return files


def deflated(folder, name):
    """heif-enc's file of a photo whose XMP it stores deflated."""
    photo = os.path.join(folder, 'photo.jpg')
    run('convert', '-size', '320x240', 'gradient:navy-orange', photo)
    run('exiftool', '-q', '-overwrite_original', '-XMP-dc:Subject=harbour', '-XMP-dc:Description=A harbour at dusk',
        photo)
    run('heif-enc', '-q', '50', '--enable-metadata-compression', photo, '-o', os.path.join(folder, name))
    os.remove(photo)


def refused(folder):
    """Files the writer refuses, by name: the reason it gives, and whether it skips the file as one whose
    structure a write cannot follow (else the file is an error: which of its packets to write is not clear)."""
    run('convert', '-size', '320x240', 'gradient:navy-orange', os.path.join(folder, 'photo.png'))
    run('heif-enc', '-q', '50', os.path.join(folder, 'photo.png'), '-o', os.path.join(folder, 'photo.heic'))
    with open(os.path.join(folder, 'photo.heic'), 'rb') as f:
        photo = f.read()
    for name in ('photo.png', 'photo.heic'):
        os.remove(os.path.join(folder, name))
    files = {}

    def write(name, reason, data, skipped=True):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        files[name] = reason, skipped

    heif = heif_layout.parse(photo)
    xmp = add_item(heif, xmp_item(xmp_packet(600)), [heif.primary])
    write('xmp-extents.heic', 'its XMP packet lies in several extents', heif_layout.build(heif, split={xmp: 2}))
    write('xmp-in-idat.heic', 'its XMP packet lies in idat, which is not rewritten',
          heif_layout.build(heif, iloc_version=1, idat_items=[xmp]))
    add_item(heif, xmp_item(xmp_packet(700)), [heif.primary])
    write('two-xmp.heic', 'holds two XMP packets for its primary image', heif_layout.build(heif), skipped=False)
    heif = heif_layout.parse(photo)
    # An item of construction method 2: its data taken from the primary image's.
    derived = add_item(heif, Item(b'hvc1', b''), [heif.primary], kind=b'iloc')
    heif.items[derived].method = 2
    write('method-2.heic', 'item %d is built from other items\' data, which is not followed' % derived,
          heif_layout.build(heif, iloc_version=1))
    return files
