#!/usr/bin/env python3
"""Writes the damaged and hostile inputs of tests/hostile/ (run it from anywhere; the files
are committed, so run it again only after changing a case here, and review the result).
With a folder named (generate.py FOLDER) it writes them there instead, which is how the
tests check that the committed files are exactly what this script makes.

Every file is small and lies about itself in one way. The hostile tests open each through the
program's front ends and expect a clear message, no crash, no hang and nothing written.

  rffl/       sound fast files
  common/     files read as COMMON.FFL (the tests copy each under that name)
  catalogue/  FFINFO.TXT texts
  skin/       skin folders: a skin.cfg and the pictures it names
  registry/   registry store files
  wav/        WAV files offered for import
"""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def i32(v):
    return struct.pack("<i", v)


def wav(data_len=16, rate=22050, channels=1, bits=16, fmt_size=16, riff_size=None, fill=b"\0"):
    """A PCM WAV: RIFF header, a 16-byte fmt chunk that claims `fmt_size` bytes, a data chunk."""
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + i32(fmt_size) + fmt + b"data" + i32(data_len) + fill * data_len
    size = len(body) if riff_size is None else riff_size
    return b"RIFF" + i32(size) + body


def padded_name(name):
    raw = name + b"\0"
    return raw + b"\0" * (-len(raw) % 4)


def rffl(entries, magic=b"RFFL", count=None, dirsize=None, datasize=None, lengths=None, offsets=None):
    """An RFFL file laid out as the program writes it; any header or table field may lie."""
    table = b""
    data = b""
    for i, (name, sound) in enumerate(entries):
        offset = len(data) if offsets is None else offsets[i]
        length = len(sound) if lengths is None else lengths[i]
        table += i32(offset) + i32(length) + padded_name(name)
        data += sound
    header = magic + i32(0) + i32(len(entries) if count is None else count)
    header += i32(len(table) if dirsize is None else dirsize) + i32(len(data) if datasize is None else datasize)
    return header + table + data


def common(records, lead=b"\0\0"):
    """A COMMON.FFL: two leading bytes, then name, NUL, data, separator for each record."""
    out = lead
    for name, data, sep in records:
        out += name + b"\0" + data + sep
    return out


FF = b"\xff\xff"
TWO = [(b"sound\\Env\\Colony\\drip.wav", wav(100)), (b"sound\\Env\\Colony\\hum.wav", wav(60, 11025, 1, 8))]
GOOD = rffl(TWO)


def rffl_cases():
    second_name = GOOD.index(b"sound\\Env\\Colony\\hum")
    second_data = GOOD.rindex(b"RIFF")
    junk = (b"sound" + b"RIFF" + b"\xff" * 7) * 1500
    return {
        "empty.ffl": b"",
        "three_bytes.ffl": b"RFF",
        "header_only.ffl": b"RFFL" + i32(0) + i32(2),
        "cut_in_header.ffl": GOOD[:18],
        "cut_in_first_name.ffl": GOOD[:36],
        "cut_in_second_name.ffl": GOOD[:second_name + 9],
        "cut_in_table.ffl": GOOD[:second_name - 3],
        "cut_in_last_sound.ffl": GOOD[:second_data + 30],
        "cut_in_wav_header.ffl": GOOD[:second_data + 10],
        "count_negative.ffl": rffl(TWO, count=-1),
        "count_min.ffl": rffl(TWO, count=-0x80000000),
        "count_huge.ffl": rffl(TWO, count=0x7FFFFFFF),
        "count_zero.ffl": rffl(TWO, count=0),
        "dirsize_negative.ffl": rffl(TWO, dirsize=-20),
        "datasize_huge.ffl": rffl(TWO, datasize=0x7FFFFFFF),
        "length_negative.ffl": rffl(TWO, lengths=[-8, 104]),
        "length_min.ffl": rffl(TWO, lengths=[-0x80000000, 104]),
        "length_huge.ffl": rffl(TWO, lengths=[144, 0x7FFFFFFF]),
        "length_zero.ffl": rffl(TWO, lengths=[0, 0]),
        "offset_negative.ffl": rffl(TWO, offsets=[-1000, -0x80000000]),
        "riff_in_name.ffl": rffl([(b"sound\\RIFF\\RIFFdrip.wav", wav(40)), (b"sound\\Env\\RIFF.wav", wav(20))]),
        "name_without_backslash.ffl": rffl([(b"sounddrip.wav", wav(40)), (b"sound.wav", wav(20))]),
        "name_without_dot.ffl": rffl([(b"sound\\Env\\Colony\\drip", wav(40)), (b"sound\\Env\\hum", wav(20))]),
        "name_dot_at_end.ffl": GOOD[:28] + b"sound\\Env\\x.",
        "name_without_nul.ffl": b"RFFL" + i32(0) + i32(1) + i32(400) + i32(0) + i32(0) + i32(64) + b"sound\\" + b"A" * 300,
        "name_is_dotdot.ffl": rffl([(b"sound\\..\\..\\..\\evil.wav", wav(16)), (b"sound\\../x.wav", wav(16))]),
        "names_with_slash.ffl": rffl([(b"sound\\a/b/../../c.wav", wav(16)), (b"sound\\/etc/pas.wav", wav(16))]),
        "no_riff_at_all.ffl": rffl([(b"sound\\Env\\drip.wav", b"WAVE" * 20)]),
        "wav_fmt_size_huge.ffl": rffl([(b"sound\\Env\\drip.wav", wav(16, fmt_size=0x7FFFFFF0))]),
        "wav_fmt_size_negative.ffl": rffl([(b"sound\\Env\\drip.wav", wav(16, fmt_size=-4))]),
        "wav_riff_size_negative.ffl": rffl([(b"sound\\Env\\drip.wav", wav(16, riff_size=-100))]),
        "wav_zero_channels.ffl": rffl([(b"sound\\Env\\drip.wav", wav(16, channels=0, bits=0, rate=0))]),
        "graphics_kind.ffl": GOOD[:28] + b"g" + GOOD[29:],
        "not_rffl.ffl": b"RIFF" + GOOD[4:],
        "magic_with_nul.ffl": b"RF\0L" + GOOD[4:],
        # Far larger than its header says: the table is followed by a long run of bytes that
        # look like names and sounds.
        "oversized_junk_tail.ffl": GOOD + junk,
        "oversized_sound_after_sound.ffl": rffl(TWO, count=400) + (b"sound\\x.wav\0" + wav(4)) * 300,
    }


def common_cases():
    rec = (b"drip.wav", wav(40), FF)
    return {
        "empty.ffl": b"",
        "one_byte.ffl": b"\0",
        "lead_only.ffl": b"\0\0",
        "ends_inside_name.ffl": common([rec]) + b"hum.w",
        "name_without_end.ffl": b"\0\0" + b"N" * 5000,
        "chunk_negative.ffl": common([(b"drip.wav", b"RIFF" + i32(-100) + b"WAVE", FF), rec]),
        "chunk_minus_8.ffl": common([(b"drip.wav", b"RIFF" + i32(-8), FF), rec]),
        "chunk_minus_9.ffl": common([(b"drip.wav", b"RIFF" + i32(-9), FF), rec]),
        "chunk_min.ffl": common([(b"drip.wav", b"RIFF" + i32(-0x80000000), FF), rec]),
        "chunk_huge.ffl": common([(b"drip.wav", b"RIFF" + i32(0x7FFFFFF7), FF), rec]),
        "chunk_past_end.ffl": common([rec, (b"hum.wav", b"RIFF" + i32(5000) + b"WAVE", b"")]),
        "cut_in_chunk_size.ffl": common([rec]) + b"hum.wav\0RIF",
        "no_separator.ffl": common([rec, rec], lead=b"\0\0")[:-2],
        "riff_in_name.ffl": common([(b"RIFF" + i32(20) + b".wav", wav(20), FF), (b"RIFFRIFF", wav(8), FF)]),
        "name_dotdot.ffl": common([(b"..\\..\\evil.wav", wav(8), FF), (b"../x", wav(8), FF)]),
        "not_a_wav.ffl": common([(b"drip.wav", b"JUNK" + i32(12) + b"0123456789ab", FF)]),
        # More records than the main window's table was designed for.
        "many_records.ffl": common([(b"r%03d.wav" % i, b"RIFF" + i32(0), FF) for i in range(150)]),
        "many_empty_names.ffl": b"\0\0" + (b"\0" + b"RIFF" + i32(-8) + FF) * 150,
    }


def catalogue_cases():
    return {
        "empty.txt": b"",
        "only_line_ends.txt": b"\r\n\r\r\n\n\n",
        "dotdot.txt": b"sound\\Env\\Up;..\\outside.ffl\r\nsound\\Env\\Deep;sub\\..\\..\\..\\x.ffl\r\n",
        "dotdot_slash.txt": b"sound\\Env\\Up;../outside.ffl\r\nsound\\Env\\Root;/etc/passwd\r\n",
        "dotdot_only.txt": b"sound\\Env\\Dots;..\r\nsound\\Env\\Dot;.\r\nsound\\Env\\None;\r\n",
        "no_semicolon.txt": b"sound\\Env\\Colony\r\nsound\r\nSOUND\r\n",
        "semicolon_only.txt": b";\r\n;;\r\nsound;\r\n",
        "nul_bytes.txt": b"sound\\Env\\A\0B;a\0.ffl\r\nsound\0;\0\r\n",
        "long_line.txt": b"sound\\" + b"L" * 20000 + b";" + b"F" * 20000 + b".ffl\r\n",
        "many_lines.txt": b"".join(b"sound\\Env\\L%04d;l%04d.ffl\r\n" % (i, i) for i in range(3000)),
        "high_bytes.txt": b"sound\\Env\\\xe9\xff\xfe;\xff\xfe.ffl\r\nsound\\\x80;\x81\r\n",
        "lone_cr.txt": b"sound\\Env\\A;a.ffl\rsound\\Env\\B;b.ffl\rgraphics\\x;y.ffl",
    }


BMP_HEADER_ONLY = b"BM" + i32(1 << 30) + i32(0) + i32(54) + i32(40) + i32(0x7FFFFFFF) + i32(0x7FFFFFFF)


def skin_cases():
    picture_lines = [b"pic%02d.bmp" % i for i in range(23)]
    full = [b"// a skin", b"Hostile", b"nobody", b"x@y", b"http://x", b"damaged pictures"] + picture_lines
    full_text = b"\r\n".join(full) + b"\r\n"
    non_bitmaps = {
        b"pic00.bmp": b"",
        b"pic01.bmp": b"this is text, not a picture\r\n",
        b"pic02.bmp": BMP_HEADER_ONLY,
        b"pic03.bmp": b"BM",
        b"pic04.bmp": b"\xff\xd8\xff\xe0" + b"\0" * 12,
        b"pic05.bmp": b"\x89PNG\r\n\x1a\n" + b"\0" * 8,
    }
    return {
        "empty_cfg": {b"skin.cfg": b""},
        "comments_only": {b"skin.cfg": b"// one\r\n//two\r\n// three\r\n"},
        "four_lines": {b"skin.cfg": b"a\r\nb\r\nc\r\nd\r\n"},
        "missing_last_pictures": {b"skin.cfg": b"\r\n".join(full[:20]) + b"\r\n"},
        "non_bitmap_pictures": {b"skin.cfg": full_text, **non_bitmaps},
        "names_outside": {b"skin.cfg": b"\r\n".join(full[:6] + [b"../../etc/passwd", b"/etc/passwd"] + [b".."] * 21)},
        "no_cfg": {b"pic00.bmp": b"BM"},
    }


def registry_cases():
    head = b"WINE REGISTRY Version 2\n"
    return {
        "orphan_value.reg": head + b'"orphan"="value"\n',
        "unterminated_key.reg": head + b"[Software\\\\Zentrova\\\\Yowlpad 1\n\"Path\"=\"x\"\n",
        "unterminated_string.reg": head + b"[Software\\\\Zentrova\\\\Yowlpad] 1\n\"Path\"=\"never ends\n",
        "continuation_at_end.reg": head + b"[Software\\\\Zentrova\\\\Yowlpad] 1\n\"Path\"=hex:00,\\\n",
        "nul_bytes.reg": head + b"[Software\\\\Zentrova\0\\\\Yowlpad] 1\n\"\0\"=\"\0\"\n",
        "binary_junk.reg": bytes(range(256)) * 4,
        "wrong_header.reg": b"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n",
        "cr_only.reg": head.replace(b"\n", b"\r") + b"[Software\\\\Zentrova\\\\Yowlpad] 1\r\"Path\"=\"x\"\r",
        "long_line.reg": head + b"[" + b"K\\\\" * 20000 + b"] 1\n",
        "bad_escape.reg": head + b"[Software\\\\Zentrova\\\\Yowlpad] 1\n\"Path\"=\"\\x\"\n",
    }


def wav_cases():
    return {
        "empty.wav": b"",
        "riff_only.wav": b"RIFF",
        "riff_size_negative.wav": wav(16, riff_size=-100),
        "riff_size_huge.wav": wav(16, riff_size=0x7FFFFFFF),
        "fmt_size_huge.wav": wav(16, fmt_size=0x7FFFFFF0),
        "not_riff.wav": b"JUNK" + wav(16)[4:],
        "cut_in_data.wav": wav(400)[:100],
    }


def write_tree(base, folder, files):
    path = os.path.join(base, folder)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for name, content in files.items():
        if isinstance(content, dict):
            os.makedirs(os.path.join(path, name))
            for inner, data in content.items():
                with open(os.path.join(path, name, inner.decode()), "wb") as f:
                    f.write(data)
        else:
            with open(os.path.join(path, name), "wb") as f:
                f.write(content)


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: generate.py [FOLDER]\n")
        return 2
    base = argv[1] if len(argv) == 2 else HERE
    write_tree(base, "rffl", rffl_cases())
    write_tree(base, "common", common_cases())
    write_tree(base, "catalogue", catalogue_cases())
    write_tree(base, "skin", skin_cases())
    write_tree(base, "registry", registry_cases())
    write_tree(base, "wav", wav_cases())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
