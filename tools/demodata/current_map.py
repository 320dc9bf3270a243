# Writes "CurrentMap.dat": the folder of the map the navigator opens when it
# starts, as a device path below the base path (a 32-bit little-endian
# length, then the text with its NUL).
#   current_map.py <output file> <map folder name>
import struct
import sys

out, name = sys.argv[1], sys.argv[2]
text = ('/mnt/sdcard/%s/' % name).encode('ascii') + b'\0'
with open(out, 'wb') as f:
    f.write(struct.pack('<I', len(text)) + text)
