#!/usr/bin/env python3
"""A web server for the services' tests that answers every GET and POST one chosen way, so a
test can meet each kind of bad server: a plain page, an error status (500, or 400 for a refused request), silence, a huge answer, a
dropped connection, a redirect loop, a document that is not JSON. Prints its address first."""
import argparse
import http.server
import sys
import time


def make_handler(mode):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            sys.stderr.write("misbehaving-server: " + (fmt % args) + "\n")

        def answer(self, status, body=b"", headers=()):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            if mode == "page":
                self.answer(200, b"<html><body>ok</body></html>", [("Content-Type", "text/html")])
            elif mode == "status500":
                self.answer(500, b"broken")
            elif mode == "status400":
                self.answer(400, b"malformed request")
            elif mode == "silent":
                time.sleep(60)
            elif mode == "huge":
                size = 50 << 20
                self.send_response(200)
                self.send_header("Content-Length", str(size))
                self.end_headers()
                chunk = b"{" + b" " * 65535
                try:
                    for _ in range(size // len(chunk)):
                        self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    pass
            elif mode == "drop":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b'{"dev_inter_ad')
                self.wfile.flush()
                self.close_connection = True
            elif mode == "redirect":
                self.answer(302, b"", [("Location", self.path)])
            elif mode == "malformed":
                self.answer(200, b'{"dev_inter_ad_countdown": 9,', [("Content-Type", "application/json")])
            else:
                self.answer(400, b"unknown mode")

        do_GET = handle_any
        do_POST = handle_any

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(args.mode))
    server.daemon_threads = True
    print(f"misbehaving-server: serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
