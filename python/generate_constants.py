"""Writes ocuvex/_constants.py from include/ocuvex.h, the one place the constants are defined:
every OCUVEX_ number and text of the header's #define lines (without the prefix) and the status
table (name and one-line meaning of each code). A test of the binding checks that the module
in the tree is what this script writes from the header in the tree.

    /usr/bin/python3 python/generate_constants.py      # after a change of the header
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(os.path.dirname(HERE), "include", "ocuvex.h")
MODULE = os.path.join(HERE, "ocuvex", "_constants.py")


def module_text(header_text):
    # A negative number may stand in brackets, as C macros keep it: "(-1)".
    constants = [(name, value.strip("()")) for name, value in
                 re.findall(r'^#define OCUVEX_(\w+) (\(-\d+\)|-?\d+|"[^"]*")', header_text, re.M)]
    enum = re.search(r"enum ErrorCode \{(.*?)\};", header_text, re.S).group(1)
    names = re.findall(r"(OCUVEX_\w+) = (-?\d+)", enum)
    meaning_of = dict(re.findall(r"case (OCUVEX_\w+):\s*return\s+((?:\"[^\"]*\"\s*)+);",
                                 header_text))
    lines = ['"""The library\'s constants, written from include/ocuvex.h by',
             'python/generate_constants.py: edit the header, then run the script."""', ""]
    lines += ["%s = %s" % (name, value) for name, value in constants]
    lines += ["", "# code -> (ErrorCode name, meaning), as the header's ocuvex_status_meaning gives them.",
              "STATUS = {"]
    for name, code in names:
        meaning = "".join(re.findall(r'"([^"]*)"', meaning_of[name]))
        lines.append("    %s: (%r, %r)," % (code, name, meaning))
    lines += ["}", ""]
    return "\n".join(lines)


def main():
    with open(HEADER) as header:
        text = module_text(header.read())
    with open(MODULE, "w") as module:
        module.write(text)
    print("wrote", MODULE)


if __name__ == "__main__":
    sys.exit(main())
