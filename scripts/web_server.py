#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 as a web host should: the precompressed copy of a file
(FILE.br, FILE.gz, written by the build) with its Content-Encoding when the browser accepts it,
the right types for WebAssembly and the manifest, and no caching of the page's entry files (the
service worker keeps the game for offline play).

usage: web_server.py DIR [PORT]   (the browser test imports Handler and serve())"""
import email.utils
import functools
import http.server
import os
import sys
import threading

ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
NOT_CACHED = ("index.html", "service-worker.js", "manifest.webmanifest")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".data": "application/octet-stream", ".svg": "image/svg+xml"}
    quiet = True

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in ENCODINGS:
            if encoding in accepted and os.path.isfile(path + suffix) and os.path.isfile(path):
                return self.send_file(path + suffix, self.guess_type(path), encoding)
        if os.path.isfile(path):
            return self.send_file(path, self.guess_type(path), None)
        return super().send_head()

    def send_file(self, file, content_type, encoding):
        try:
            f = open(file, "rb")
        except OSError:
            self.send_error(404)
            return None
        st = os.fstat(f.fileno())
        # Validators per file and encoding: a browser (or the service worker) checking its copy
        # gets "not modified" instead of the file again. The server speaks HTTP/1.0, whose
        # responses browsers revalidate by their date (Last-Modified), not by ETag.
        tag = f'"{st.st_mtime_ns:x}-{st.st_size:x}-{encoding or "identity"}"'
        modified = int(st.st_mtime)
        name = os.path.basename(self.path.split("?")[0]) or "index.html"
        if "If-None-Match" in self.headers:
            fresh = tag in [t.strip() for t in self.headers["If-None-Match"].split(",")]
        else:
            fresh = modified <= http_date_seconds(self.headers.get("If-Modified-Since"))
        self.send_response(304 if fresh else 200)
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache" if name in NOT_CACHED else "max-age=3600")
        if fresh:
            f.close()
            self.end_headers()
            return None
        self.send_header("Content-Type", content_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        return f


def http_date_seconds(text):
    """An HTTP date as seconds since the epoch; -1 when missing or unreadable."""
    try:
        return int(email.utils.parsedate_to_datetime(text).timestamp()) if text else -1
    except (TypeError, ValueError, IndexError, OverflowError):
        return -1


def serve(directory, port=0):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    Handler.quiet = False
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8018
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=sys.argv[1]))
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
