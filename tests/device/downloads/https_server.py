#!/usr/bin/env python3
"""A local HTTPS server for download tests.

usage: https_server.py WORKDIR

Makes a test CA and a server certificate for 127.0.0.1 in WORKDIR (once),
serves WORKDIR/files on 127.0.0.1 on a free port, prints the port on one
line, and appends every request path to WORKDIR/requests.log.

Routes (NAME is a file in WORKDIR/files; query strings are ignored):
  /files/NAME          the file, with its Content-Length
  /status/CODE         that status with a short body
  /redirect/NAME       302 to https://127.0.0.1:PORT/files/NAME
  /redirect-http/NAME  302 to http://127.0.0.1:PORT/files/NAME
  /truncated/NAME      declares 1000 bytes more than it sends, then closes
  /chunked/NAME        the file with chunked transfer encoding
  /stall/NAME          declares the file's length, sends 16 bytes, then waits
  /slow/NAME           the file with its Content-Length, 64 KiB every 20 ms
  /endless/NAME        no length: the file over and over until the client leaves
"""
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import threading
import time

WORK = sys.argv[1]
FILES = os.path.join(WORK, "files")
LOG = os.path.join(WORK, "requests.log")
log_lock = threading.Lock()


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certs():
    ca_key, ca = os.path.join(WORK, "ca.key"), os.path.join(WORK, "ca.pem")
    key, csr, cert = (os.path.join(WORK, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(WORK, "server.ext")
    if os.path.exists(cert):
        return cert, key
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", "/CN=Download Test CA")
    openssl("req", "-new", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body_head(self, code, length=None, extra=()):
        self.send_response(code)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()

    def do_GET(self):
        with log_lock, open(LOG, "a") as f:
            f.write(self.path + "\n")
        parts = self.path.split("?")[0].split("/")
        route = parts[1] if len(parts) > 1 else ""
        name = parts[2] if len(parts) > 2 else ""
        path = os.path.join(FILES, os.path.basename(name))
        port = self.server.server_address[1]
        if route == "status":
            body = b"no such release\n"
            self.send_body_head(int(name), len(body))
            self.wfile.write(body)
        elif route in ("redirect", "redirect-http"):
            scheme = "https" if route == "redirect" else "http"
            self.send_body_head(302, 0, [("Location", f"{scheme}://127.0.0.1:{port}/files/{name}")])
        elif not os.path.isfile(path):
            self.send_body_head(404, 0)
        elif route == "files":
            size = os.path.getsize(path)
            self.send_body_head(200, size)
            with open(path, "rb") as f:
                shutil.copyfileobj(f, self.wfile, 1 << 20)
        elif route == "truncated":
            data = open(path, "rb").read()
            self.send_body_head(200, len(data) + 1000)
            self.wfile.write(data)
            self.close_connection = True
        elif route == "chunked":
            self.send_body_head(200, None, [("Transfer-Encoding", "chunked")])
            with open(path, "rb") as f:
                while chunk := f.read(16384):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
        elif route == "slow":
            size = os.path.getsize(path)
            self.send_body_head(200, size)
            with open(path, "rb") as f:
                while chunk := f.read(65536):
                    self.wfile.write(chunk)
                    self.wfile.flush()
                    time.sleep(0.02)
        elif route == "endless":
            data = open(path, "rb").read()
            self.send_body_head(200, None, [("Connection", "close")])
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                pass
        elif route == "stall":
            data = open(path, "rb").read()
            self.send_body_head(200, len(data))
            self.wfile.write(data[:16])
            self.wfile.flush()
            time.sleep(600)
        else:
            self.send_body_head(404, 0)


def main():
    os.makedirs(FILES, exist_ok=True)
    cert, key = make_certs()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
