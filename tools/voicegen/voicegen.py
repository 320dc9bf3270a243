#!/usr/bin/env python3
"""voicegen: writes a voice pack, the resource pack of a recorded voice.

    voicegen.py --phrases PHRASES --texts TEXTS --variant metric|imperial
                --packwriter PACKWRITER --work DIR --output PACK
                [--espeak-voice en-gb] [--speed 165] [--format ogg|wav]
                [--info NAME,GENDER,LANGUAGE[,FLAG]]
    voicegen.py --recordings TABLE --texts TEXTS --work DIR --output FOLDER
                [--espeak-voice en-us] [--speed 165]

Every sample's phrase is spoken by espeak-ng, trimmed of the silence around
it by sox (the samples of an announcement follow each other), and stored
either as Ogg Vorbis (oggenc; the sound manager decodes it with libvorbisfile) or as
a WAV of the canonical 44-byte header. Sample n becomes raw item 0 of group n
of the pack, which the pack writer writes from a layout file.

The phrase table has lines "sample<TAB>metric phrase<TAB>imperial phrase"
("=" repeats the metric phrase); a phrase "@Name" is the text of that string
in the language text table ("name<TAB>text"). With --info the voice's info
file (the pack's name with ".vif") is written beside the pack: two lines the
system skips, then the display name, the gender, the language number and,
when given, the flag number.

With --recordings the table has lines "name<TAB>phrase" and every phrase
becomes FOLDER/name.wav, a trimmed WAV as the user's own recording of that
phrase would be (the folder "customvoice" of the recorded phrases).
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

SAMPLE_COUNT = 62


def fail(message):
    sys.stderr.write("voicegen: %s\n" % message)
    sys.exit(1)


def read_table(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            rows[fields[0]] = (fields[1:], "%s:%d" % (path, number))
    return rows


def spoken_form(text):
    """A screen text as a phrase to speak: the line breaks and the
    abbreviations of the screens are not read out."""
    text = text.replace("\\n", " ").replace("|", " ")
    text = re.sub(r"\s+", " ", text).strip()
    return text


def phrases(table_path, texts_path, variant):
    table = read_table(table_path)
    texts = {name: fields[0] if fields else "" for name, (fields, _) in read_table(texts_path).items()}
    result = []
    for sample in range(SAMPLE_COUNT):
        row = table.get(str(sample))
        if row is None:
            fail("%s: no phrase for sample %d" % (table_path, sample))
        fields, where = row
        if len(fields) != 2:
            fail("%s: expected sample<TAB>metric<TAB>imperial" % where)
        phrase = fields[1] if variant == "imperial" and fields[1] != "=" else fields[0]
        if phrase.startswith("@"):
            name = phrase[1:]
            if name not in texts:
                fail("%s: no text for %s" % (where, name))
            phrase = texts[name]
        if "%" in phrase:
            fail("%s: the phrase \"%s\" is a format, not a phrase" % (where, phrase))
        phrase = spoken_form(phrase)
        if not phrase:
            fail("%s: an empty phrase" % where)
        result.append(phrase)
    extra = sorted(set(table) - {str(n) for n in range(SAMPLE_COUNT)})
    if extra:
        fail("%s: samples beyond 0-%d: %s" % (table_path, SAMPLE_COUNT - 1, ", ".join(extra)))
    return result


def recordings(table_path, texts_path):
    texts = {name: fields[0] if fields else "" for name, (fields, _) in read_table(texts_path).items()}
    result = []
    for name, (fields, where) in sorted(read_table(table_path).items()):
        if len(fields) != 1 or not re.fullmatch(r"[0-9a-z]{1,31}", name):
            fail("%s: expected name<TAB>phrase, the name of at most 31 letters and digits" % where)
        phrase = fields[0]
        if phrase.startswith("@"):
            if phrase[1:] not in texts:
                fail("%s: no text for %s" % (where, phrase[1:]))
            phrase = texts[phrase[1:]]
        phrase = spoken_form(phrase)
        if not phrase or "%" in phrase:
            fail("%s: not a phrase to speak: \"%s\"" % (where, phrase))
        result.append((name, phrase))
    return result


def make_recordings(args):
    spoken = recordings(args.recordings, args.texts)
    os.makedirs(args.work, exist_ok=True)
    args.format = "wav"

    def one(item):
        index, (name, phrase) = item
        return name, make_sample(index, phrase, args)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        files = list(pool.map(one, enumerate(spoken)))
    # Written beside the folder and renamed whole.
    temporary = args.output.rstrip("/") + ".part"
    os.makedirs(temporary, exist_ok=True)
    for name, path in files:
        os.replace(path, os.path.join(temporary, name + ".wav"))
    if os.path.isdir(args.output):
        for old in os.listdir(args.output):
            os.remove(os.path.join(args.output, old))
        os.rmdir(args.output)
    os.replace(temporary, args.output)


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        fail("%s failed: %s" % (command[0], done.stderr.decode(errors="replace").strip()))


def make_sample(index, phrase, args):
    base = os.path.join(args.work, "s%02d" % index)
    spoken, trimmed = base + ".spoken.wav", base + ".wav"
    run(["espeak-ng", "-v", args.espeak_voice, "-s", str(args.speed), "-w", spoken, phrase])
    # Silence off both ends, then a short pause after the phrase; the result
    # keeps espeak-ng's 22,050 Hz mono 16-bit and the 44-byte header.
    run(["sox", "-q", spoken, "-b", "16", "-c", "1", "-r", "22050", trimmed,
         "silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse",
         "pad", "0", "0.06"])
    if args.format == "wav":
        return trimmed
    encoded = base + ".ogg"
    # A fixed stream serial number makes the pack the same on every build.
    run(["oggenc", "-Q", "-q", "3", "--serial", str(index + 1), "-o", encoded, trimmed])
    return encoded


def main():
    parser = argparse.ArgumentParser(description="Writes a voice pack.")
    parser.add_argument("--phrases")
    parser.add_argument("--recordings")
    parser.add_argument("--texts", required=True)
    parser.add_argument("--variant", choices=["metric", "imperial"])
    parser.add_argument("--packwriter")
    parser.add_argument("--work", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--espeak-voice", default="en-gb")
    parser.add_argument("--speed", type=int, default=165)
    parser.add_argument("--format", choices=["ogg", "wav"], default="ogg")
    parser.add_argument("--info")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    if args.recordings:
        make_recordings(args)
        return
    if not (args.phrases and args.variant and args.packwriter):
        fail("a voice pack needs --phrases, --variant and --packwriter")

    spoken = phrases(args.phrases, args.texts, args.variant)
    os.makedirs(args.work, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        files = list(pool.map(lambda item: make_sample(item[0], item[1], args), enumerate(spoken)))

    layout = os.path.join(args.work, "voice.layout")
    with open(layout, "w", encoding="utf-8") as f:
        f.write("# Generated by voicegen: sample n is raw item 0 of group n.\n")
        for index, (phrase, path) in enumerate(zip(spoken, files)):
            f.write("# %d: %s\ngroup\nraw %s\n" % (index, phrase, os.path.basename(path)))
    with open(os.path.join(args.work, "phrases.txt"), "w", encoding="utf-8") as f:
        for index, phrase in enumerate(spoken):
            f.write("%d\t%s\n" % (index, phrase))

    output_dir = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(output_dir, exist_ok=True)
    # Written under a temporary name and renamed, so that a failed run leaves
    # no half pack where the system would find it.
    temporary = args.output + ".part"
    run([args.packwriter, layout, temporary])
    if args.info:
        fields = args.info.split(",")
        if len(fields) not in (3, 4) or not all(f.strip() for f in fields):
            fail("--info takes NAME,GENDER,LANGUAGE[,FLAG]")
        info_path = os.path.splitext(args.output)[0] + ".vif"
        with open(info_path, "w", encoding="latin-1", newline="\r\n") as f:
            f.write("voice information\n%s\n" % os.path.basename(args.output))
            f.write("\n".join(fields) + "\n")
    os.replace(temporary, args.output)


if __name__ == "__main__":
    main()
