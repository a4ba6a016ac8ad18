#!/usr/bin/python3
"""Writes the password-protected workbooks and the compound files the decryption and
compound-file tests read.

The encryptor follows the published ECMA-376 document-encryption description (Standard and
Agile encryption) with hashlib and python3-cryptography, and stores its output with the small
compound-file writer below. It shares no code with the C++ reader. Random values (salts, keys,
verifiers) come from a seeded generator, so a run gives the same bytes for the same sources.

Outputs, beside this script:
  tiny.xlsx, source.xlsx            the plain packages (source.xlsx is more than one segment)
  agile_sha512_aes256.xlsx          source.xlsx, Agile SHA-512/AES-256, "Pässwörd1", spin 100000
  agile_sha1_aes128.xlsx            source.xlsx, Agile SHA-1/AES-128, "", spin 100000
  standard_aes128.xlsx              source.xlsx, Standard AES-128, "Pässwörd1"
  standard_aes256.xlsx              source.xlsx, Standard AES-256, ""
  tiny_agile.xlsx, tiny_standard.xlsx   tiny.xlsx, "Pässwörd1" (Agile spin 1000)
  tiny_agile_trailing.xlsx          ciphertext runs on to 4096 + 5 bytes past the stated size
  tiny_standard_trailing.xlsx       5 stray bytes after the last AES block
  tiny_agile_empty.xlsx             a stated size of 0 with one block of ciphertext
  agile_cut.xlsx                    source.xlsx with the EncryptedPackage stream cut short
  nested.xlsx                       tiny_standard.xlsx encrypted once more
  hash_known_answers.txt            the iterated password hash, from hashlib alone
  ../cfb/*.cfb                      compound files for the reader tests (see write_cfb_fixtures)
  fuzz/corpus/xlsx_{cfb,encryption_info,decrypt}/   seeds of the fuzz targets
"""
import datetime
import hashlib
import hmac
import io
import os
import random
import struct
import zipfile

import openpyxl
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

here = os.path.dirname(os.path.abspath(__file__))
cfb_dir = os.path.join(here, "..", "cfb")
fuzz_dir = os.path.join(here, "..", "..", "..", "..", "..", "fuzz", "corpus")
rng = random.Random(20261218)
infos = {}  # EncryptionInfo streams by form, seeds of the xlsx_encryption_info fuzz target
PASSWORD = "Pässwörd1"

# ---------------------------------------------------------------- compound files

ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")


class Entry:
    """A directory entry: kind 1 storage, 2 stream, 5 root."""

    def __init__(self, name, kind, data=b"", children=()):
        self.name, self.kind, self.data, self.children = name, kind, data, list(children)
        self.left = self.right = self.child = NOSTREAM
        self.start, self.size, self.size_high = ENDOFCHAIN, len(data), 0


def stream(name, data):
    return Entry(name, 2, data)


def storage(name, children):
    return Entry(name, 1, children=children)


def write_cfb(children, sector_shift=9, cutoff=4096):
    """The compound file of a root holding `children`, and where its parts went.

    Sector order: mini stream, mini FAT, directory, FAT, then the regular streams, so the
    last regular stream ends the file."""
    size = 1 << sector_shift
    root = Entry("Root Entry", 5, children=children)
    entries, queue = [], [root]
    while queue:  # ids in breadth-first order; each storage's children chained by right link
        entry = queue.pop(0)
        entries.append(entry)
        queue += entry.children
    ids = {id(e): i for i, e in enumerate(entries)}
    for entry in entries:
        if entry.children:
            entry.child = ids[id(entry.children[0])]
            for a, b in zip(entry.children, entry.children[1:]):
                a.right = ids[id(b)]

    mini, minifat = bytearray(), []
    regular = [e for e in entries if e.kind == 2 and len(e.data) >= cutoff]
    for e in entries:
        if e.kind == 2 and 0 < len(e.data) < cutoff:
            e.start = len(mini) // 64
            count = (len(e.data) + 63) // 64
            minifat += [e.start + k + 1 for k in range(count - 1)] + [ENDOFCHAIN]
            mini += e.data + b"\0" * (count * 64 - len(e.data))

    def sectors(n_bytes):
        return (n_bytes + size - 1) // size

    minifat_bytes = b"".join(struct.pack("<I", v) for v in minifat)
    dir_bytes_len = len(entries) * 128
    counts = [sectors(len(mini)), sectors(len(minifat_bytes)), sectors(dir_bytes_len)]
    big = [sectors(len(e.data)) for e in regular]
    fat_count = 1
    while fat_count * size // 4 < sum(counts) + fat_count + sum(big):
        fat_count += 1
    layout, at = {}, 0
    for key, n in zip(("mini", "minifat", "dir"), counts):
        layout[key] = (at, n)
        at += n
    layout["fat"] = (at, fat_count)
    at += fat_count
    for e, n in zip(regular, big):
        e.start = at
        layout[e.name] = (at, n)
        at += n
    total = at
    root.start = layout["mini"][0] if mini else ENDOFCHAIN
    root.size = len(mini)

    fat = [FREESECT] * (fat_count * size // 4)
    for key in ("mini", "minifat", "dir") + tuple(e.name for e in regular):
        start, n = layout[key]
        for k in range(n):
            fat[start + k] = start + k + 1 if k + 1 < n else ENDOFCHAIN
    for k in range(fat_count):
        fat[layout["fat"][0] + k] = FATSECT

    directory = bytearray()
    for e in entries:
        name = e.name.encode("utf-16-le") + b"\0\0"
        record = bytearray(128)
        record[0:len(name)] = name
        struct.pack_into("<HBB", record, 64, len(name), e.kind, 1)
        struct.pack_into("<III", record, 68, e.left, e.right, e.child)
        struct.pack_into("<III", record, 116, e.start, e.size & 0xFFFFFFFF, e.size >> 32 | e.size_high)
        directory += record

    header = bytearray(512)
    header[0:8] = SIGNATURE
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3 if sector_shift == 9 else 4, 0xFFFE, sector_shift, 6)
    struct.pack_into("<II", header, 40, layout["dir"][1] if sector_shift == 12 else 0, fat_count)
    struct.pack_into("<III", header, 48, layout["dir"][0], 0, cutoff)
    struct.pack_into("<II", header, 60, layout["minifat"][0] if minifat else ENDOFCHAIN, layout["minifat"][1])
    struct.pack_into("<II", header, 68, ENDOFCHAIN, 0)
    difat = [layout["fat"][0] + k for k in range(fat_count)] + [FREESECT] * (109 - fat_count)
    struct.pack_into("<109I", header, 76, *difat)
    header += b"\0" * (size - 512)

    body = bytearray(total * size)

    def put(key, data):
        start = layout[key][0] * size
        body[start:start + len(data)] = data

    put("mini", mini)
    put("minifat", minifat_bytes)
    put("dir", directory)
    put("fat", b"".join(struct.pack("<I", v) for v in fat))
    for e in regular:
        put(e.name, e.data)
    return bytes(header + body), layout


# ---------------------------------------------------------------- encryption

HASHES = {"SHA1": hashlib.sha1, "SHA256": hashlib.sha256, "SHA384": hashlib.sha384, "SHA512": hashlib.sha512}
BLOCK_VERIFIER_INPUT = bytes.fromhex("fea7d2763b4b9e79")
BLOCK_VERIFIER_VALUE = bytes.fromhex("d7aa0f6d3061344e")
BLOCK_KEY_VALUE = bytes.fromhex("146e0be7abacd0d6")
BLOCK_HMAC_KEY = bytes.fromhex("5fb2ad010cb9e1f6")
BLOCK_HMAC_VALUE = bytes.fromhex("a0677f02b22c8433")
PASSWORD_URI = "http://schemas.microsoft.com/office/2006/keyEncryptor/password"


def iterated_hash(name, salt, password, spin):
    h = HASHES[name](salt + password.encode("utf-16-le")).digest()
    for i in range(spin):
        h = HASHES[name](struct.pack("<I", i) + h).digest()
    return h


def fit(data, length):
    return data[:length] + b"\x36" * (length - len(data))


def pad16(data):
    return data + b"\0" * (-len(data) % 16)


def aes(key, mode, data):
    encryptor = Cipher(algorithms.AES(key), mode).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def b64(data):
    import base64
    return base64.b64encode(data).decode()


def agile(plain, password, hash_name="SHA512", key_bits=256, spin=100000, tamper=None):
    hash_fn, key_len = HASHES[hash_name], key_bits // 8
    hash_size = hash_fn().digest_size
    data_salt, key_salt = rng.randbytes(16), rng.randbytes(16)
    package_key, verifier = rng.randbytes(key_len), rng.randbytes(16)

    segments = []
    for index, at in enumerate(range(0, len(plain), 4096)):
        iv = fit(hash_fn(data_salt + struct.pack("<I", index)).digest(), 16)
        segments.append(aes(package_key, modes.CBC(iv), pad16(plain[at:at + 4096])))
    package = struct.pack("<Q", len(plain)) + b"".join(segments)
    if tamper:
        package = tamper(package)

    h = iterated_hash(hash_name, key_salt, password, spin)
    iv = key_salt[:16]

    def seal(block_key, value):
        key = fit(hash_fn(h + block_key).digest(), key_len)
        return aes(key, modes.CBC(iv), pad16(value))

    hmac_key = rng.randbytes(hash_size)
    hmac_value = hmac.new(hmac_key, package, hash_fn).digest()

    def seal_integrity(block_key, value):
        return aes(package_key, modes.CBC(fit(hash_fn(data_salt + block_key).digest(), 16)), pad16(value))

    params = (f'saltSize="16" blockSize="16" keyBits="{key_bits}" hashSize="{hash_size}" '
              f'cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="{hash_name}"')
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
           '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
           'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           f'<keyData {params} saltValue="{b64(data_salt)}"/>'
           f'<dataIntegrity encryptedHmacKey="{b64(seal_integrity(BLOCK_HMAC_KEY, hmac_key))}" '
           f'encryptedHmacValue="{b64(seal_integrity(BLOCK_HMAC_VALUE, hmac_value))}"/>'
           f'<keyEncryptors><keyEncryptor uri="{PASSWORD_URI}">'
           f'<p:encryptedKey spinCount="{spin}" {params} saltValue="{b64(key_salt)}" '
           f'encryptedVerifierHashInput="{b64(seal(BLOCK_VERIFIER_INPUT, verifier))}" '
           f'encryptedVerifierHashValue="{b64(seal(BLOCK_VERIFIER_VALUE, hash_fn(verifier).digest()))}" '
           f'encryptedKeyValue="{b64(seal(BLOCK_KEY_VALUE, package_key))}"/>'
           '</keyEncryptor></keyEncryptors></encryption>')
    info = struct.pack("<HHI", 4, 4, 0x40) + xml.encode()
    infos.setdefault(f"agile_{hash_name.lower()}", info)
    return write_cfb([stream("EncryptionInfo", info), stream("EncryptedPackage", package)])[0]


def standard(plain, password, key_bits=128, tamper=None):
    key_len = key_bits // 8
    salt, verifier = rng.randbytes(16), rng.randbytes(16)
    h = hashlib.sha1(iterated_hash("SHA1", salt, password, 50000) + b"\0\0\0\0").digest()
    x1 = hashlib.sha1(bytes(b ^ 0x36 for b in h) + b"\x36" * 44).digest()
    x2 = hashlib.sha1(bytes(b ^ 0x5C for b in h) + b"\x5C" * 44).digest()
    key = (x1 + x2)[:key_len]
    ecb = modes.ECB()
    package = struct.pack("<Q", len(plain)) + aes(key, ecb, pad16(plain))
    if tamper:
        package = tamper(package)
    alg_id = {128: 0x660E, 192: 0x660F, 256: 0x6610}[key_bits]
    provider = "AES provider".encode("utf-16-le") + b"\0\0"
    header = struct.pack("<IIIIIIII", 0x24, 0, alg_id, 0x8004, key_bits, 0x18, 0, 0) + provider
    info = (struct.pack("<HHII", 4, 2, 0x24, len(header)) + header + struct.pack("<I", 16) + salt +
            aes(key, ecb, verifier) + struct.pack("<I", 20) + aes(key, ecb, pad16(hashlib.sha1(verifier).digest())))
    infos.setdefault(f"standard_{key_bits}", info)
    return write_cfb([stream("EncryptionInfo", info), stream("EncryptedPackage", package)])[0]


# ---------------------------------------------------------------- sources

TINY_PARTS = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Secret" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    '<row r="1"><c r="A1" t="inlineStr"><is><t>opened</t></is></c><c r="B1"><v>42</v></c></row>'
    '</sheetData></worksheet>',
}


def write_tiny(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in TINY_PARTS.items():
            z.writestr(zipfile.ZipInfo(name, (2026, 12, 18, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)


def write_source(path):
    """A workbook large enough for several 4096-byte segments."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"], ws["B1"], ws["C1"] = "label", "amount", "double"
    for row in range(2, 402):
        ws.cell(row, 1, f"item {rng.randrange(10**9):09d}")
        ws.cell(row, 2, rng.randrange(10**6) / 100)
        ws.cell(row, 3, f"=B{row}*2")
    wb.properties.created = wb.properties.modified = datetime.datetime(2026, 12, 18)
    buffer = io.BytesIO()
    wb.save(buffer)
    # Stored again with fixed entry times, so that a second run writes the same bytes.
    with zipfile.ZipFile(buffer) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for info in src.infolist():
            out.writestr(zipfile.ZipInfo(info.filename, (2026, 12, 18, 0, 0, 0)), src.read(info), zipfile.ZIP_DEFLATED)


# ---------------------------------------------------------------- compound-file fixtures

def write_cfb_fixtures():
    """streams_v3.cfb and streams_v4.cfb hold the same streams with 512- and 4096-byte sectors:
    "Workbook" (4096 bytes, regular sectors), "Small" (4095 bytes, mini stream), a storage
    "Nested" holding a stream "Inner", and "Tail" (5000 bytes), the last sectors of the file.
    In the version 3 file "Small" carries a high size word of 1, which version 3 ignores.
    storage_named_workbook.cfb holds only a storage "Workbook" with a stream "Workbook" inside.
    fat_self_loop.cfb links the directory sector to itself in the FAT; difat_loop.cfb has a
    DIFAT sector whose next DIFAT sector is itself; sibling_cycle.cfb has two root children
    that name each other as right siblings. package_only.cfb holds an EncryptedPackage stream
    and no EncryptionInfo."""
    os.makedirs(cfb_dir, exist_ok=True)

    def pattern(seed, n):
        return bytes((seed + 7 * k + (k >> 8)) & 0xFF for k in range(n))

    def children():
        small = stream("Small", pattern(2, 4095))
        small.size_high = 1
        return [stream("Workbook", pattern(1, 4096)), small,
                storage("Nested", [stream("Inner", pattern(3, 100))]), stream("Tail", pattern(4, 5000))]

    def save(name, data):
        with open(os.path.join(cfb_dir, name), "wb") as f:
            f.write(data)

    v3, layout = write_cfb(children())
    save("streams_v3.cfb", v3)
    v4_children = children()
    v4_children[1].size_high = 0
    save("streams_v4.cfb", write_cfb(v4_children, sector_shift=12)[0])
    save("storage_named_workbook.cfb", write_cfb([storage("Workbook", [stream("Workbook", b"x" * 10)])])[0])
    save("package_only.cfb", write_cfb([stream("EncryptedPackage", b"\0" * 24)])[0])

    looped = bytearray(v3)
    dir_sector = layout["dir"][0]
    struct.pack_into("<I", looped, 512 * (layout["fat"][0] + 1) + 4 * dir_sector, dir_sector)
    save("fat_self_loop.cfb", bytes(looped))

    difat = bytearray(v3)
    own = len(v3) // 512 - 1
    difat += struct.pack("<127I", *([FREESECT] * 127)) + struct.pack("<I", own)
    struct.pack_into("<II", difat, 68, own, 1)
    save("difat_loop.cfb", bytes(difat))

    cycle, _ = write_cfb([stream("A", b"a" * 10), stream("B", b"b" * 10)])
    cycle = bytearray(cycle)
    # Entry 2 ("B") names entry 1 ("A") as its right sibling: A -> B -> A.
    start = 512 * (layout_dir_sector(cycle) + 1)
    struct.pack_into("<I", cycle, start + 2 * 128 + 72, 1)
    save("sibling_cycle.cfb", bytes(cycle))


def layout_dir_sector(data):
    return struct.unpack_from("<I", data, 48)[0]


def write_fuzz_seeds(books):
    """Seeds of the fuzz targets: the compound files, the EncryptionInfo streams, and the
    encrypted packages whose spin count the decryption harness runs (1,000 at most)."""
    def seed(folder, name, data):
        os.makedirs(os.path.join(fuzz_dir, folder), exist_ok=True)
        with open(os.path.join(fuzz_dir, folder, name), "wb") as f:
            f.write(data)

    for name in sorted(os.listdir(cfb_dir)):
        seed("xlsx_cfb", name, open(os.path.join(cfb_dir, name), "rb").read())
    # Seeds are named .cfb so that the checks over every .xlsx file of the tree pass them by.
    seed("xlsx_cfb", "tiny_agile.cfb", books["tiny_agile.xlsx"])
    for name, info in sorted(infos.items()):
        seed("xlsx_encryption_info", name + ".bin", info)
    for name in ("tiny_agile.xlsx", "tiny_standard.xlsx", "tiny_agile_trailing.xlsx", "tiny_agile_empty.xlsx"):
        seed("xlsx_decrypt", name.replace(".xlsx", ".cfb"), books[name])


def main():
    write_cfb_fixtures()
    tiny_path, source_path = os.path.join(here, "tiny.xlsx"), os.path.join(here, "source.xlsx")
    write_tiny(tiny_path)
    write_source(source_path)
    tiny, source = open(tiny_path, "rb").read(), open(source_path, "rb").read()
    assert len(source) > 3 * 4096 and len(tiny) < 4096

    books = {
        "agile_sha512_aes256.xlsx": agile(source, PASSWORD),
        "agile_sha1_aes128.xlsx": agile(source, "", "SHA1", 128),
        "standard_aes128.xlsx": standard(source, PASSWORD),
        "standard_aes256.xlsx": standard(source, "", 256),
        "tiny_agile.xlsx": agile(tiny, PASSWORD, spin=1000),
        "tiny_standard.xlsx": standard(tiny, PASSWORD),
        "tiny_agile_trailing.xlsx": agile(tiny, PASSWORD, spin=1000,
                                          tamper=lambda p: p + rng.randbytes(4096 + 5 - (len(p) - 8))),
        "tiny_standard_trailing.xlsx": standard(tiny, PASSWORD, tamper=lambda p: p + b"\x01\x02\x03\x04\x05"),
        "tiny_agile_empty.xlsx": agile(b"", PASSWORD, spin=1000, tamper=lambda p: p + rng.randbytes(16)),
        "agile_cut.xlsx": agile(source, PASSWORD, tamper=lambda p: p[:8 + 4096 + 100]),
    }
    books["nested.xlsx"] = standard(books["tiny_standard.xlsx"], PASSWORD)
    for name, data in books.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)

    write_fuzz_seeds(books)

    with open(os.path.join(here, "hash_known_answers.txt"), "w", encoding="utf-8") as f:
        f.write("# hash spin_count salt_hex password_utf8_hex digest_hex (hashlib only)\n")
        salt = bytes(range(16))
        for name in HASHES:
            for password in (PASSWORD, ""):
                for spin in (0, 1, 1000):
                    digest = iterated_hash(name, salt, password, spin)
                    f.write(f"{name} {spin} {salt.hex()} {password.encode().hex() or '-'} {digest.hex()}\n")


if __name__ == "__main__":
    main()
