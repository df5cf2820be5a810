#!/usr/bin/env python3
"""Finishes the shipped web folder after a build: writes the service worker with the list of
files it keeps for offline play and a version made from their contents, then gzip and brotli
copies of every file worth compressing (the server hands them out, scripts/web_server.py).

usage: finish_site.py WEB_DIR SERVICE_WORKER_TEMPLATE"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# The files a visit needs; the page works offline once they are kept.
KEPT = ["index.html", "page.js", "page.css", "audio-worklet.js", "animal-transport.js",
        "animal-transport.wasm", "animal-transport.data", "manifest.webmanifest",
        "icons/icon-192.png", "icons/icon-512.png", "icons/icon.svg"]


def kept_files(web):
    """KEPT and the page's sound files (sounds/NAME.opus, which the page decodes)."""
    folder = os.path.join(web, "sounds")
    sounds = sorted(f for f in os.listdir(folder) if f.endswith(".opus")) if os.path.isdir(folder) else []
    return KEPT + ["sounds/" + f for f in sounds]


COMPRESSED = (".html", ".js", ".css", ".wasm", ".data", ".webmanifest", ".svg")


def compress(path):
    raw = open(path, "rb").read()
    for suffix, make in ((".gz", lambda: gzip.compress(raw, 9, mtime=0)), (".br", lambda: brotli(path))):
        out = path + suffix
        if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(path):
            continue
        data = make()
        if data is None:
            continue
        with open(out + ".tmp", "wb") as f:
            f.write(data)
        os.replace(out + ".tmp", out)


def brotli(path):
    tool = shutil.which("brotli")
    if not tool:
        print("finish_site: no brotli tool; gzip copies only", file=sys.stderr)
        return None
    return subprocess.run([tool, "-c", "-q", "11", path], check=True, stdout=subprocess.PIPE).stdout


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    web, template = sys.argv[1], sys.argv[2]
    kept = kept_files(web)
    digest = hashlib.sha256()
    for name in kept:
        digest.update(name.encode() + b"\0")
        digest.update(open(os.path.join(web, name), "rb").read())
    text = open(template).read()
    text = text.replace("'@VERSION@'", json.dumps(digest.hexdigest()[:16])).replace("@FILES@", json.dumps(kept))
    with open(os.path.join(web, "service-worker.js"), "w") as f:
        f.write(text)
    for name in kept + ["service-worker.js"]:
        if name.endswith(COMPRESSED):
            compress(os.path.join(web, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
