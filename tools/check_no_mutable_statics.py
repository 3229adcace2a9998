#!/usr/bin/env python3
"""Checks that src/ holds no state outside its sessions: no variable at namespace scope, no static
data member and no static or thread_local variable in a function that is not const. A match's
state belongs to its session; what a process may keep is a constant, a table built once and
never changed, or a library's once-per-process set-up.

Each finding is printed as FILE:LINE: the declaration. The few that are allowed are listed in
ALLOWED below with why, and printed as such on every run, so none is passed over silently; an
entry that matches nothing any more is a fault too (the list is kept to what is there).
Exits 1 when anything is found that the list does not allow.

It reads declarations, not C++: comments and literals are blanked, braces are followed to tell
namespaces, classes, function bodies and initialisers apart, and each declaration is judged by
its words (`const` or `constexpr` on the object itself, a pointer's own `const` after its `*`)."""
import os
import re
import sys

# (file under src/, a text of the declaration, why it stays). Matched as a substring.
ALLOWED = [
    ("platform/services/curl/curl_transport.cpp", "static std::once_flag global",
     "libcurl's global set-up, once per process"),
]

NAMESPACE, CLASS, BODY, INIT = "namespace", "class", "body", "init"
LABELS = re.compile(r"^((public|private|protected|default|case\s[^:;]*?)\s*:(?!:)\s*)+")


def blank(text):
    """Comments, string and character literals replaced by spaces, line breaks kept; each
    preprocessor line (with its continuations) returned apart, as (line number, text)."""
    out, directives = [], []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            start, start_line = i, line
            while i < n and (text[i] != "\n" or text[i - 1] == "\\"):
                if text[i] == "\n":
                    line += 1
                i += 1
            directive = text[start:i]
            directives.append((start_line, directive))
            out.append(re.sub(r"[^\n]", " ", directive))
            continue
        if c == "\n":
            line += 1
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            line += text.count("\n", i, end)
            i = end
        elif c == 'R' and text.startswith('R"', i):
            delim_end = text.find("(", i)
            delim = text[i + 2:delim_end]
            end = text.find(")" + delim + '"', delim_end)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            line += text.count("\n", i, end)
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out), directives


def top_level(decl):
    """The declaration without what is inside (), <> and {}: its own words."""
    out, depth = [], 0
    for c in decl:
        if c in "(<{[":
            depth += 1
        elif c in ")>}]":
            depth = max(0, depth - 1)
        elif depth == 0:
            out.append(c)
    return "".join(out)


def declarator(decl):
    """The part before the initialiser."""
    depth = 0
    for i, c in enumerate(decl):
        if c in "(<{[":
            depth += 1
        elif c in ")>}]":
            depth -= 1
        elif c == "=" and depth == 0 and decl[i + 1:i + 2] != "=" and decl[i - 1:i] not in "=!<>":
            return decl[:i]
    return decl


def is_const_object(decl):
    words = top_level(declarator(decl))
    if re.search(r"\bconstexpr\b", words):
        return True
    last_pointer = max(words.rfind("*"), words.rfind("&"))
    if last_pointer >= 0:
        return bool(re.search(r"\bconst\b", words[last_pointer:]))
    return bool(re.search(r"\bconst\b", words))


SKIP_START = re.compile(
    r"^(using|typedef|template|friend|static_assert|namespace|class|struct|union|enum|extern\s*\"\s*\"|"
    r"public|private|protected|return|case|default)\b")


def is_variable(decl):
    """A declaration of a variable (not of a function, a type, an alias, a macro's call)."""
    d = decl.strip()
    if not d or SKIP_START.match(d) or "operator" in d:
        return False
    own = declarator(d)
    # A function's declaration, or a macro's call at namespace scope.
    if "(" in re.sub(r"<[^<>]*>", "", own.replace("(*", "").replace("(&", "")):
        return False
    return bool(re.search(r"[A-Za-z_]\w*\s*(\[[^\]]*\])*\s*$", top_level(own)))


def findings(path, rel):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    code, directives = blank(text)
    found = []

    def report(line, decl):
        found.append((rel, line, " ".join(decl.split())))

    # Macros that declare a class-level variable (a class made by a macro).
    for line, directive in directives:
        body = directive.replace("\\\n", " ")
        for m in re.finditer(r"\b(static|thread_local)\s[^;{}()]*;", body):
            d = m.group(0).rstrip(";")
            if is_variable(re.sub(r"^((inline|static|thread_local)\s+)+", "", d)) and not is_const_object(d):
                report(line, d)

    # Two readings at once: `decl`, the declaration at the scope of its braces (a namespace's
    # variable with its whole initialiser), and `piece`, the text since the last ; { or } (a
    # static or thread_local variable wherever it stands, in a lambda inside an initialiser too).
    stack, decl, decl_line, piece, piece_line, line = [], "", 1, "", 1, 1

    def starts(text, at):
        """The line of the text's first word past its labels."""
        body = text.lstrip()  # `at` is the line of its first word already
        d = LABELS.sub("", body)
        return d, at + body[:len(body) - len(d)].count("\n")

    def check_static(text, at, ending):
        d, at = starts(text, at)
        if re.match(r"^((inline|static|thread_local|constexpr|const)\s+)*(static|thread_local)\s", d):
            rest = re.sub(r"^((inline|static|thread_local)\s+)+", "", d)
            if (ending == ";" or "(" not in d) and is_variable(rest) and not is_const_object(d):
                report(at, d + ("{...}" if ending == "{" else ""))

    for i, c in enumerate(code):
        if c in ";{}":
            if c in ";{":
                check_static(piece, piece_line, c)
            piece = ""
        else:
            if c == "\n":
                line += 1
            if not piece.strip() and not c.isspace():
                piece_line = line
            piece += c
        if c == "{":
            d = LABELS.sub("", decl.strip())
            own = top_level(d)
            inner = stack[-1] if stack else NAMESPACE
            if inner == INIT:
                kind = INIT
            elif re.match(r"^(inline\s+)?namespace\b", d) or re.match(r'^extern\s*"\s*"$', d):
                kind = NAMESPACE
            elif re.search(r"\b(class|struct|union|enum)\b", own) and "=" not in own and "(" not in d.split(":")[0]:
                kind = CLASS
            elif declarator(d) != d or d.endswith("="):
                kind = INIT  # `x = {...}`, `f = [] {...}`
            elif d and "(" not in d and (inner != BODY or re.match(r"^(static|thread_local)\b", d)):
                kind = INIT  # `T x{...}`
            else:
                kind = BODY
            stack.append(kind)
            decl = decl + c if kind == INIT else ""
            continue
        if c == "}":
            kind = stack.pop() if stack else NAMESPACE
            decl = decl + c if kind == INIT else ""
            continue
        if c == ";":
            scope = stack[-1] if stack else NAMESPACE
            if scope == INIT:
                decl += c
                continue
            d, at = starts(decl, decl_line)
            # A namespace's variable; its static ones were read as pieces already.
            if scope == NAMESPACE and not re.match(r"^(static|thread_local)\b", d):
                if is_variable(re.sub(r"^inline\s+", "", d)) and not is_const_object(d):
                    report(at, d)
            decl = ""
            continue
        if not decl.strip() and not c.isspace():
            decl_line = line
        decl += c
    return found


def main(root):
    src = os.path.join(root, "src")
    everything = []
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if name.endswith((".hpp", ".cpp", ".h")):
                path = os.path.join(folder, name)
                everything += findings(path, os.path.relpath(path, src))
    used = set()
    faults = 0
    for rel, line, decl in everything:
        allowed = [a for a in ALLOWED if a[0] == rel and a[1] in decl]
        if allowed:
            used.add(allowed[0])
            print(f"allowed: src/{rel}:{line}: {decl}  ({allowed[0][2]})")
        else:
            faults += 1
            print(f"src/{rel}:{line}: not const, outside every session: {decl}")
    for entry in ALLOWED:
        if entry not in used:
            faults += 1
            print(f"tools/check_no_mutable_statics.py: ALLOWED names src/{entry[0]}: {entry[1]!r}, "
                  "which is no longer there; take it off the list")
    print(f"{faults} found" if faults else "none found but the allowed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
