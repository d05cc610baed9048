#!/usr/bin/python3
"""Writes the Windows release archive the same, byte for byte, from the same files:

    make_zip.py OUT.zip NAME=PATH...

Entries come in the order given, dated SOURCE_DATE_EPOCH (UTC), with fixed permissions and
compression. Text entries (all but .exe) get Windows line ends, and a byte-order mark when
they are not plain ASCII: Notepad before Windows 10 1903 reads UTF-8 without one as ANSI.
"""

import os
import sys
import time
import zipfile


def main(out, entries):
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # ZIP dates start in 1980 and have a resolution of two seconds.
    date = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(out + ".part", "w") as archive:
        for entry in entries:
            name, path = entry.split("=", 1)
            with open(path, "rb") as f:
                data = f.read()
            if not name.endswith(".exe"):
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
                if not data.isascii() and not data.startswith(b"\xef\xbb\xbf"):
                    data = b"\xef\xbb\xbf" + data
            info = zipfile.ZipInfo(name, date)
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    if not os.environ.get("SOURCE_DATE_EPOCH"):
        sys.exit("make_zip: SOURCE_DATE_EPOCH is not set (scripts/release.sh sets it)")
    main(sys.argv[1], sys.argv[2:])
