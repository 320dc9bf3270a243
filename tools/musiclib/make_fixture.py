#!/usr/bin/env python3
"""Makes the music libraries of the tests and of the demo data, in a data
folder's "mp3" folder (the folder is emptied first).

    make_fixture.py library OUT   the fixture of musiclib's golden output
    make_fixture.py small OUT     three songs (the first-music rule is not applied)
    make_fixture.py hostile OUT   broken tags, huge playlists, files that are not MP3
    make_fixture.py demo OUT      a few seconds of tone per song, encoded by lame
    make_fixture.py many N OUT    N tagged songs in folders of 100, for the benchmarks

Audio of the demo library: sox makes a sine tone of the song's frequency,
lame encodes it; the tags are written by id3write."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import id3write as id3  # noqa: E402

# Two kilobytes standing for audio (a tag is read only from a file of at
# least 1024 bytes): the reader never looks at them.
DUMMY = b"\xff\xfb\x90\x00" + b"\x00" * 2044


def music_folder(out):
    mp3 = os.path.join(out, "mp3")
    if os.path.isdir(mp3):
        shutil.rmtree(mp3)
    os.makedirs(mp3)
    return mp3


def put(root, relative, data):
    path = os.path.join(root, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def song(root, relative, v2_tag=b"", v1_tag=b"", audio=DUMMY):
    put(root, relative, v2_tag + audio + v1_tag)


def library(out):
    m = music_folder(out)
    t = id3.text
    # Tagless names: track, artist and title from the file name.
    song(m, "05 - Artist - Title.mp3")
    song(m, "Loose Song.MP3")
    # v2.3: a numeric genre with its own name after it, the artist written
    # into the title, a composer.
    song(m, "Rock/genre17.mp3", id3.v2(3, [("TIT2", t("Numbered Genre")), ("TPE1", t("Band")),
                                           ("TALB", t("First Album")), ("TCON", t("(17)Rock")),
                                           ("TRCK", t("2/9")), ("TCOM", t("Composer A"))]))
    song(m, "Rock/artist-in-title.mp3", id3.v2(3, [("TIT2", t("Band - Song Name")), ("TPE1", t("Band")),
                                                   ("TALB", t("First Album")), ("TCON", t("(17)")),
                                                   ("TRCK", t("1"))]))
    song(m, "Rock/colon.mp3", id3.v2(3, [("TIT2", t("Band: Colon Song")), ("TPE1", t("Band")),
                                         ("TALB", t("Second Album")), ("TCON", t("Rock"))]))
    # v2.4: synchsafe frame sizes; UTF-8 text.
    song(m, "Rock/v24.mp3", id3.v2(4, [("TIT2", t("Vier Punkt Null", 3)), ("TPE1", t("Band")),
                                       ("TALB", t("Second Album")), ("TRCK", t("4")),
                                       ("TCOM", t("Composer A")), ("TCON", t("(17)Rock & Roll"))]))
    # UTF-16 little-endian with its byte order mark; one with the other order.
    song(m, "World/utf16.mp3", id3.v2(3, [("TIT2", t("Ünïcode Sóng", 1)), ("TPE1", t("Bänd Zwei", 1)),
                                          ("TALB", t("Wörld", 1)), ("TCON", t("(13)"))]))
    song(m, "World/utf16-big-endian.mp3",
         id3.v2(3, [("TIT2", b"\x01\xfe\xff" + "Wrong Order".encode("utf-16-be")), ("TPE1", t("Bänd Zwei", 1)),
                    ("TALB", t("Wörld", 1))]))
    # v2.2: three-letter frames; the subtitle only stands in for a missing title.
    song(m, "Old/v22.mp3", id3.v2(2, [("TT2", t("Three Letter Frames")), ("TP1", t("Old Timer")),
                                      ("TAL", t("Vintage")), ("TCO", t("(8)")), ("TRK", t("7")),
                                      ("TCM", t("Composer B"))]))
    song(m, "Old/v22-subtitle.mp3", id3.v2(2, [("TT3", t("Only A Subtitle")), ("TP2", t("Old Timer")),
                                               ("TAL", t("Vintage")), ("TRK", t("3"))]))
    # v1.1 with its track byte; plain v1 without one.
    song(m, "Old/v11.mp3", v1_tag=id3.v1(title="Version One Track", artist="Old Timer", album="Vintage",
                                          track=9, genre=0))
    song(m, "Old/v1.mp3", v1_tag=id3.v1(title="version_one  plain", artist="Old Timer", album="Singles",
                                         genre=255))
    # A v2 header whose size byte has its top bit set: not a tag.
    song(m, "Broken/size-byte.mp3", id3.v2(3, [("TIT2", t("Never Read"))], size_override=b"\x00\x00\x80\x10"))
    # Two levels below the music folder: a folder too deep to be offered.
    song(m, "Deep/Deeper/deep.mp3", id3.v2(3, [("TIT2", t("Deep Down")), ("TPE1", t("Miner"))]))
    song(m, "Deep/Deeper/Deepest/deepest.mp3", id3.v2(3, [("TIT2", t("Deepest")), ("TPE1", t("Miner"))]))
    # Playlists: lines with a folder (some with a carriage return), a line
    # without any "\" (nothing), the same song twice, a song that is not there.
    put(m, "Road.pla", b"Rock\\genre17.mp3\r\nOld\\v22.mp3\nv24.mp3\nRock\\genre17.mp3\nRock\\missing.mp3\n"
                       b"\\Old\\v1.mp3\nDeep\\Deeper\\deep.mp3\n")
    put(m, "Old/Slow.pla", b"Old\\v11.mp3\nOld\\V1.MP3\n")


def small(out):
    m = music_folder(out)
    for n in range(1, 4):
        song(m, "Three/%02d - Trio - Piece %d.mp3" % (n, n))


def hostile(out):
    m = music_folder(out)
    t = id3.text
    # Tag sizes beyond the file's end.
    song(m, "Bad/size-past-end.mp3", id3.v2(3, [("TIT2", t("Past The End"))], size_override=id3.synchsafe(1 << 27)))
    frame_past = b"TIT2" + (1 << 30).to_bytes(4, "big") + b"\x00\x00" + b"\x00Cut"
    song(m, "Bad/frame-past-end.mp3", b"ID3\x03\x00\x00" + id3.synchsafe(len(frame_past)) + frame_past)
    # A real 10 MB tag: its frames are read from its start.
    big = id3.v2(3, [("TIT2", t("Ten Megabytes")), ("TPE1", t("Heavy"))], padding=10 * 1024 * 1024)
    song(m, "Bad/ten-megabytes.mp3", big)
    # Broken UTF-16: an odd byte count, a lone surrogate, no byte order mark.
    song(m, "Bad/utf16-odd.mp3", id3.v2(3, [("TIT2", b"\x01\xff\xfeA\x00B")]))
    song(m, "Bad/utf16-surrogate.mp3", id3.v2(3, [("TIT2", b"\x01\xff\xfe\x00\xd8A\x00"), ("TPE1", t("Lone"))]))
    song(m, "Bad/utf16-no-mark.mp3", id3.v2(3, [("TIT2", b"\x01A\x00B\x00")]))
    # An extended header claiming more than the tag.
    song(m, "Bad/extended.mp3", id3.v2(3, [("TIT2", t("Extended"))], flags=0x40, extended=id3.synchsafe(1 << 20) + b"\x00" * 6))
    # Files that are not MP3 at all, and one too short for a tag.
    put(m, "Bad/text.mp3", b"This is a letter, not a song.\n" * 20)
    put(m, "Bad/tiny.mp3", b"ID3")
    put(m, "Bad/empty.mp3", b"")
    song(m, "Good/fine.mp3", id3.v2(3, [("TIT2", t("Still Fine")), ("TPE1", t("Survivor"))]))
    # A playlist of 100,000 lines, and one pointing outside the music folder.
    put(m, "Huge.pla", b"".join(b"Good\\fine.mp3\n" if i % 1000 == 0 else b"Nowhere\\song%d.mp3\n" % i
                               for i in range(100000)))
    put(m, "Escape.pla", b"..\\..\\etc\\passwd\n..\\outside.mp3\n\\..\\..\\Good\\fine.mp3\nGood\\fine.mp3\n"
                         + b"A" * 2000 + b"\\long.mp3\n\x00\x01\x02\\\n")
    put(out, "outside.mp3", DUMMY)


def many(count, out):
    m = music_folder(out)
    t = id3.text
    for n in range(count):
        tag = id3.v2(3 if n % 2 else 4, [("TIT2", t("Song %05d" % n)), ("TPE1", t("Artist %03d" % (n % 250))),
                                         ("TALB", t("Album %04d" % (n % 1000))), ("TCON", t("(%d)" % (n % 126))),
                                         ("TRCK", t(str(n % 12 + 1))), ("TCOM", t("Composer %02d" % (n % 40)))])
        song(m, "Folder%03d/song%05d.mp3" % (n // 100, n), tag)


def tone_mp3(frequency, seconds, work):
    wav = os.path.join(work, "tone.wav")
    mp3 = os.path.join(work, "tone.mp3")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", str(seconds), "sine",
                    str(frequency), "vol", "0.5"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", wav, mp3], check=True)
    with open(mp3, "rb") as f:
        return f.read()


DEMO = [  # folder, file, title, artist, album, track, frequency
    ("Demo", "a440.mp3", "Concert Pitch", "The Tuning Forks", "Sine Waves", 1, 440),
    ("Demo", "c523.mp3", "High C", "The Tuning Forks", "Sine Waves", 2, 523),
    ("Demo", "e330.mp3", "Low E", "The Tuning Forks", "Sine Waves", 3, 330),
    ("Demo", "g784.mp3", "Bright G", "The Tuning Forks", "Sine Waves", 4, 784),
]


def demo(out, seconds=20):
    m = music_folder(out)
    t = id3.text
    with tempfile.TemporaryDirectory() as work:
        for folder, name, title, artist, album, track, frequency in DEMO:
            tag = id3.v2(3, [("TIT2", t(title)), ("TPE1", t(artist)), ("TALB", t(album)),
                             ("TRCK", t(str(track))), ("TCON", t("(26)"))])
            song(m, folder + "/" + name, tag, audio=tone_mp3(frequency, seconds, work))
    put(m, "Tones.pla", b"".join(("%s\\%s\n" % (folder, name)).encode() for folder, name, *_ in DEMO))


def main(argv):
    if len(argv) == 3 and argv[1] in ("library", "small", "hostile", "demo"):
        {"library": library, "small": small, "hostile": hostile, "demo": demo}[argv[1]](argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "many":
        many(int(argv[2]), argv[3])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
