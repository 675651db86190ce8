#!/usr/bin/env python3
"""Checks what a tovalin-run left, for tools/chaos.sh.

chaos_check.py NEW_SITE STORE OUT [--all] [--records-match] [--whole | --only-whole]

- the two record files of each kind hold the same number of whole records;
- "Pages added to site" (from OUT, the run's standard output) is the number
  of keyworded copies in NEW_SITE (a run writes a new site of its own);
- every link of every page to a keyworded copy reaches a file (with --all,
  every link that stays in the site and is not one of the generated site's
  broken links, "missing-");
- no hidden temporary (".tovalin-*") and no run lock is left;
- with --records-match, "External Links Found" and "Broken Links Found" equal
  the records;
- with --whole, every page outside hidden folders is whole (it ends as the
  generated pages end) and routed (no href or src value starts with a single
  "/"); --only-whole checks just that (after a kill, when OUT is empty).
Prints what it found; exit status 1 when a check fails.
"""
import os
import re
import sys

KEYWORDED = re.compile(r"^[0-9]{6}-")


def index_names(app):
    """The index page names the run looks for (Indexes.lst beside the project)."""
    try:
        return [n for n in open(os.path.join(app, "Indexes.lst"), encoding="latin-1").read().split("\r\n") if n]
    except OSError:
        return ["index.htm", "index.html"]


def hrefs(page):
    """The href values of page as written (the attribute name in any case)."""
    lower = page.lower()
    links = []
    at = lower.find("href=")
    while at != -1:
        start = at + 5
        if start >= len(page):
            break
        q = page[start]
        if q in "\"'":
            start += 1
            end = page.find(q, start)
        else:
            m = re.compile(r"[ >]").search(page, start)
            end = m.start() if m else -1
        if end == -1:
            break
        links.append(page[start:end])
        at = lower.find("href=", at + 1)
    return links


def values(page, attribute):
    """The values of attribute ("href=", "src=") in page, in any letter case."""
    found = []
    for m in re.finditer(re.escape(attribute), page, re.IGNORECASE):
        start = m.end()
        if start < len(page) and page[start] in "\"'":
            end = page.find(page[start], start + 1)
            found.append(page[start + 1:end if end != -1 else len(page)])
        else:
            found.append(re.split(r"[ >]", page[start:], 1)[0])
    return found


def torn_or_unrouted(rel, data):
    """Why the page at rel (outside hidden folders) is cut short or holds root
    links, or None."""
    if any(part.startswith(".") for part in rel.split(os.sep)):
        return None
    if "</body></HTML>" not in data[-40:]:
        return "%s is cut short (%d bytes)" % (rel, len(data))
    if any(v.startswith("/") and not v.startswith("//") for v in values(data, "href=") + values(data, "src=")):
        return "%s is not routed" % rel
    return None


def pages_of(new_site):
    for root, dirs, files in os.walk(new_site):
        for name in files:
            if name.lower().endswith((".htm", ".html")):
                yield os.path.join(root, name)


def reach(page_rel, link, domain):
    link = re.split(r"[#?]", link, 1)[0]
    for scheme in ("http://", "https://"):
        if link.lower().startswith(scheme):
            rest = link[len(scheme):]
            if rest.lower().startswith("www."):
                rest = rest[4:]
            host = rest.split("/", 1)[0].lower()
            if host != domain:
                return None
            link = "/" + rest[len(domain) + 1:]
    if not link or link.startswith("//") or ":" in link:
        return None
    path = link[1:] if link.startswith("/") else os.path.dirname(page_rel) + "/" + link
    parts = []
    for part in path.split("/"):
        if part == "..":
            if not parts:
                return "<above the site root>"
            parts.pop()
        elif part not in (".", ""):
            parts.append(part)
    out = "/".join(parts)
    if path == "" or path.endswith("/"):
        out += "/"
    return out


def reaches(root, target):
    """target (a path below root; a folder when it ends in "/") is a file, or a
    folder that holds an index page."""
    path = os.path.join(root, target)
    if not target.endswith("/"):
        return os.path.isfile(path)
    return os.path.isdir(path) and any(
        os.path.isfile(os.path.join(path, name)) for name in INDEX_NAMES)


def count_records(path):
    if not os.path.exists(path):
        return 0, True
    data = open(path, "rb").read()
    whole = data == b"" or data.endswith(b"[]\r\n")
    return data.count(b"[]"), whole


def main():
    args = sys.argv[1:]
    new_site, store, out = args[0], args[1], args[2]
    every = "--all" in args
    records_match = "--records-match" in args
    whole = "--whole" in args or "--only-whole" in args
    if "--only-whole" in args:
        bad = []
        for path in pages_of(new_site):
            why = torn_or_unrouted(os.path.relpath(path, new_site), open(path, "rb").read().decode("latin-1"))
            if why:
                bad.append(why)
        print("  checked: every page whole and routed" + ("" if not bad else ", %d not" % len(bad)))
        for f in bad[:20]:
            print("  FAIL " + f)
        return 1 if bad else 0
    global INDEX_NAMES
    INDEX_NAMES = index_names(os.path.dirname(os.path.abspath(store)))
    site = open(os.path.join(store, os.path.basename(os.path.abspath(store))[:4] + ".dir"),
                encoding="latin-1").read().split("[]")[0]
    failures = []
    counters = {}
    for line in open(out, encoding="latin-1"):
        name, _, value = line.rstrip("\n").rpartition(": ")
        if value.isdigit():
            counters[name] = int(value)

    records = {}
    for kind in ("External", "Broken"):
        files, files_whole = count_records(os.path.join(store, kind + "LinksFiles.sav"))
        links, links_whole = count_records(os.path.join(store, kind + "LinksLinks.sav"))
        records[kind] = files
        if files != links or not files_whole or not links_whole:
            failures.append("%s records out of step: %d pages, %d links%s" %
                            (kind, files, links, "" if files_whole and links_whole else ", a torn record"))
    if records_match:
        for kind in ("External", "Broken"):
            counted = counters.get(kind + " Links Found")
            if counted != records[kind]:
                failures.append("%s Links Found says %s, the records hold %d" % (kind, counted, records[kind]))

    copies = 0
    pages = []
    leftovers = []
    for root, dirs, files in os.walk(new_site):
        for name in files:
            path = os.path.join(root, name)
            if name.startswith(".tovalin"):
                leftovers.append(path)
            if KEYWORDED.match(name):
                copies += 1
            if name.lower().endswith((".htm", ".html")):
                pages.append(path)
    for name in os.listdir(store):
        if name.startswith(".tovalin"):
            leftovers.append(os.path.join(store, name))
    if leftovers:
        failures.append("left behind: " + ", ".join(leftovers[:5]))
    added = counters.get("Pages added to site")
    if added is None:
        failures.append("no counters printed")
    elif added != copies:
        failures.append("Pages added to site says %d, the new site holds %d copies" % (added, copies))

    checked = 0
    for path in pages:
        rel = os.path.relpath(path, new_site)
        text = open(path, "rb").read().decode("latin-1")
        why = torn_or_unrouted(rel, text) if whole else None
        if why:
            failures.append(why)
        for link in hrefs(text):
            if "missing-" in link.lower():
                continue
            target = reach(rel, link, "example.com")
            if target is None:
                continue
            if not every and not KEYWORDED.match(os.path.basename(target)):
                continue
            checked += 1
            # A copy keeps the page's bytes: a link of it that reached nothing
            # in the site reaches nothing here either.
            copy = KEYWORDED.match(os.path.basename(target))
            if not reaches(new_site, target) and (copy or reaches(site, target)):
                failures.append("%s: %s reaches nothing (%s)" % (rel, link, target))
                if len(failures) > 20:
                    break
    print("  checked: %d pages, %d copies, %d links, records %s" % (len(pages), copies, checked, records))
    for f in failures[:20]:
        print("  FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
