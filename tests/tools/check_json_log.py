#!/usr/bin/env python3
"""Reads the standard output of pixtrel-batch --log-format=json with Python's own JSON parser.

Checks every line against the documented schema (fields, their order and types, the time format,
the base64 fields of paths that are not UTF-8) and prints one line per object for the test to
compare: status, photo_index, the photo's bytes in hex, entry_index, the output's bytes in hex
("-" for null), whether there is a reason, and dry_run. Exits 1 on the first line that is wrong.
"""

import base64
import json
import re
import sys

FIELDS = ["status", "photo_index", "photo", "entry_index", "output", "reason", "time", "dry_run"]
STATUSES = {"written", "read_failed", "resize_failed", "save_path_invalid", "unsupported_format",
            "write_failed", "photo_missing", "stopped"}
TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")


def fail(number, message):
    print(f"line {number}: {message}", file=sys.stderr)
    sys.exit(1)


def path_hex(number, obj, key):
    value = obj[key]
    if value is None:
        if key + "_base64" in obj:
            fail(number, f"{key}_base64 beside a null {key}")
        return "-"
    if not isinstance(value, str):
        fail(number, f"{key} is not a string")
    if key + "_base64" in obj:
        raw = base64.b64decode(obj[key + "_base64"], validate=True)
        if raw.decode("utf-8", errors="replace") != value:
            fail(number, f"{key} is not its bytes with U+FFFD for the bytes that are not UTF-8")
        try:
            raw.decode("utf-8")
            fail(number, f"{key}_base64 for a path that is UTF-8")
        except UnicodeDecodeError:
            pass
    else:
        raw = value.encode("utf-8")
    return raw.hex()


def main():
    with open(sys.argv[1], "rb") as log:
        lines = log.read().split(b"\n")
    if lines[-1] != b"":
        fail(len(lines), "the last line has no line end")
    for number, line in enumerate(lines[:-1], 1):
        try:
            obj = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            fail(number, f"not JSON in UTF-8: {error}")
        if not isinstance(obj, dict):
            fail(number, "not an object")
        expected = []
        for field in FIELDS:
            expected.append(field)
            if field + "_base64" in obj:
                expected.append(field + "_base64")
        if list(obj) != expected:
            fail(number, f"fields {list(obj)}, expected {expected}")
        if obj["status"] not in STATUSES:
            fail(number, f"status {obj['status']!r}")
        for field in ("photo_index", "entry_index"):
            if obj[field] is not None and (type(obj[field]) is not int or obj[field] < 0):
                fail(number, f"{field} is not a count")
        if obj["reason"] is not None and not isinstance(obj["reason"], str):
            fail(number, "reason is not a string")
        if (obj["reason"] is None) != (obj["status"] == "written"):
            fail(number, "a reason for a file written, or none for a problem")
        if not TIME.match(obj["time"]):
            fail(number, f"time {obj['time']!r}")
        if type(obj["dry_run"]) is not bool:
            fail(number, "dry_run is not true or false")
        print("\t".join([obj["status"], str(obj["photo_index"]), path_hex(number, obj, "photo"),
                         str(obj["entry_index"]), path_hex(number, obj, "output"),
                         "reason" if obj["reason"] is not None else "-",
                         "dry" if obj["dry_run"] else "run"]))


main()
