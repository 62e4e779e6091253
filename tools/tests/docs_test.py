#!/usr/bin/env python3
"""Keeps the documents honest: what the user guides tell a user is checked against the product.

  docs_test.py ROOT KIV_SIM GUIDE_DIR   KIV_SIM: the kiv-sim program of the build under test; GUIDE_DIR: the
                                       build's guide pages as they ship (build/PRESET/guide)

- The English and the Japanese guide quote the same code names, and list the same names in their section of
  every name the suite leaves on a PC.
- Every window class and title, mutex, registry key and value the guides name as the programs' own is a
  string literal of the product's sources (tests excluded); the installer's names are in the installer's
  script, once there is one.
- The installer's words the guides quote are the installer's own, in the guide's language, and the number of
  Start-menu shortcuts they give is the number the installer makes.
- The guides' pages (HTML, as the installer and the zip ship them) declare UTF-8 and their language, and
  every link, picture and #anchor of theirs is there; the installer's guide shortcut opens one of them.
- The panel's labels the guides caption are the panel's own texts, and both guides give the same captions.
- The tiltprobe lines the guides quote are lines the probe prints.
- The flick plots are what kiv-sim draws today, and the table beside them gives the plots' figures.
- Every relative link and image of the project's Markdown files exists, every #anchor names a heading,
  every picture under docs/images is shown somewhere, the README's top links both guides, the README links
  every other page under docs/, and the changelog's newest entry and the downloads the guides name are of
  the project's version.
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import urllib.parse

failures = []
passes = 0


def check(ok, what, *detail):
    global passes
    if ok:
        passes += 1
    else:
        failures.append(what)
        print("FAIL: " + what)
        for line in detail:
            print("      " + str(line))


if len(sys.argv) != 4:
    print("usage: docs_test.py ROOT KIV_SIM GUIDE_DIR", file=sys.stderr)
    sys.exit(2)
root = pathlib.Path(sys.argv[1]).resolve()
kiv_sim = sys.argv[2]
guide_dir = pathlib.Path(sys.argv[3])
guide_en = root / "docs" / "user-guide.md"
guide_ja = root / "docs" / "user-guide.ja.md"
guides = [guide_en, guide_ja]


def read(path):
    return path.read_text(encoding="utf-8")


def without_fences(text):
    return re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)


def code_spans(text):
    return re.findall(r"`([^`\n]+)`", without_fences(text))


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def table_rows(text):
    """The data rows of every Markdown table, as lists of cells."""
    rows = []
    for block in re.findall(r"(?:^\|.*\n)+", text, flags=re.M):
        lines = block.splitlines()
        rows += [cells(line) for line in lines[2:]]
    return rows


def section(text, heading_part):
    """The text of the level-2 section whose heading holds heading_part."""
    match = re.search(r"^## [^\n]*" + re.escape(heading_part) + r"[^\n]*\n(.*?)(?=^## |\Z)", text,
                      flags=re.S | re.M)
    return match.group(1) if match else None


# The product's own sources: the programs, the library and their shared helpers, not their tests.
product_dirs = ["engine", "tilt", "panel", "launcher", "relay", "nelvix", "win", "common"]
product_text = ""
for d in product_dirs:
    for path in sorted((root / d).rglob("*")):
        relative = path.relative_to(root).as_posix()
        if "/tests/" in relative or relative.startswith("win/testing/"):
            continue
        if path.suffix in (".cpp", ".h", ".rc", ".py", ".def"):
            product_text += read(path) + "\n"


def in_product(name):
    """name as the start of a string literal of the product (C escapes for backslashes)."""
    escaped = name.replace("\\", "\\\\")
    return re.search(r'(?:L|u8)?"' + re.escape(escaped) + r'(?:"|\\\\")', product_text) is not None


# The installer's script, once the tree has one: NSIS scripts and what they include, with their
# !define names expanded.
installer_files = [p for p in sorted(root.rglob("*.ns[ih]")) if "build" not in p.relative_to(root).parts]
installer_text = "\n".join(read(p) for p in installer_files)
for _ in range(5):
    defines = dict(re.findall(r'^\s*!define\s+(\w+)\s+"?([^"\n]*)"?', installer_text, flags=re.M))
    installer_text = re.sub(r"\$\{(\w+)\}", lambda m: defines.get(m.group(1), m.group(0)), installer_text)


def in_installer(name):
    return name.replace("%LOCALAPPDATA%", "$LOCALAPPDATA") in installer_text


texts = {g: read(g) for g in guides}

# --- The two guides quote the same code names, but for tiltprobe's answers, which each guide quotes in its
# language.
probe_starts_en = ("rule:", "a tilt to the right would", "horizontal scroll ", "tilt engine: ", "cursor at", "tap")
probe_starts_ja = ("規則:", "右へのチルトは", "水平スクロールの", "チルト エンジン: ", "カーソルの位置", "矢印キーを押す")
all_spans_en, all_spans_ja = set(code_spans(texts[guide_en])), set(code_spans(texts[guide_ja]))
probe_lines_en = sorted(s for s in all_spans_en if s.startswith(probe_starts_en))
probe_lines_ja = sorted(s for s in all_spans_ja if s.startswith(probe_starts_ja))
spans_en, spans_ja = all_spans_en - set(probe_lines_en), all_spans_ja - set(probe_lines_ja)
check(spans_en == spans_ja, "the English and the Japanese guide quote the same code names",
      "only in English: %s" % sorted(spans_en - spans_ja), "only in Japanese: %s" % sorted(spans_ja - spans_en))

# --- Every name the suite leaves on a PC.
names_en = section(texts[guide_en], "PC")
names_ja = section(texts[guide_ja], "PC")
check(names_en is not None and names_ja is not None, "both guides have a section of the names left on a PC")
names_en = names_en or ""
names_ja = names_ja or ""


def quoted(text):
    return re.findall(r'"([^"\n]+)"', text) + re.findall(r"「([^」\n]+)」", text)


def names_of(text, installer_marks):
    """(product names, installer names) of one guide's names section. A table row whose third cell says
    that the installer makes it holds installer names; everything else there is the programs' own. Code
    names count in the cells of registry keys and values; quoted names in every cell but the last (which
    says what removes the thing)."""
    product, installer = set(), set()
    prose = re.sub(r"^\|.*\n", "", text, flags=re.M)
    product.update(quoted(prose))
    for row in table_rows(text):
        target = installer if len(row) > 2 and row[2].startswith(installer_marks) else product
        for cell in row[:-1]:
            target.update(quoted(cell))
        if row and "\\" in "".join(code_spans(row[0])):
            for cell in row[:2]:
                target.update(s for s in code_spans(cell) if not s.startswith("REG_"))
    return product, installer


product_en, installer_en = names_of(names_en, ("the installer",))
product_ja, installer_ja = names_of(names_ja, ("インストーラー",))
check(product_en == product_ja and installer_en == installer_ja,
      "both guides list the same names left on a PC",
      "only in English: %s" % sorted((product_en | installer_en) - (product_ja | installer_ja)),
      "only in Japanese: %s" % sorted((product_ja | installer_ja) - (product_en | installer_en)))
check(len(product_en) >= 15, "the names section lists the programs' names (%d found)" % len(product_en))
for name in sorted(product_en):
    check(in_product(name), "the guides' name \"%s\" is a string of the product's sources" % name)
options = {s for s in spans_en if re.fullmatch(r"/[A-Z]{2,}", s)}
if installer_files:
    for name in sorted(installer_en | options):
        check(in_installer(name), "the guides' installer name \"%s\" is in the installer's script" % name,
              "scripts: %s" % ", ".join(str(p.relative_to(root)) for p in installer_files))
else:
    print("note: no installer script (*.nsi) in the tree; not checked: %s" % ", ".join(sorted(installer_en | options)))

# --- The installer's words as the guides quote them.
lang_strings = {}
for name, lang, value in re.findall(r'^LangString\s+([\^\w]+)\s+\$\{LANG_(\w+)\}\s+"([^"\n]*)"', installer_text,
                                    flags=re.M):
    lang_strings.setdefault(name, {})[lang] = value
own = {guide_en: "ENGLISH", guide_ja: "JAPANESE"}
other = {guide_en: "JAPANESE", guide_ja: "ENGLISH"}
if installer_files:
    remove = lang_strings.get("RemoveSettings", {})
    for g in guides:
        check(remove.get(own[g], "\0") in quoted(section(texts[g], "ninstall") or section(texts[g], "アンインストール") or ""),
              "%s quotes the uninstaller's box \"%s\" in its uninstall section" % (g.name, remove.get(own[g])))
        foreign = sorted(v[other[g]] for v in lang_strings.values()
                         if other[g] in v and v.get(own[g]) != v[other[g]] and v[other[g]] in quoted(texts[g]))
        check(not foreign, "%s quotes none of the installer's words of the other language" % g.name, foreign)
    shortcuts = len(re.findall(r"^\s*CreateShortcut\s", installer_text, flags=re.M))
    counts = {guide_en: ["", "one", "two", "three", "four", "five", "six"],
              guide_ja: ["", "一つ", "二つ", "三つ", "四つ", "五つ", "六つ"]}
    said = {guide_en: re.findall(r"\"Kiv\" with (\w+) shortcuts", texts[guide_en]),
            guide_ja: re.findall(r"(\S{2})のショートカットを置きます", texts[guide_ja])}
    for g in guides:
        check(shortcuts < len(counts[g]) and said[g] == [counts[g][shortcuts]],
              "%s gives the installer's %d Start-menu shortcuts" % (g.name, shortcuts), "it says: %s" % said[g])

# --- One spelling in the Japanese pages: 「フォルダー」 and 「コンピューター」, as the programs and the guide write
# them. The installer's own Japanese strings spell them so, and it replaces each of NSIS's built-in Japanese
# strings that does not.
short_spellings = re.compile(r"フォルダ(?!ー)|コンピュータ(?!ー)")
if installer_files:
    for name, values in sorted(lang_strings.items()):
        if "JAPANESE" in values:
            check(not short_spellings.search(values["JAPANESE"]),
                  "the installer's Japanese string %s spells フォルダー and コンピューター" % name, values["JAPANESE"])
    nlf = pathlib.Path("/usr/share/nsis/Contrib/Language files/Japanese.nlf")
    if nlf.exists():
        builtin = re.findall(r"^# (\^\w+)\s*\n([^\n]*)", nlf.read_text(encoding="utf-8-sig"), flags=re.M)
        short = [n for n, v in builtin if short_spellings.search(v)]
        check(len(builtin) > 50, "NSIS's Japanese.nlf lists its strings (%d found)" % len(builtin))
        for name in short:
            check(name in lang_strings, "the installer replaces NSIS's Japanese %s, which spells フォルダ" % name)
    else:
        print("note: no NSIS Japanese.nlf here; its spellings are not checked")

# --- The guides' pages as they ship.
pages = {}
for g in guides:
    page = guide_dir / (g.stem + ".html")
    check(page.exists(), "the build made the page %s of %s" % (page.name, g.name), "in %s" % guide_dir)
    if page.exists():
        pages[page.name] = read(page)
ids = {name: set(re.findall(r'\sid="([^"]+)"', html)) for name, html in pages.items()}
for name, html in pages.items():
    lang = "ja" if name.endswith(".ja.html") else "en"
    check('<meta charset="utf-8">' in html[:400], "%s declares UTF-8 before its text" % name)
    check('<html lang="%s">' % lang in html, "%s declares its language %s" % (name, lang))
    check("](" not in html and "<table>" in html, "%s is HTML, its tables and links converted" % name)
    for attribute, target in re.findall(r'\s(href|src)="([^"]+)"', html):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        file = file or name
        check((guide_dir / file).is_file(), "%s: the %s %s lies beside the page" % (name, attribute, target))
        if anchor:
            # A browser finds a fragment's heading by the percent-decoded text too (a Japanese heading's id).
            anchor = urllib.parse.unquote(anchor)
            check(anchor in ids.get(file, set()), "%s: the link %s names a heading of %s" % (name, target, file))
for picture in sorted((root / "docs" / "images").iterdir()):
    check((guide_dir / picture.name).is_file(), "the picture %s lies beside the pages" % picture.name)
if installer_files:
    for lang, name in lang_strings.get("GuideFile", {}).items():
        check(name in pages, "the installer's %s guide shortcut opens a page of the guides (%s)" % (lang.lower(), name))

# --- The panel's labels and their captions.
panel_text = ""
for path in sorted((root / "panel").rglob("*")):
    if "tests" not in path.relative_to(root).parts and path.suffix in (".cpp", ".h", ".py"):
        panel_text += read(path)


def label_rows(text, header):
    match = re.search(r"^\| " + re.escape(header) + r" \|.*\n(?:^\|.*\n)+", text, flags=re.M)
    return table_rows(match.group(0)) if match else []


labels_en = label_rows(texts[guide_en], "label")
labels_ja = label_rows(texts[guide_ja], "ラベル")
check(len(labels_en) >= 9, "the English guide captions the panel's labels (%d rows)" % len(labels_en))
check([r[:2] for r in labels_en] == [r[:2] for r in labels_ja],
      "both guides caption the same labels in the same English",
      "English: %s" % [r[:2] for r in labels_en], "Japanese: %s" % [r[:2] for r in labels_ja])
for row in labels_en:
    for label in row[0].replace("/", " ").split():
        check(re.search(r'L?"' + re.escape(label) + '"', panel_text) is not None,
              "the label \"%s\" is one of the panel's texts" % label)

# --- tiltprobe's lines as the guides quote them, each in the guide's language.
probe_texts = read(root / "tilt" / "probe_texts.cpp")
japanese_at = probe_texts.find("kJapanese{")
check(japanese_at > 0, "tilt/probe_texts.cpp holds tiltprobe's Japanese texts (kJapanese)")
probe_text_of = {guide_en: probe_texts[:japanese_at], guide_ja: probe_texts[japanese_at:]}
# The texts as printed: the table's pieces of one text joined.
for g in probe_text_of:
    probe_text_of[g] = re.sub(r'"\s*\n\s*"', "", probe_text_of[g]).replace('\\"', '"')


def probe_prints(line, text):
    """line is in one of the texts, or is a whole text printed into the %s that begins another."""
    whole = set(re.findall(r'= "((?:[^"\\]|\\.)*)"', text))
    return line in text or any(line[:i] in whole and "%s" + line[i:] in text for i in range(1, len(line)))


check(len(probe_lines_en) >= 4, "the guides quote tiltprobe's answers (%d found)" % len(probe_lines_en))
check(len(probe_lines_en) == len(probe_lines_ja), "both guides quote as many of tiltprobe's lines",
      "English: %s" % probe_lines_en, "Japanese: %s" % probe_lines_ja)
for g, lines in ((guide_en, probe_lines_en), (guide_ja, probe_lines_ja)):
    for line in lines:
        printed = re.sub(r"(\d+|:)$", "", line)  # a number the probe fills in, or the colon ending a heading
        check(probe_prints(printed, probe_text_of[g]), "tiltprobe prints \"%s\" in the language of %s" % (line, g.name))

# --- The flick plots and their figures.
trace = root / "tools" / "kiv-sim" / "examples" / "flick.trace"
speeds = sorted({int(s) for g in guides for s in re.findall(r"images/flick-speed-(\d+)\.svg", texts[g])})
check(speeds == sorted({int(s) for s in re.findall(r"images/flick-speed-(\d+)\.svg", texts[guide_ja])}),
      "both guides show the same flick plots")
check(len(speeds) >= 3, "the guides show the flick at several speeds (%s)" % speeds)
with tempfile.TemporaryDirectory() as work:
    for speed in speeds:
        made = pathlib.Path(work) / ("flick-speed-%d.svg" % speed)
        run = subprocess.run([kiv_sim, "--speed", str(speed), "--summary", "--svg", str(made), str(trace)],
                             capture_output=True, text=True)
        if run.returncode != 0 or not made.exists():
            check(False, "kiv-sim draws the flick at speed %d" % speed, run.stderr[:300])
            continue
        kept = root / "docs" / "images" / made.name
        check(kept.exists() and kept.read_bytes() == made.read_bytes(),
              "docs/images/%s is what kiv-sim draws today" % made.name,
              "make it again: build/native/bin/kiv-sim --speed %d --summary --svg docs/images/%s %s"
              % (speed, made.name, trace.relative_to(root)))
        figures = re.search(r"(\d+) notches in ([\d.]+) ms", read(made))
        if not figures:
            check(False, "kiv-sim's plot at speed %d names its notches and length" % speed)
            continue
        row = "| %d | %s | %.0f ms |" % (speed, figures.group(1), float(figures.group(2)))
        for g in guides:
            check(row in texts[g], "%s gives the flick at speed %d as %s" % (g.name, speed, row))

# --- Links, images, anchors.


def slug(heading):
    heading = re.sub(r"`", "", heading.strip().lower())
    heading = re.sub(r"[^\w\- ]", "", heading)
    return heading.replace(" ", "-")


pages = sorted(p for p in (root / "docs").glob("*.md") if p not in guides)
markdown = [root / "README.md", root / "CONTRIBUTING.md", root / "CHANGELOG.md"] + guides + pages
shown = set()
for md in markdown:
    if not md.exists():
        check(False, "%s exists" % md.relative_to(root))
        continue
    text = without_fences(read(md))
    anchors = {slug(h) for h in re.findall(r"^#+ (.*)$", text, flags=re.M)}
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target):
            continue
        if target.startswith("#"):
            check(target[1:] in anchors, "%s: the link %s names a heading" % (md.name, target))
            continue
        path = (md.parent / target.split("#")[0]).resolve()
        check(path.exists() and path.stat().st_size > 0, "%s: the link %s exists" % (md.name, target))
        shown.add(path)
for picture in sorted((root / "docs" / "images").iterdir()):
    check(picture.resolve() in shown, "docs/images/%s is shown in a document" % picture.name)

readme = read(root / "README.md")
readme_top = "\n".join(readme.splitlines()[:6])
for g in guides:
    check("(docs/%s)" % g.name in readme_top, "the README's top links docs/%s" % g.name)
for page in pages:
    check("(docs/%s)" % page.name in readme, "the README links docs/%s" % page.name)

version_file = root / "VERSION"
if version_file.exists():
    version = read(version_file).strip()
else:
    version = re.search(r"project\(\w+\s+VERSION\s+([\d.]+)", read(root / "CMakeLists.txt")).group(1)
newest = re.search(r"^## \[?([^\]\s]+)", read(root / "CHANGELOG.md"), flags=re.M)
check(newest is not None and newest.group(1) == version,
      "the changelog's newest entry is the project's version %s" % version,
      "newest entry: %s" % (newest.group(1) if newest else "none"))
for g in guides:
    named = set(re.findall(r"Kiv-(\d+\.\d+\.\d+)-", texts[g]))
    check(named == {version}, "%s names the downloads of version %s" % (g.name, version),
          "it names: %s" % sorted(named))
check(read(root / "LICENSE").startswith("MIT License"), "LICENSE holds the MIT licence")

print("%d passed, %d failed" % (passes, len(failures)))
sys.exit(1 if failures else 0)
