#!/usr/bin/env python3
"""Checks the include lines of src/ and tests/ against the two layers.

Fails (exit 1) when a core file includes a gui file, when a core file includes
a Qt header, when folders include each other in a circle, or when it finds no
source folders to check (a wrong REPOSITORY would otherwise pass) (a folder is
src/core/run, src/gui/pages, ...; includes within one folder do not count).
Usage: tools/check_layers.py [REPOSITORY]"""
import os
import re
import sys

top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
roots = {"src": os.path.join(top, "src"), "tests": os.path.join(top, "tests")}


def folder_of(root, path):
    return root + "/" + os.path.dirname(os.path.relpath(path, os.path.join(top, root)))


def resolve(name, here):
    for base in (os.path.dirname(here), roots["src"], roots["tests"], os.path.join(top, "tools")):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


edges = {}
folders = set()
faults = []
for root, base in roots.items():
    for dirpath, _, names in os.walk(base):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            here = folder_of(root, path)
            folders.add(here)
            core = "/core/" in "/" + os.path.relpath(path, top) + "/" and root == "src"
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in include.findall(text):
                if core and re.match(r"Q[A-Za-z]|qt", target):
                    faults.append(f"{os.path.relpath(path, top)}: core includes Qt header <{target}>")
                found = resolve(target, path)
                if not found or not found.startswith(os.path.normpath(top)):
                    continue
                rel = os.path.relpath(found, top)
                there_root = rel.split(os.sep)[0]
                if there_root not in roots:
                    continue
                there = folder_of(there_root, found)
                if "/core" in here and "/gui" in there:
                    faults.append(f"{os.path.relpath(path, top)}: core includes gui file {rel}")
                if there != here:
                    edges.setdefault(here, set()).add(there)

# Folders that reach each other lie on a circle.
def reach(start):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen

for a in sorted(edges):
    for b in sorted(edges[a]):
        if a in reach(b):
            faults.append(f"circle: {a} includes {b}, which leads back to {a}")

if not any(f.startswith("src/") for f in folders):
    faults.append(f"no source folders under {os.path.abspath(roots['src'])}")

for line in faults:
    print(line)
if faults:
    sys.exit(1)
print(f"layers: {len(folders)} folders, no core-to-gui include, no Qt in core, no circle")
