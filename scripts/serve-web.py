#!/usr/bin/env python3
"""Serves the page folder over HTTP, by default on 127.0.0.1 only.

    scripts/serve-web.py [--address ADDRESS] [--port PORT] FOLDER

Listening on another address (your network's, to open the game on a phone) is your explicit
choice: --address 0.0.0.0. Port 0 picks a free one. The first line printed is the address.
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        # Always ask again: the service worker keeps the offline copy, not the HTTP cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder")
    options = parser.parse_args()
    handler = functools.partial(Handler, directory=options.folder)
    server = http.server.ThreadingHTTPServer((options.address, options.port), handler)
    host = "127.0.0.1" if options.address in ("127.0.0.1", "localhost") else options.address
    print(f"http://{host}:{server.server_address[1]}/index.html", flush=True)
    if options.address not in ("127.0.0.1", "localhost", "::1"):
        print("serving on every address of this machine's networks, as asked", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
