#!/usr/bin/env python3
"""A server that declines TLS and asks for the password in clear text.

    clear_text_server.py postgres|postgres-split|mysql|mysql-native ADDRESS

Listens on ADDRESS (port chosen by the kernel), prints "port N", then for every connection
prints "password TEXT" when the client sent one, or "closed" when it left without.
"mysql-native" asks for the usual hashed method instead and lets any answer in. Ends when
its standard input closes. It speaks just enough of each protocol to get there.
"""
import selectors
import socket
import struct
import sys
import time


def say(text):
    print(text, flush=True)


def read_exact(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def serve_postgres(conn, split=False):
    while True:
        length, code = struct.unpack("!ii", read_exact(conn, 8))
        body = read_exact(conn, length - 8)
        if code in (80877103, 80877104):  # SSLRequest, GSSENCRequest: declined
            conn.sendall(b"N")
            continue
        break
    request = b"R" + struct.pack("!ii", 8, 3)  # AuthenticationCleartextPassword
    if split:
        # In two parts, so that a client looking ahead sees the second part alone.
        conn.sendall(request[:5])
        time.sleep(0.2)
        request = request[5:]
    conn.sendall(request)
    kind = read_exact(conn, 1)
    length = struct.unpack("!i", read_exact(conn, 4))[0]
    body = read_exact(conn, length - 4)
    if kind == b"p":
        say("password " + body.rstrip(b"\0").decode(errors="replace"))
    error = b"SFATAL\0C28P01\0Mpassword authentication failed\0\0"
    conn.sendall(b"E" + struct.pack("!i", len(error) + 4) + error)


def mysql_packet(sequence, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([sequence]) + payload


def read_mysql_packet(conn):
    header = read_exact(conn, 4)
    length = header[0] | header[1] << 8 | header[2] << 16
    return header[3], read_exact(conn, length)


def serve_mysql(conn, native=False):
    # Protocol 41, secure connection, plugin auth with length-encoded data; no CLIENT_SSL.
    capabilities = 0x1 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x80000 | 0x200000
    scramble = b"abcdefghijklmnopqrst"
    handshake = (b"\x0a" + b"5.5.5-10.11.0-fake\0" + struct.pack("<I", 7) + scramble[:8] + b"\0"
                 + struct.pack("<H", capabilities & 0xFFFF) + b"\x21" + struct.pack("<H", 2)
                 + struct.pack("<H", capabilities >> 16) + bytes([21]) + b"\0" * 10 + scramble[8:] + b"\0"
                 + (b"mysql_native_password\0" if native else b"mysql_clear_password\0"))
    conn.sendall(mysql_packet(0, handshake))
    sequence, response = read_mysql_packet(conn)
    at = 32
    at = response.index(b"\0", at) + 1  # user name
    size = response[at]
    auth = response[at + 1:at + 1 + size]
    at += 1 + size
    client_flags = struct.unpack("<I", response[:4])[0]
    if client_flags & 0x8 and at < len(response):
        at = response.index(b"\0", at) + 1  # database
    plugin = response[at:response.index(b"\0", at)] if at < len(response) else b""
    if native:
        # Any answer is taken: the session opens without TLS.
        conn.sendall(mysql_packet(sequence + 1, b"\x00\x00\x00\x02\x00\x00\x00"))
        conn.recv(4096)
        return
    if plugin != b"mysql_clear_password":
        # The client answered for another method: switch it to clear text.
        conn.sendall(mysql_packet(sequence + 1, b"\xfe" + b"mysql_clear_password\0" + scramble + b"\0"))
        sequence, auth = read_mysql_packet(conn)
    if auth.rstrip(b"\0"):
        say("password " + auth.rstrip(b"\0").decode(errors="replace"))
    error = b"\xff" + struct.pack("<H", 1045) + b"#28000" + b"Access denied"
    conn.sendall(mysql_packet(sequence + 1, error))


def main():
    engine, address = sys.argv[1], sys.argv[2]
    serve = {
        "postgres": serve_postgres,
        "postgres-split": lambda conn: serve_postgres(conn, split=True),
        "mysql": serve_mysql,
        "mysql-native": lambda conn: serve_mysql(conn, native=True),
    }[engine]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, 0))
    listener.listen(8)
    say("port %d" % listener.getsockname()[1])
    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    selector.register(sys.stdin, selectors.EVENT_READ)
    while True:
        for key, _ in selector.select():
            if key.fileobj is sys.stdin:
                if not sys.stdin.buffer.read1(4096):
                    return
                continue
            conn, _ = listener.accept()
            conn.settimeout(10)
            try:
                serve(conn)
                say("done")
            except (EOFError, OSError, ValueError, IndexError, struct.error):
                say("closed")
            finally:
                conn.close()


if __name__ == "__main__":
    main()
