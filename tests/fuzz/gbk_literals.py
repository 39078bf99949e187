#!/usr/bin/env python3
"""Copies a UTF-8 C++ source with its narrow string and character literals
turned into GB18030 bytes written as octal escapes, the bytes that g++'s
-fexec-charset=GB18030 gives them; clang has no such option. Comments and
prefixed literals (u8, u, U, L, raw strings) are left as they are."""
import sys


def convert(src: str) -> str:
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out.append(src[i:j])
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(src[i:j])
            i = j
        elif c in "\"'":
            # A prefix or a raw string marker right before the quote?
            k = i
            while k > 0 and (src[k - 1].isalnum() or src[k - 1] == "_"):
                k -= 1
            prefix = src[k:i]
            if c == "'" and prefix and prefix[0].isdigit():
                out.append(c)  # a digit separator
                i += 1
                continue
            if prefix.endswith("R"):
                end = src.find("(", i)
                delim = ")" + src[i + 1:end] + '"'
                j = src.find(delim, end) + len(delim)
                out.append(src[i:j])
                i = j
                continue
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == "\\" else 1
            body = src[i + 1:j]
            if prefix not in ("u8", "u", "U", "L"):
                body = "".join(ch if ord(ch) < 0x80 else
                               "".join("\\%03o" % b for b in ch.encode("gb18030")) for ch in body)
            out.append(c + body + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as f:
        f.write(convert(text))
