#!/usr/bin/env python3
"""Checks what a tovalin-run left, for tools/chaos.sh.

chaos_check.py NEW_SITE STORE OUT [--all] [--earlier N] [--records-match]

- the two record files of each kind hold the same number of whole records;
- "Pages added to site" (from OUT, the run's standard output) is the number
  of keyworded copies in NEW_SITE, less N copies an earlier run left;
- every link of every page to a keyworded copy reaches a file (with --all,
  every link that stays in the site and is not one of the generated site's
  broken links, "missing-");
- no hidden temporary (".tovalin-*") and no run lock is left;
- with --records-match, "External Links Found" and "Broken Links Found" equal
  the records.
Prints what it found; exit status 1 when a check fails.
"""
import os
import re
import sys

KEYWORDED = re.compile(r"^[0-9]{6}-")


def hrefs(page):
    links = []
    at = page.find("href=")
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
        at = page.find("href=", at + 1)
    return links


def reach(page_rel, link, domain):
    link = re.split(r"[#?]", link, 1)[0]
    for scheme in ("http://", "https://"):
        if link.startswith(scheme):
            rest = link[len(scheme):]
            if rest.startswith("www."):
                rest = rest[4:]
            if rest != domain and not rest.startswith(domain + "/"):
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
        out = (out + "/" if out else "") + "index.htm"
    return out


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
    earlier = int(args[args.index("--earlier") + 1]) if "--earlier" in args else 0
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
            if name.endswith((".htm", ".html")):
                pages.append(path)
    for name in os.listdir(store):
        if name.startswith(".tovalin"):
            leftovers.append(os.path.join(store, name))
    copies -= earlier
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
        text = open(path, "rb").read().decode("latin-1").lower()
        for link in hrefs(text):
            if "missing-" in link:
                continue
            target = reach(rel, link, "example.com")
            if target is None:
                continue
            if not every and not KEYWORDED.match(os.path.basename(target)):
                continue
            checked += 1
            if not os.path.isfile(os.path.join(new_site, target)):
                failures.append("%s: %s reaches nothing (%s)" % (rel, link, target))
                if len(failures) > 20:
                    break
    print("  checked: %d pages, %d copies, %d links, records %s" % (len(pages), copies, checked, records))
    for f in failures[:20]:
        print("  FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
