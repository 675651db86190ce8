#!/usr/bin/env python3
"""Checks what a run kept of the user's site (not part of the test run).

Usage: tools/check_kept_site.py SITE_FOLDER NEW_SITE_FOLDER DOMAIN [STORE_FOLDER]

- Every file of the site is in the new site under the same name (letter case
  as on disk). A page (a name ending in "htm" or "tml") is byte for byte the
  site's page outside its href and src values, plus the one CR LF the run
  adds; other files are byte for byte the same.
- Every link in the new site reaches a file on this (case-sensitive) disk,
  unless the same link from the same folder did not reach one in the site
  either. Every link value the run wrote reaches a file, unless the value it
  replaced reached none in the site; none is empty or an anchor on its page.
- Links are read as a browser reads them: character references, blanks,
  percent escapes, a page's <base href>, its own host (with or without
  "www.", a default port) told from others; empty and "#" values name the
  page itself. Script and style text holds no links.
- With STORE_FOLDER: every broken-link record names a link that resolves
  nowhere in the site folder (names found without regard to case, as the run
  finds them).

Prints a summary and exits 1 when anything above does not hold.
"""
import html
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
            while f < len(data) and data[f:f + 1] in (b"=", b" ", b"\t", b"\r", b"\n", b"\x0c"):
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


CODE = re.compile(rb"<(script|style)(?=[\s/>])[^>]*>.*?(</\1[^>]*>|\Z)", re.I | re.S)


def code_spans(data):
    """(start, end) of the text of every script and style element, and of
    every <base> tag (its href says where links resolve from; it is no link)."""
    return [(m.start(), m.end()) for m in CODE.finditer(data)] + \
        [(m.start(), m.end()) for m in re.finditer(rb"<base[\s/>][^>]*>", data, re.I)]


def in_spans(pos, spans):
    return any(s <= pos < e for s, e in spans)


def read_value(raw):
    """A value as a browser reads it: references decoded, blanks taken out."""
    text = html.unescape(raw.decode("utf-8", "surrogateescape"))
    text = text.strip("\x00\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f"
                      "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ")
    text = text.replace("\t", "").replace("\r", "").replace("\n", "")
    return text.encode("utf-8", "surrogateescape")


def own_host(authority, domain):
    if b"@" in authority:
        return False
    host = authority.lower()
    if b":" in host:
        host, port = host.rsplit(b":", 1)
        if port not in (b"", b"80", b"443"):
            return False
    return host in (domain.lower(), b"www." + domain.lower())


def base_of(data, page_rel, domain):
    """The folder parts a page's relative links resolve from, or None when a
    <base> sends them to another host."""
    parts = [p for p in os.path.dirname(page_rel).split(b"/") if p]
    code = [(m.start(), m.end()) for m in CODE.finditer(data)]
    for m in re.finditer(rb"<base[\s/>][^>]*>", data, re.I):
        if in_spans(m.start(), code):
            continue
        hm = re.search(rb"href[\s=]*(\"([^\"]*)\"|'([^']*)'|([^\s>]+))", m.group(0), re.I)
        if not hm:
            continue
        value = read_value(next(g for g in hm.groups()[1:] if g is not None))
        target = resolve_path(value, parts, domain)
        if target is None:
            return FOREIGN
        if target is False:
            return parts
        folder, _ = target
        return folder
    return parts


def resolve_path(link, parts, domain, case_free=False):
    """(folder parts, last name or b"") below the root for a link read from a
    page whose links resolve from parts; None for another host or no link into
    the site; False when the path climbs above the root."""
    low = link.lower()
    m = re.match(rb"^([a-z][a-z0-9+.-]*):", low)
    rest = link
    if m:
        if m.group(1) not in (b"http", b"https"):
            return None
        rest = link[m.end():]
        if not rest[:2] in (b"//", b"\\\\"):
            return None
    if rest[:2] in (b"//", b"\\\\"):
        hp = rest[2:]
        cut = re.search(rb"[/\\?#]", hp)
        authority = hp[:cut.start()] if cut else hp
        if not own_host(authority, domain):
            return None
        rest = hp[len(authority):]
        parts = []
        if not rest or rest[:1] in (b"?", b"#"):
            rest = b"/" + rest
    elif case_free and low.startswith(domain.lower() + b"/"):
        rest = link[len(domain):]  # a record's domain-based form of a relative link
    path = re.split(rb"[?#]", rest, maxsplit=1)[0].replace(b"\\", b"/")
    path = unquote_to_bytes(path)
    if path.startswith(b"/"):
        parts = []
        path = path[1:]
    parts = list(parts)
    segs = path.split(b"/")
    for i, part in enumerate(segs):
        last = i == len(segs) - 1
        if part == b"..":
            if not parts:
                return False
            parts.pop()
        elif part == b".":
            pass
        elif part == b"":
            pass
        elif last:
            return parts, part
        else:
            parts.append(part)
    return parts, b""


LISTINGS = {}


def find_case_free(root, parts):
    """The path of parts below root, each name found without regard to case."""
    path = root
    for part in parts:
        exact = os.path.join(path, part)
        if os.path.exists(exact):
            path = exact
            continue
        if path not in LISTINGS:
            try:
                LISTINGS[path] = os.listdir(path)
            except OSError:
                LISTINGS[path] = []
        match = [n for n in LISTINGS[path] if n.lower() == part.lower()]
        if not match:
            return None
        path = os.path.join(path, sorted(match)[0])
    return path


FOREIGN = "another host"


def reaches(root, page_rel, link, domain, base=None, case_free=False):
    """True or False when the link names a file below root; None when it leads
    elsewhere. base: the folder parts relative links resolve from (the page's
    folder when None), or FOREIGN."""
    link = read_value(link)
    if not link or link[:1] in (b"#", b"?"):
        return os.path.isfile(os.path.join(root, page_rel))  # the page itself
    if re.match(rb"^[a-zA-Z][a-zA-Z0-9+.-]*:", link) and not re.match(rb"^https?:", link, re.I):
        return None  # mailto:, javascript:, data:, another scheme
    if base is FOREIGN and not re.match(rb"^(https?:)?[/\\\\]{2}", link, re.I):
        return None
    parts = [p for p in os.path.dirname(page_rel).split(b"/") if p] if base in (None, FOREIGN) else base
    # A site's pages and their copies name the same files many times over.
    key = (root, tuple(parts), link, domain, case_free)
    if key not in VERDICTS:
        VERDICTS[key] = resolves(root, parts, link, domain, case_free)
    return VERDICTS[key]


VERDICTS = {}


def resolves(root, parts, link, domain, case_free):
    found = resolve_path(link, parts, domain, case_free)
    if found is None:
        return None
    if found is False:
        return False
    folder, name = found
    if case_free:
        target = find_case_free(root, folder + ([name] if name else []))
        if target is None:
            return False
    else:
        target = os.path.join(root, *(folder + ([name] if name else []))) if folder or name else root
    if not name or os.path.isdir(target):
        if case_free:
            return any(find_case_free(target, [n.encode()]) for n in INDEX_NAMES) or \
                (not name and os.path.isdir(target) and any(os.path.isfile(os.path.join(target, n))
                                                             for n in os.listdir(target)))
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


def records(store, kind):
    """(page path, tag) of each record pair of a kind ("Broken", "External")."""
    def read(name):
        path = os.path.join(store, name)
        if not os.path.isfile(path):
            return []
        data = open(path, "rb").read()
        out = []
        for rec in data.split(b"[]\r\n"):
            if rec:
                out.append(rec.replace(b"%5B%5D", b"[]").replace(b"%25", b"%"))
        return out
    return list(zip(read(kind + b"LinksFiles.sav"), read(kind + b"LinksLinks.sav")))


HREF = re.compile(rb"(?<![a-z0-9_-])href[\s]*=[\s]*(\"([^\"]*)\"|'([^']*)'|([^\s>]+))", re.I)


def check_broken_records(site, store, domain, problems):
    """Each broken record names a link that resolves nowhere in the site."""
    pairs = records(store, b"Broken")
    resolving = 0
    bases = {}
    for page, tag in pairs:
        rel = os.path.relpath(page, site)
        if rel not in bases:
            try:
                bases[rel] = base_of(open(page, "rb").read(), rel, domain)
            except OSError:
                bases[rel] = None
        found = [next(g for g in m.groups()[1:] if g is not None) for m in HREF.finditer(tag)]
        verdicts = [reaches(site, rel, v, domain, bases[rel], case_free=True) for v in found]
        if found and all(verdicts):
            resolving += 1
            problems.append(b"a broken record names a link that resolves: %s: %s" % (rel, tag[:160]))
    print("broken records: %d, resolving in the site: %d" % (len(pairs), resolving))


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    site, new, domain = (os.fsencode(a) for a in sys.argv[1:4])
    store = os.fsencode(sys.argv[4]) if len(sys.argv) == 5 else None
    problems = []
    pages = same = written = copies = 0
    links = reached = broken_before = 0
    written_unreached = 0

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
        base_b = base_of(before, rel, domain)
        base_a = base_of(after, rel, domain)
        for x, y in zip(val_b, val_a):
            if x != y:
                written += 1
                if not read_value(y) or read_value(y)[:1] == b"#":
                    problems.append(b"a value the run wrote names its own page: %s: %r -> %r" % (rel, x, y))
                # The routing pass also rewrites root-relative links that
                # reached nothing in the site: those may still reach nothing.
                if reaches(new, rel, y, domain, base_a) is False:
                    if reaches(site, rel, x, domain, base_b) is not False:
                        problems.append(b"a value the run wrote reaches nothing: %s: %s" % (rel, y))
                    else:
                        written_unreached += 1

    for rel in files_below(new):
        if rel not in site_files:
            if KEYWORDED.match(os.path.basename(rel)):
                copies += 1
            else:
                problems.append(b"not from the site and not a copy: " + rel)
        if not is_page(rel):
            continue
        data = open(os.path.join(new, rel), "rb").read()
        code = code_spans(data)
        base = base_of(data, rel, domain)
        site_page = os.path.join(site, rel)
        site_base = base_of(open(site_page, "rb").read(), rel, domain) if os.path.isfile(site_page) else base
        for s, e in values(data):
            if in_spans(s, code):
                continue
            verdict = reaches(new, rel, data[s:e], domain, base)
            if verdict is None:
                continue
            links += 1
            if verdict:
                reached += 1
            elif reaches(site, rel, data[s:e], domain, site_base):
                problems.append(b"reached a file in the site, not in the new site: %s: %s" % (rel, data[s:e]))
            else:
                broken_before += 1

    print("pages: %d, byte-identical outside their values: %d, values the run wrote: %d" % (pages, same, written))
    print("written values reaching nothing (nor did the value they replaced): %d" % written_unreached)
    print("keyworded copies: %d" % copies)
    print("links into the site: %d, reaching a file: %d, not reaching one in the site either: %d"
          % (links, reached, broken_before))
    if store is not None:
        check_broken_records(site, store, domain, problems)
    for p in problems[:40]:
        print("PROBLEM: " + p.decode(errors="replace"))
    if len(problems) > 40:
        print("... and %d more" % (len(problems) - 40))
    print("OK" if not problems else "FAILED: %d problems" % len(problems))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
