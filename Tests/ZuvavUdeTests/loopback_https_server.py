# A throw-away HTTPS server on 127.0.0.1 for the remote cleanup tests. It prints its port, then
# answers each path with a canned response and logs every request as one JSON line.
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time

cert, key, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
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

        if self.path == "/hang":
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
        if self.path == "/redirect":
            self.answer(302, "", [("Location", "/text")])
            return
        if self.path.startswith("/status/"):
            self.answer(int(self.path.rsplit("/", 1)[1]), json.dumps({"text": "ignored"}))
            return
        status, text = CANNED.get(self.path, (404, ""))
        self.answer(status, text)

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
