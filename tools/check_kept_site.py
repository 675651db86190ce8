#!/usr/bin/env python3
"""Checks what a run kept of the user's site (not part of the test run).

Usage: tools/check_kept_site.py SITE_FOLDER NEW_SITE_FOLDER DOMAIN

- Every file of the site is in the new site under the same name (letter case
  as on disk). A page (a name ending in "htm" or "tml") is byte for byte the
  site's page outside its href and src values, plus the one CR LF the run
  adds; other files are byte for byte the same.
- Every link in the new site reaches a file on this (case-sensitive) disk,
  unless the same link from the same folder did not reach one in the site
  either. Every link value the run wrote reaches a file, unless the value it
  replaced reached none in the site.

Prints a summary and exits 1 when anything above does not hold.
"""
import os
import re
import sys
from urllib.parse import unquote_to_bytes

INDEX_NAMES = ["index.htm", "index.html", "default.htm", "default.html", "index.shtml", "index.php",
               "home.htm", "home.html"]
KEYWORDED = re.compile(rb"^[0-9]{6}(-.*)?\.[^/]*$|^[0-9]{6}[^/]*$")


def values(data):
    """(start, end) of every href and src value, found as the run finds them."""
    lower = data.lower()
    spans = []
    for word in (b"href", b"src="):
        at = lower.find(word)
        while at != -1:
            f = at + (4 if word == b"href" else 4)
            while f < len(data) and data[f:f + 1] in (b"=", b" "):
                f += 1
            if f < len(data):
                q = data[f:f + 1]
                if q in (b'"', b"'"):
                    end = data.find(q, f + 1)
                    if end != -1:
                        spans.append((f + 1, end))
                else:
                    m = re.compile(rb"[ >]").search(data, f + 1)
                    if m:
                        spans.append((f, m.start()))
            at = lower.find(word, at + 1)
    spans.sort()
    merged = []
    for s, e in spans:
        if merged and s < merged[-1][1]:
            continue  # a value inside a value already taken
        merged.append((s, e))
    return merged


def pieces(data):
    """The text outside the values, and the values, of a page."""
    outside, vals, pos = [], [], 0
    for s, e in values(data):
        outside.append(data[pos:s])
        vals.append(data[s:e])
        pos = e
    outside.append(data[pos:])
    return outside, vals


def reaches(root, page_rel, link, domain):
    """True or False when the link names a file below root; None when it leads elsewhere."""
    link = link.strip()
    if not link or link.startswith(b"#"):
        return None
    low = link.lower()
    for scheme in (b"http://", b"https://", b"//"):
        if low.startswith(scheme):
            host_and_path = link[len(scheme):]
            host = host_and_path.split(b"/", 1)[0].lower()
            if host.startswith(b"www."):
                host = host[4:]
            if host != domain.lower():
                return None
            link = b"/" + (host_and_path.split(b"/", 1)[1] if b"/" in host_and_path else b"")
            break
    else:
        if re.match(rb"^[a-zA-Z][a-zA-Z0-9+.-]*:", link):
            return None  # mailto:, javascript:, data:, another scheme
    path = re.split(rb"[?#]", link, maxsplit=1)[0]
    path = unquote_to_bytes(path)
    if path.startswith(b"/"):
        parts = []
        path = path[1:]
    else:
        parts = [p for p in os.path.dirname(page_rel).split(b"/") if p]
    for part in path.split(b"/"):
        if part == b"..":
            if not parts:
                return False
            parts.pop()
        elif part not in (b"", b"."):
            parts.append(part)
    target = os.path.join(root, *parts) if parts else root
    if path.endswith(b"/") or path == b"" or os.path.isdir(target):
        return any(os.path.isfile(os.path.join(target, n.encode())) for n in INDEX_NAMES)
    return os.path.isfile(target)


def files_below(root):
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(b"."))
        for name in sorted(names):
            if name.startswith(b"."):
                continue
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                yield os.path.relpath(path, root)


def is_page(rel):
    return rel[-3:].lower() in (b"htm", b"tml")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    site, new, domain = (os.fsencode(a) for a in sys.argv[1:4])
    problems = []
    pages = same = written = copies = 0
    links = reached = broken_before = 0

    site_files = set(files_below(site))
    for rel in sorted(site_files):
        mine = os.path.join(new, rel)
        if not os.path.isfile(mine):
            problems.append(b"missing in the new site: " + rel)
            continue
        before = open(os.path.join(site, rel), "rb").read()
        after = open(mine, "rb").read()
        if not is_page(rel):
            if before != after:
                problems.append(b"changed: " + rel)
            continue
        pages += 1
        if not after.endswith(b"\r\n"):
            problems.append(b"no CR LF at the end: " + rel)
            continue
        out_b, val_b = pieces(before)
        out_a, val_a = pieces(after[:-2])
        if out_a != out_b:
            for i, (x, y) in enumerate(zip(out_b, out_a)):
                if x != y:
                    problems.append(b"text changed in %s near byte %d: %r -> %r" % (rel, sum(map(len, out_b[:i])),
                                                                                   x[:80], y[:80]))
                    break
            else:
                problems.append(b"another number of values in " + rel)
            continue
        same += 1
        for x, y in zip(val_b, val_a):
            if x != y:
                written += 1
                # The routing pass also rewrites root-relative links that
                # reached nothing in the site: those may still reach nothing.
                if reaches(new, rel, y, domain) is False and reaches(site, rel, x, domain) is not False:
                    problems.append(b"a value the run wrote reaches nothing: %s: %s" % (rel, y))

    for rel in files_below(new):
        if rel not in site_files:
            if KEYWORDED.match(os.path.basename(rel)):
                copies += 1
            else:
                problems.append(b"not from the site and not a copy: " + rel)
        if not is_page(rel):
            continue
        data = open(os.path.join(new, rel), "rb").read()
        for s, e in values(data):
            verdict = reaches(new, rel, data[s:e], domain)
            if verdict is None:
                continue
            links += 1
            if verdict:
                reached += 1
            elif reaches(site, rel, data[s:e], domain):
                problems.append(b"reached a file in the site, not in the new site: %s: %s" % (rel, data[s:e]))
            else:
                broken_before += 1

    print("pages: %d, byte-identical outside their values: %d, values the run wrote: %d" % (pages, same, written))
    print("keyworded copies: %d" % copies)
    print("links into the site: %d, reaching a file: %d, not reaching one in the site either: %d"
          % (links, reached, broken_before))
    for p in problems[:40]:
        print("PROBLEM: " + p.decode(errors="replace"))
    if len(problems) > 40:
        print("... and %d more" % (len(problems) - 40))
    print("OK" if not problems else "FAILED: %d problems" % len(problems))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
