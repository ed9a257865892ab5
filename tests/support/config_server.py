#!/usr/bin/env python3
"""A remote settings server for tests, on 127.0.0.1 only.

Routes:
  /doc            the text of DOC_FILE (re-read per request), with an ETag; answers 304 to a
                  matching If-None-Match
  /hang           accepts and never answers
  /status/N       answers with HTTP status N
  /big            a valid JSON object larger than 64 KiB
  /to-file        302 to a file: URL
  /stats          JSON of what was asked so far: {"/doc": [200, 304, ...], ...}
Prints the port on its first line of standard output, then serves until killed.
"""
import hashlib
import http.server
import json
import sys
import threading
import time

DOC_FILE = sys.argv[1]
stats = {}
lock = threading.Lock()


def note(path, code):
    with lock:
        stats.setdefault(path, []).append(code)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path == "/stats":
            with lock:
                body = json.dumps(stats).encode()
            self.send(200, body, [("Content-Type", "application/json")])
            return
        if path == "/doc":
            with open(DOC_FILE, "rb") as f:
                body = f.read()
            tag = '"' + hashlib.sha1(body).hexdigest() + '"'
            if self.headers.get("If-None-Match") == tag:
                note(path, 304)
                self.send(304, b"", [("ETag", tag)])
            else:
                note(path, 200)
                self.send(200, body, [("ETag", tag), ("Content-Type", "application/json")])
            return
        if path == "/hang":
            note(path, 0)
            time.sleep(3600)
            return
        if path.startswith("/status/"):
            code = int(path.split("/")[-1])
            note(path, code)
            self.send(code, b'{"ads_interval": 1}')
            return
        if path == "/big":
            note(path, 200)
            body = json.dumps({"ads_interval": 7, "pad": "x" * 70000}).encode()
            self.send(200, body)
            return
        if path == "/to-file":
            note(path, 302)
            self.send(302, b"", [("Location", "file://" + DOC_FILE)])
            return
        note(path, 404)
        self.send(404)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # clients that hang up early (a refused large document) are expected


server = Server(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
