# A throw-away HTTPS server on 127.0.0.1 for the network tests. It prints its port, then answers
# each POST path with a canned response, serves GETs from an optional folder, and logs every
# request as one JSON line.
import http.server
import json
import os
import socketserver
import ssl
import sys
import threading
import time

cert, key, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
served = sys.argv[4] if len(sys.argv) > 4 else None
log_lock = threading.Lock()

CANNED = {
    "/text": (200, json.dumps({"text": " \n cleaned words \n", "other": 1})),
    "/body/empty": (200, ""),
    "/body/array": (200, json.dumps(["text"])),
    "/body/blank": (200, json.dumps({"text": "   "})),
    "/body/number": (200, json.dumps({"text": 5})),
    "/body/missing": (200, json.dumps({"other": "x"})),
    "/body/html": (200, "<html>oops</html>"),
    "/body/rambling": (200, json.dumps({"text": "and then " * 2000})),
    "/body/huge": (200, json.dumps({"text": "x" * (2 * 1024 * 1024)})),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        entry = {"method": self.command, "path": self.path,
                 "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body}
        with log_lock, open(log_path, "a") as log:
            log.write(json.dumps(entry) + "\n")

        # A prefix stands for the whole path, so an endpoint made from a host with this path behaves alike.
        if self.path == "/hang" or self.path.startswith("/hang/"):
            time.sleep(120)
            return
        if self.path == "/body/endless":
            # No length: the body runs until the client hangs up.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"x" * 65536
            try:
                self.wfile.write(b'{"text":"')
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
            return
        if self.path == "/redirect" or self.path.startswith("/redirect/"):
            self.answer(302, "", [("Location", "/text")])
            return
        if self.path.startswith("/status/"):
            self.answer(int(self.path.split("/")[2]), json.dumps({"text": "ignored"}))
            return
        status, text = CANNED.get(self.path, (404, ""))
        self.answer(status, text)

    # GET /files/<name> serves a file of the folder; /chunked/<name> sends it without a length;
    # /slow/<name> sends its first 64 KiB and then stalls; /redirect/<path> and /redirect-http/<path>
    # redirect to <path> on this server over https and plain http.
    def do_GET(self):
        with log_lock, open(log_path, "a") as log:
            log.write(json.dumps({"method": "GET", "path": self.path}) + "\n")
        port = self.server.server_address[1]
        for prefix, scheme in (("/redirect/", "https"), ("/redirect-http/", "http")):
            if self.path.startswith(prefix):
                target = "%s://127.0.0.1:%d/%s" % (scheme, port, self.path[len(prefix):])
                self.answer(302, "", [("Location", target)])
                return
        mode, _, name = self.path.lstrip("/").partition("/")
        path = os.path.realpath(os.path.join(served or "/nonexistent", name))
        if mode not in ("files", "chunked", "slow") or not served or not path.startswith(os.path.realpath(served) + "/") \
                or not os.path.isfile(path):
            self.answer(404, "")
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(data), 65536):
                piece = data[start:start + 65536]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "slow":
            self.wfile.write(data[:65536])
            self.wfile.flush()
            time.sleep(60)
            return
        self.wfile.write(data)

    def answer(self, status, text, extra=()):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
