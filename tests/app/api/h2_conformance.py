"""HTTP/2 conformance cases against the local API, one connection each, after RFC 9113 and
RFC 7541 (HPACK): frame sizes, stream states and identifiers, every frame type's rules,
SETTINGS limits, flow control, CONTINUATION, HPACK errors and request validity, plus what this
server adds (the gate answers before a body, a body past the limit gets its 413).

Frames are built by hand (hyperframe's layout, hpack's encoder from the h2 library's stack) so
that a case can send what no polite client sends. A connection error is a GOAWAY with the
code; a stream error an RST_STREAM on the stream or a GOAWAY with the code.

usage: h2_conformance.py PORT TOKEN [CAFILE]   (CAFILE: TLS with ALPN "h2", else h2c)
Prints one line per failed case and "<passed> of <total> cases passed"; exit status 1 on any
failure."""

import socket
import ssl
import struct
import sys
import time

import hpack

DATA, HEADERS, PRIORITY, RST_STREAM, SETTINGS, PUSH_PROMISE, PING, GOAWAY, WINDOW_UPDATE, CONTINUATION = range(10)
END_STREAM, ACK, END_HEADERS, PADDED, PRIORITY_FLAG = 0x1, 0x1, 0x4, 0x8, 0x20
NO_ERROR, PROTOCOL_ERROR, INTERNAL_ERROR, FLOW_CONTROL_ERROR = 0x0, 0x1, 0x2, 0x3
SETTINGS_TIMEOUT, STREAM_CLOSED, FRAME_SIZE_ERROR, REFUSED_STREAM = 0x4, 0x5, 0x6, 0x7
COMPRESSION_ERROR, ENHANCE_YOUR_CALM = 0x9, 0xB
HEADER_TABLE_SIZE, ENABLE_PUSH, MAX_CONCURRENT_STREAMS, INITIAL_WINDOW_SIZE, MAX_FRAME_SIZE = 1, 2, 3, 4, 5
PREFACE = b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"
WAIT = 3.0

PORT, TOKEN = int(sys.argv[1]), sys.argv[2]
CAFILE = sys.argv[3] if len(sys.argv) > 3 else None


class Failure(Exception):
    pass


def frame(kind, flags, stream, payload=b""):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + struct.pack(">I", stream) + payload


def settings(*pairs, flags=0, stream=0):
    return frame(SETTINGS, flags, stream, b"".join(struct.pack(">HI", k, v) for k, v in pairs))


def window_update(stream, increment):
    return frame(WINDOW_UPDATE, 0, stream, struct.pack(">I", increment))


def rst(stream, code=0x8):
    return frame(RST_STREAM, 0, stream, struct.pack(">I", code))


class Conn:
    """One connection after the preface: our SETTINGS sent, the server's acknowledged."""

    def __init__(self, handshake=True):
        raw = socket.create_connection(("127.0.0.1", PORT), timeout=WAIT)
        if CAFILE:
            ctx = ssl.create_default_context(cafile=CAFILE)
            ctx.set_alpn_protocols(["h2"])
            raw = ctx.wrap_socket(raw, server_hostname="localhost")
            if raw.selected_alpn_protocol() != "h2":
                raise Failure("ALPN did not select h2")
        self.sock = raw
        self.buffer = b""
        self.encoder = hpack.Encoder()
        self.decoder = hpack.Decoder()  # one per connection: answers may refer to its table
        self.frames = []  # everything received, in order
        if handshake:
            self.send(PREFACE + settings())
            self.expect(lambda f: f[0] == SETTINGS and not f[1] & ACK, "the server's SETTINGS")  # acknowledged

    def send(self, data):
        try:
            self.sock.sendall(data)
        except OSError:
            pass  # the server may close first; what it sent before is still read

    def next_frame(self, deadline):
        while len(self.buffer) < 9 or len(self.buffer) < 9 + int.from_bytes(self.buffer[:3], "big"):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return "timeout"
            self.sock.settimeout(remaining)
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                return "timeout"
            except (OSError, ssl.SSLError):
                chunk = b""
            if not chunk:
                return "closed"
            self.buffer += chunk
        length = int.from_bytes(self.buffer[:3], "big")
        kind, flags = self.buffer[3], self.buffer[4]
        stream = int.from_bytes(self.buffer[5:9], "big") & 0x7FFFFFFF
        payload = self.buffer[9 : 9 + length]
        self.buffer = self.buffer[9 + length :]
        got = (kind, flags, stream, payload)
        self.frames.append(got)
        if kind == SETTINGS and not flags & ACK:
            self.send(frame(SETTINGS, ACK, 0))
        return got

    def expect(self, matches, what):
        deadline = time.monotonic() + WAIT
        while True:
            got = self.next_frame(deadline)
            if isinstance(got, str):
                raise Failure("expected %s, got %s after %s" % (what, got, describe(self.frames[-3:])))
            if matches(got):
                return got

    def headers_block(self, fields):
        return self.encoder.encode(fields)

    def request_fields(self, method="GET", path="/status", extra=()):
        return [(":method", method), (":scheme", "https" if CAFILE else "http"), (":path", path),
                (":authority", "127.0.0.1")] + list(extra)

    def response(self, stream):
        """The status of the stream's answer, after its whole body."""
        status = None
        while True:
            got = self.expect(lambda f: f[2] in (stream, 0) and f[0] in (HEADERS, DATA, RST_STREAM, GOAWAY),
                              "the answer of stream %d" % stream)
            kind, flags, _, payload = got
            if kind in (RST_STREAM, GOAWAY):
                raise Failure("stream %d ended by %s" % (stream, describe([got])))
            if kind == HEADERS:
                status = int(dict(self.decoder.decode(payload))[":status"])
            if flags & END_STREAM:
                return status

    def close(self):
        self.sock.close()


def describe(frames):
    names = "DATA HEADERS PRIORITY RST_STREAM SETTINGS PUSH_PROMISE PING GOAWAY WINDOW_UPDATE CONTINUATION".split()
    out = []
    for kind, flags, stream, payload in frames:
        name = names[kind] if kind < len(names) else "type %d" % kind
        code = ""
        if kind == GOAWAY and len(payload) >= 8:
            code = " code %d" % int.from_bytes(payload[4:8], "big")
        if kind == RST_STREAM and len(payload) == 4:
            code = " code %d" % int.from_bytes(payload, "big")
        out.append("%s(stream %d%s)" % (name, stream, code))
    return ", ".join(out) or "nothing"


def connection_error(conn, *codes):
    got = conn.expect(lambda f: f[0] == GOAWAY, "GOAWAY with code %s" % list(codes))
    code = int.from_bytes(got[3][4:8], "big")
    if code not in codes:
        raise Failure("GOAWAY code %d, expected %s" % (code, list(codes)))


def stream_error(conn, stream, *codes):
    got = conn.expect(lambda f: f[0] == GOAWAY or (f[0] == RST_STREAM and f[2] == stream),
                      "RST_STREAM on %d or GOAWAY with code %s" % (stream, list(codes)))
    code = int.from_bytes(got[3][4:8] if got[0] == GOAWAY else got[3][:4], "big")
    if code not in codes:
        raise Failure("%s, expected code %s" % (describe([got]), list(codes)))


def ping_answered(conn):
    """The connection still works: a PING comes back acknowledged with its payload."""
    conn.send(frame(PING, 0, 0, b"veydrin!"))
    got = conn.expect(lambda f: f[0] in (PING, GOAWAY), "PING ACK")
    if got[0] != PING or not got[1] & ACK or got[3] != b"veydrin!":
        raise Failure("no PING ACK with the payload: %s" % describe([got]))


def closed_or_error(conn):
    deadline = time.monotonic() + WAIT
    while True:
        got = conn.next_frame(deadline)
        if got == "closed" or (not isinstance(got, str) and got[0] == GOAWAY):
            return
        if got == "timeout":
            raise Failure("connection neither closed nor ended with GOAWAY")


CASES = []


def case(name):
    def register(fn):
        CASES.append((name, fn))
        return fn
    return register


def opened(c, stream=1):
    """HEADERS opening a stream whose body is still to come: an authorized POST."""
    fields = c.request_fields("POST", "/v1/scans", [("authorization", "Bearer " + TOKEN)])
    return frame(HEADERS, END_HEADERS, stream, c.headers_block(fields))


def get(c, stream=1, extra=()):
    """A whole GET /status in one HEADERS frame."""
    return frame(HEADERS, END_HEADERS | END_STREAM, stream, c.headers_block(c.request_fields(extra=extra)))


def split_get(c, continuation_stream, stream=1):
    """GET /status whose header block goes on in a CONTINUATION on `continuation_stream`."""
    block = c.headers_block(c.request_fields())
    return frame(HEADERS, END_STREAM, stream, block[:2]) + frame(CONTINUATION, END_HEADERS, continuation_stream,
                                                                  block[2:])


# Frames that the server must end with an error: (name, frames to send, the stream of a stream
# error or None for a connection error, the codes RFC 9113 allows).
ERRORS = [
    # 4 frame format; 4.3 field blocks
    ("4.2 a DATA frame past SETTINGS_MAX_FRAME_SIZE is FRAME_SIZE_ERROR",
     lambda c: opened(c) + frame(DATA, 0, 1, b"x" * 16385), 1, [FRAME_SIZE_ERROR]),
    ("4.2 a HEADERS frame past SETTINGS_MAX_FRAME_SIZE is a FRAME_SIZE_ERROR connection error",
     lambda c: get(c, extra=[("x-big", "~" * 16400)]), None, [FRAME_SIZE_ERROR]),  # "~" is longer in Huffman
    ("4.3 a header block that cannot be decoded is COMPRESSION_ERROR",
     lambda c: frame(HEADERS, END_HEADERS | END_STREAM, 1, b"\xff\xff\xff\xff"), None, [COMPRESSION_ERROR]),
    # 5.1 stream states; 5.1.1 stream identifiers; 5.5 extensions
    ("5.1 idle: DATA is PROTOCOL_ERROR", lambda c: frame(DATA, END_STREAM, 1, b"x"), None,
     [PROTOCOL_ERROR, STREAM_CLOSED]),
    ("5.1 idle: RST_STREAM is PROTOCOL_ERROR", lambda c: rst(1), None, [PROTOCOL_ERROR]),
    ("5.1 idle: WINDOW_UPDATE is PROTOCOL_ERROR", lambda c: window_update(1, 100), None, [PROTOCOL_ERROR]),
    ("5.1 idle: CONTINUATION is PROTOCOL_ERROR",
     lambda c: frame(CONTINUATION, END_HEADERS, 1, c.headers_block(c.request_fields())), None, [PROTOCOL_ERROR]),
    ("5.1 half-closed (remote): DATA is STREAM_CLOSED", lambda c: get(c) + frame(DATA, END_STREAM, 1, b"x"), 1,
     [STREAM_CLOSED]),
    ("5.1 closed: DATA after the peer's RST_STREAM is STREAM_CLOSED",
     lambda c: opened(c) + rst(1) + frame(DATA, END_STREAM, 1, b"x"), 1, [STREAM_CLOSED]),
    ("5.1 closed: HEADERS after the peer's RST_STREAM is STREAM_CLOSED", lambda c: opened(c) + rst(1) + get(c), 1,
     [STREAM_CLOSED]),
    ("5.1.1 an even stream id from a client is PROTOCOL_ERROR", lambda c: get(c, 2), None, [PROTOCOL_ERROR]),
    ("5.1.1 a lower stream id while the newer stream is open is PROTOCOL_ERROR",
     lambda c: opened(c, 7) + get(c, 3), None, [PROTOCOL_ERROR]),
    ("5.5 an unknown frame inside a header block is PROTOCOL_ERROR",
     lambda c: frame(HEADERS, END_STREAM, 1, c.headers_block(c.request_fields())) + frame(0x20, 0, 1, b"x"), None,
     [PROTOCOL_ERROR]),
    # 6.1 DATA, 6.2 HEADERS, 6.3 PRIORITY, 6.4 RST_STREAM
    ("6.1 DATA on stream 0 is PROTOCOL_ERROR", lambda c: frame(DATA, END_STREAM, 0, b"x"), None, [PROTOCOL_ERROR]),
    ("6.1 DATA padding as long as the payload is PROTOCOL_ERROR",
     lambda c: opened(c) + frame(DATA, PADDED | END_STREAM, 1, b"\x05abcd"), None, [PROTOCOL_ERROR]),
    ("6.2 HEADERS on stream 0 is PROTOCOL_ERROR", lambda c: get(c, 0), None, [PROTOCOL_ERROR]),
    ("6.2 HEADERS padding as long as the payload is PROTOCOL_ERROR",
     lambda c: (lambda block: frame(HEADERS, END_HEADERS | END_STREAM | PADDED, 1, bytes([len(block) + 1]) + block))(
         c.headers_block(c.request_fields())), None, [PROTOCOL_ERROR]),
    ("6.2 HEADERS depending on its own stream is PROTOCOL_ERROR",
     lambda c: frame(HEADERS, END_HEADERS | END_STREAM | PRIORITY_FLAG, 1,
                     struct.pack(">IB", 1, 16) + c.headers_block(c.request_fields())), 1, [PROTOCOL_ERROR]),
    ("6.3 PRIORITY on stream 0 is PROTOCOL_ERROR", lambda c: frame(PRIORITY, 0, 0, struct.pack(">IB", 1, 16)), None,
     [PROTOCOL_ERROR]),
    ("6.3 PRIORITY of the wrong length is FRAME_SIZE_ERROR",
     lambda c: frame(PRIORITY, 0, 1, struct.pack(">IBB", 3, 16, 0)), 1, [FRAME_SIZE_ERROR]),
    ("6.4 RST_STREAM on stream 0 is PROTOCOL_ERROR", lambda c: rst(0), None, [PROTOCOL_ERROR]),
    ("6.4 RST_STREAM of the wrong length is FRAME_SIZE_ERROR",
     lambda c: opened(c) + frame(RST_STREAM, 0, 1, b"\x00\x00\x00"), None, [FRAME_SIZE_ERROR]),
    # 6.5 SETTINGS; 6.5.2 their values
    ("6.5 SETTINGS ACK with a payload is FRAME_SIZE_ERROR", lambda c: frame(SETTINGS, ACK, 0, b"\x00" * 6), None,
     [FRAME_SIZE_ERROR]),
    ("6.5 SETTINGS on a stream is PROTOCOL_ERROR", lambda c: settings((MAX_CONCURRENT_STREAMS, 10), stream=1), None,
     [PROTOCOL_ERROR]),
    ("6.5 SETTINGS whose length is not a multiple of 6 is FRAME_SIZE_ERROR",
     lambda c: frame(SETTINGS, 0, 0, b"\x00\x03\x00"), None, [FRAME_SIZE_ERROR]),
    ("6.5.2 SETTINGS_ENABLE_PUSH other than 0 or 1 is PROTOCOL_ERROR", lambda c: settings((ENABLE_PUSH, 2)), None,
     [PROTOCOL_ERROR]),
    ("6.5.2 SETTINGS_INITIAL_WINDOW_SIZE past 2^31-1 is FLOW_CONTROL_ERROR",
     lambda c: settings((INITIAL_WINDOW_SIZE, 2**31)), None, [FLOW_CONTROL_ERROR]),
    ("6.5.2 SETTINGS_MAX_FRAME_SIZE below 16384 is PROTOCOL_ERROR", lambda c: settings((MAX_FRAME_SIZE, 16383)),
     None, [PROTOCOL_ERROR]),
    ("6.5.2 SETTINGS_MAX_FRAME_SIZE past 2^24-1 is PROTOCOL_ERROR", lambda c: settings((MAX_FRAME_SIZE, 2**24)),
     None, [PROTOCOL_ERROR]),
    # 6.7 PING, 6.8 GOAWAY
    ("6.7 PING on a stream is PROTOCOL_ERROR", lambda c: frame(PING, 0, 1, b"veydrin!"), None, [PROTOCOL_ERROR]),
    ("6.7 PING of the wrong length is FRAME_SIZE_ERROR", lambda c: frame(PING, 0, 0, b"veydrn"), None,
     [FRAME_SIZE_ERROR]),
    ("6.8 GOAWAY on a stream is PROTOCOL_ERROR", lambda c: frame(GOAWAY, 0, 1, struct.pack(">II", 0, 0)), None,
     [PROTOCOL_ERROR]),
    # 6.9 WINDOW_UPDATE and flow control
    ("6.9 WINDOW_UPDATE of 0 on the connection is PROTOCOL_ERROR", lambda c: window_update(0, 0), None,
     [PROTOCOL_ERROR]),
    ("6.9 WINDOW_UPDATE of 0 on a stream is PROTOCOL_ERROR", lambda c: opened(c) + window_update(1, 0), 1,
     [PROTOCOL_ERROR]),
    ("6.9 WINDOW_UPDATE of the wrong length is FRAME_SIZE_ERROR",
     lambda c: frame(WINDOW_UPDATE, 0, 0, b"\x00\x00\x01"), None, [FRAME_SIZE_ERROR]),
    ("6.9.1 a connection window past 2^31-1 is FLOW_CONTROL_ERROR",
     lambda c: window_update(0, 2**31 - 1) + window_update(0, 2**31 - 1), None, [FLOW_CONTROL_ERROR]),
    ("6.9.1 a stream window past 2^31-1 is FLOW_CONTROL_ERROR",
     lambda c: opened(c) + window_update(1, 2**31 - 1) + window_update(1, 2**31 - 1), 1, [FLOW_CONTROL_ERROR]),
    ("6.9.2 SETTINGS_INITIAL_WINDOW_SIZE that overflows an open stream's window is FLOW_CONTROL_ERROR",
     lambda c: opened(c) + window_update(1, 2**31 - 1 - 65535) + settings((INITIAL_WINDOW_SIZE, 65536)), 1,
     [FLOW_CONTROL_ERROR]),
    # 6.10 CONTINUATION
    ("6.10 HEADERS followed by DATA instead of CONTINUATION is PROTOCOL_ERROR",
     lambda c: frame(HEADERS, 0, 1, c.headers_block(c.request_fields())) + frame(DATA, END_STREAM, 1, b"x"), None,
     [PROTOCOL_ERROR]),
    ("6.10 CONTINUATION on another stream is PROTOCOL_ERROR", lambda c: split_get(c, 3), None, [PROTOCOL_ERROR]),
    ("6.10 CONTINUATION on stream 0 is PROTOCOL_ERROR", lambda c: split_get(c, 0), None, [PROTOCOL_ERROR]),
    ("6.10 CONTINUATION after END_HEADERS is PROTOCOL_ERROR",
     lambda c: opened(c) + frame(CONTINUATION, END_HEADERS, 1, c.headers_block([("x-more", "1")])), None,
     [PROTOCOL_ERROR]),
    # HPACK (RFC 7541)
    ("HPACK: an index past the static and dynamic tables is COMPRESSION_ERROR",
     lambda c: frame(HEADERS, END_HEADERS | END_STREAM, 1, b"\x82\x84\x86\xbf"), None, [COMPRESSION_ERROR]),
    ("HPACK: a table size update past SETTINGS_HEADER_TABLE_SIZE is COMPRESSION_ERROR",
     lambda c: frame(HEADERS, END_HEADERS | END_STREAM, 1, b"\x3f\xe1\xff\x03" + c.headers_block(c.request_fields())),
     None, [COMPRESSION_ERROR]),
    ("HPACK: a table size update after a field is COMPRESSION_ERROR",
     lambda c: frame(HEADERS, END_HEADERS | END_STREAM, 1, c.headers_block(c.request_fields()) + b"\x20"), None,
     [COMPRESSION_ERROR]),
    # ":path" (index 4) with a Huffman value of four 0xff bytes: padding longer than 7 bits, EOS.
    ("HPACK: Huffman text ending in EOS is COMPRESSION_ERROR",
     lambda c: frame(HEADERS, END_HEADERS | END_STREAM, 1, b"\x82\x86\x44\x84\xff\xff\xff\xff"), None,
     [COMPRESSION_ERROR]),
    # 8.1 malformed requests and responses
    ("8.1 a body shorter than its content-length is PROTOCOL_ERROR",
     lambda c: frame(HEADERS, END_HEADERS, 1, c.headers_block(
         c.request_fields("POST", "/v1/scans", [("authorization", "Bearer " + TOKEN), ("content-length", "10")])))
     + frame(DATA, END_STREAM, 1, b"{}"), 1, [PROTOCOL_ERROR]),
    ("8.1 trailers with a pseudo-field are PROTOCOL_ERROR",
     lambda c: opened(c) + frame(DATA, 0, 1, b"{}") +
     frame(HEADERS, END_HEADERS | END_STREAM, 1, c.headers_block([(":method", "POST")])), 1, [PROTOCOL_ERROR]),
]

# Requests that are malformed (8.1.1, 8.3.1): stream errors of type PROTOCOL_ERROR.
MALFORMED = [
    ("an upper-case field name", lambda c: c.request_fields(extra=[("X-Upper", "1")])),
    ("no :method", lambda c: c.request_fields()[1:]),
    ("no :path", lambda c: [f for f in c.request_fields() if f[0] != ":path"]),
    ("a second :path", lambda c: c.request_fields() + [(":path", "/status")]),
    ("a response pseudo-field", lambda c: c.request_fields() + [(":status", "200")]),
    ("an unknown pseudo-field", lambda c: c.request_fields() + [(":unknown", "1")]),
    ("a pseudo-field after a regular field", lambda c: [("x-a", "1")] + c.request_fields()),
    ("a connection-specific field", lambda c: c.request_fields(extra=[("connection", "keep-alive")])),
    ("TE other than trailers", lambda c: c.request_fields(extra=[("te", "gzip")])),
    ("an empty :path", lambda c: [(k, "" if k == ":path" else v) for k, v in c.request_fields()]),
]
ERRORS += [("8.1 malformed request: " + name,
            lambda c, fields=fields: frame(HEADERS, END_HEADERS | END_STREAM, 1, c.headers_block(fields(c))), 1,
            [PROTOCOL_ERROR]) for name, fields in MALFORMED]

for name, frames, stream, codes in ERRORS:
    def run(c, frames=frames, stream=stream, codes=codes):
        c.send(frames(c))
        if stream is None:
            connection_error(c, *codes)
        else:
            stream_error(c, stream, *codes)
    case(name)(run)


# Cases that take more than frames and one error.
@case("3.4 a preface that is not HTTP/2's ends the connection")
def _(c):
    c.send(b"PRI * HTTP/2.0\r\n\r\nXX\r\n\r\n" + settings())
    closed_or_error(c)


@case("4.1 a frame of unknown type is ignored")
def _(c):
    c.send(frame(0x20, 0, 0, b"whatever"))
    ping_answered(c)


@case("4.1 unknown flags are ignored")
def _(c):
    c.send(frame(PING, 0x16, 0, b"veydrin!"))
    got = c.expect(lambda f: f[0] == PING, "PING ACK")
    if not got[1] & ACK:
        raise Failure("PING not acknowledged")


@case("5.1 closed: DATA after both ends ended the stream is STREAM_CLOSED")
def _(c):
    c.send(get(c))
    c.response(1)
    c.send(frame(DATA, END_STREAM, 1, b"x"))
    stream_error(c, 1, STREAM_CLOSED)


@case("5.1 closed: HEADERS after both ends ended the stream is STREAM_CLOSED")
def _(c):
    c.send(get(c))
    c.response(1)
    c.send(get(c))
    stream_error(c, 1, STREAM_CLOSED, PROTOCOL_ERROR)


@case("5.1.1 a stream id below one already opened is PROTOCOL_ERROR")
def _(c):
    c.send(get(c, 5))
    c.response(5)
    c.send(get(c, 3))
    connection_error(c, PROTOCOL_ERROR)


@case("5.1.2 streams past SETTINGS_MAX_CONCURRENT_STREAMS are refused")
def _(c):
    limit = None
    for kind, flags, stream, payload in c.frames:
        if kind == SETTINGS and not flags & ACK:
            for at in range(0, len(payload), 6):
                key, value = struct.unpack(">HI", payload[at : at + 6])
                if key == MAX_CONCURRENT_STREAMS:
                    limit = value
    if limit is None:
        raise Failure("no SETTINGS_MAX_CONCURRENT_STREAMS announced")
    c.send(b"".join(opened(c, 1 + 2 * i) for i in range(limit + 1)))
    stream_error(c, 1 + 2 * limit, PROTOCOL_ERROR, REFUSED_STREAM)


@case("6.2 HEADERS with END_STREAM and CONTINUATION is answered")
def _(c):
    block = c.headers_block(c.request_fields())
    c.send(frame(HEADERS, END_STREAM, 1, block[:2]) + frame(CONTINUATION, 0, 1, block[2:4]) +
           frame(CONTINUATION, END_HEADERS, 1, block[4:]))
    if c.response(1) != 200:
        raise Failure("GET /status not answered 200")


@case("6.3 PRIORITY on an idle stream is accepted")
def _(c):
    c.send(frame(PRIORITY, 0, 9, struct.pack(">IB", 0, 16)))
    ping_answered(c)


@case("6.5 SETTINGS is acknowledged")
def _(c):
    c.send(settings((MAX_CONCURRENT_STREAMS, 10)))
    c.expect(lambda f: f[0] == SETTINGS and f[1] & ACK and not f[3], "SETTINGS ACK")


@case("6.5.2 an unknown setting is ignored")
def _(c):
    c.send(settings((0xFF, 1)))
    c.expect(lambda f: f[0] == SETTINGS and f[1] & ACK, "SETTINGS ACK")


@case("6.7 PING is answered with ACK and the same payload")
def _(c):
    ping_answered(c)


@case("6.9.2 the answer respects a stream window of 1 byte")
def _(c):
    c.send(settings((INITIAL_WINDOW_SIZE, 1)))
    c.expect(lambda f: f[0] == SETTINGS and f[1] & ACK, "SETTINGS ACK")
    c.send(get(c))
    got = c.expect(lambda f: f[0] == DATA and f[2] == 1, "the first DATA frame")
    if len(got[3]) != 1:
        raise Failure("first DATA frame of %d bytes within a 1-byte window" % len(got[3]))


# ---- this server's own limits over HTTP/2
@case("server: a request the gate refuses is answered 401 before its body is sent")
def _(c):
    c.send(frame(HEADERS, END_HEADERS, 1, c.headers_block(c.request_fields("POST", "/v1/scans"))))
    got = c.expect(lambda f: f[0] == HEADERS and f[2] == 1, "the answer's HEADERS")
    fields = dict(c.decoder.decode(got[3]))
    if fields.get(":status") != "401" or fields.get("www-authenticate") != "Bearer":
        raise Failure("answered %s" % fields)


@case("server: a body past 65536 bytes is answered 413 in full")
def _(c):
    fields = c.request_fields("POST", "/v1/mcp/tools/run-scan",
                              [("authorization", "Bearer " + TOKEN), ("content-type", "application/json")])
    c.send(frame(HEADERS, END_HEADERS, 1, c.headers_block(fields)))
    for _ in range(4):
        c.send(frame(DATA, 0, 1, b" " * 16383))
    c.expect(lambda f: f[0] == WINDOW_UPDATE and f[2] == 1, "the stream's WINDOW_UPDATE")  # room for more
    c.send(frame(DATA, 0, 1, b" " * 10))
    status = c.response(1)
    if status != 413:
        raise Failure("answered %s" % status)


@case("server: a header list past the advertised limit ends the connection at once, unanswered")
def _(c):
    # One 3,900-byte field entered into the table, then a block of 16,000 one-byte references
    # to it (dynamic index 62): 62 MB once decoded, from 16 KB sent.
    c.send(get(c, 1, [("x-bomb", "a" * 3900)]))
    if c.response(1) != 200:
        raise Failure("the request that enters the field was not answered 200")
    bomb = b"\x82\x86\x84" + b"\xbe" * 16000
    c.send(frame(HEADERS, END_HEADERS | END_STREAM, 3, bomb) + frame(PING, 0, 0, b"veydrin!"))
    connection_error(c, ENHANCE_YOUR_CALM, COMPRESSION_ERROR)
    answered = [f for f in c.frames if f[0] == HEADERS and f[2] == 3]
    if answered:
        raise Failure("stream 3 answered before the GOAWAY: %s" % describe(answered))
    closed_or_error(c)


@case("server: a peer that keeps its window shut holds a small budget of answers, then gets them all")
def _(c):
    c.send(settings((INITIAL_WINDOW_SIZE, 0)))
    c.expect(lambda f: f[0] == SETTINGS and f[1] & ACK, "SETTINGS ACK")
    auth = [("authorization", "Bearer " + TOKEN)]
    streams = [1 + 2 * i for i in range(40)]
    c.send(b"".join(frame(HEADERS, END_HEADERS | END_STREAM, s,
                          c.headers_block(c.request_fields("GET", "/v1/openapi.json", auth))) for s in streams))
    deadline = time.monotonic() + 2.0
    while c.next_frame(deadline) not in ("timeout", "closed"):
        pass
    heads = [f for f in c.frames if f[0] == HEADERS and f[2] in streams]
    if not heads or len(heads) >= 20:
        raise Failure("%d of 40 answers queued while the window was shut" % len(heads))
    c.send(settings((INITIAL_WINDOW_SIZE, 0x7FFFFFFF)) + window_update(0, 0x7FFFFFFF - 65535))
    ended = set()
    while len(ended) < len(streams):
        got = c.expect(lambda f: f[0] in (DATA, HEADERS, RST_STREAM, GOAWAY), "the answers once the window opened")
        if got[0] in (RST_STREAM, GOAWAY):
            raise Failure("ended by %s" % describe([got]))
        if got[1] & END_STREAM:
            ended.add(got[2])


@case("server: the stream ids after a reset stream still work")
def _(c):
    c.send(opened(c) + rst(1) + get(c, 3))
    if c.response(3) != 200:
        raise Failure("GET /status after a reset not answered 200")


def main():
    passed = 0
    for name, run in CASES:
        conn = None
        try:
            conn = Conn(handshake=not name.startswith("3.4"))
            run(conn)
            passed += 1
        except Failure as failure:
            print("FAILED %s: %s" % (name, failure))
        except Exception as error:  # a broken case counts as failed, with its reason
            print("FAILED %s: %r" % (name, error))
        finally:
            if conn:
                conn.close()
    print("%d of %d cases passed" % (passed, len(CASES)))
    return 0 if passed == len(CASES) else 1


if __name__ == "__main__":
    sys.exit(main())
