#!/usr/bin/env python3
"""Cuts an RTF file into small seeds for the fuzz targets.

Each seed is the file's head (everything before the first body paragraph: tables, info, headers and
footers) followed by a run of whole top-level paragraphs of about CHUNK bytes and the closing brace. A
whole template as one seed makes every run of a target parse 100+ kB and slows it to a few runs a
second; these seeds keep every construct of the template within a few kB each.

    fuzz/split-template.py resources/dps/dps_template.rtf fuzz/corpus-template template
"""
import pathlib
import sys

CHUNK = 2500


def top_level_paragraph_ends(data, start):
    """Offsets just past each top-level \\par (group depth 1) from `start`."""
    ends = []
    depth = 1
    i = start
    while i < len(data):
        c = data[i]
        if c == ord('\\'):
            if data.startswith(b'\\par', i) and not data[i + 4:i + 5].isalpha() and depth == 1:
                ends.append(i + 4)
            i += 2
            continue
        if c == ord('{'):
            depth += 1
        elif c == ord('}'):
            depth -= 1
            if depth == 0:
                break
        i += 1
    return ends


def body_start(data):
    """Offset of the first top-level \\pard after the head's groups."""
    depth = 0
    i = 0
    while i < len(data):
        c = data[i]
        if c == ord('\\'):
            if depth == 1 and data.startswith(b'\\pard', i):
                return i
            i += 2
            continue
        if c == ord('{'):
            depth += 1
        elif c == ord('}'):
            depth -= 1
        i += 1
    raise SystemExit('no body paragraph found')


def main():
    source, folder, stem = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    data = pathlib.Path(source).read_bytes()
    start = body_start(data)
    head = data[:start]
    ends = top_level_paragraph_ends(data, start)
    seeds = []
    chunk_start = start
    for end in ends:
        if end - chunk_start >= CHUNK:
            seeds.append(data[chunk_start:end])
            chunk_start = end
    if ends and ends[-1] > chunk_start:
        seeds.append(data[chunk_start:ends[-1]])
    for number, body in enumerate(seeds, 1):
        (folder / f'{stem}-{number:02}.rtf').write_bytes(head + body + b'\n}\n')
    print(f'{len(seeds)} seeds, head {len(head)} bytes')


if __name__ == '__main__':
    main()
