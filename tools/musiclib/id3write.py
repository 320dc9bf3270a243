"""Writes the tags the music library reads, for test fixtures: ID3v1 and
v1.1 records, and ID3v2.2, v2.3 and v2.4 tags with text frames.

    tag = v2(3, [("TIT2", text("Title")), ("TPE1", text("Artist"))])
    write_song(path, audio_bytes, v2_tag=tag, v1_tag=v1(title="..."))
"""


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def text(value, encoding=0):
    """A text frame's body: the encoding byte, then the text (0 Latin-1,
    1 UTF-16 little-endian with its byte order mark, 3 UTF-8)."""
    if encoding == 0:
        return b"\x00" + value.encode("latin-1")
    if encoding == 1:
        return b"\x01" + b"\xff\xfe" + value.encode("utf-16-le")
    if encoding == 3:
        return b"\x03" + value.encode("utf-8")
    raise ValueError("encoding")


def frame(version, ident, body, flags=b"\x00\x00"):
    if version == 2:
        assert len(ident) == 3
        size = len(body)
        return ident.encode() + bytes([(size >> 16) & 0xFF, (size >> 8) & 0xFF, size & 0xFF]) + body
    assert len(ident) == 4
    size = synchsafe(len(body)) if version == 4 else len(body).to_bytes(4, "big")
    return ident.encode() + size + flags + body


def v2(version, frames, padding=16, size_override=None, flags=0, extended=None):
    """An ID3v2 tag of major version 2, 3 or 4; frames are (identifier,
    body) pairs. size_override writes raw size bytes instead of the real size."""
    body = b""
    if extended is not None:
        body += extended
    body += b"".join(frame(version, ident, data) for ident, data in frames)
    body += b"\x00" * padding
    size = size_override if size_override is not None else synchsafe(len(body))
    return b"ID3" + bytes([version, 0, flags]) + size + body


def v1(title="", artist="", album="", year="", comment="", track=None, genre=255):
    def field(value, n):
        raw = value.encode("latin-1")[:n]
        return raw + b"\x00" * (n - len(raw))
    if track is None:
        tail = field(comment, 30)
    else:
        tail = field(comment, 28) + b"\x00" + bytes([track])
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + tail + bytes([genre])


def write_song(path, audio, v2_tag=b"", v1_tag=b""):
    with open(path, "wb") as out:
        out.write(v2_tag + audio + v1_tag)
