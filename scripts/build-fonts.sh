#!/usr/bin/env bash
# Builds the game's fonts: small subsets of Debian's Open Sans and Noto faces over exactly the
# characters that the given JSON files hold in their string values, plus printable ASCII.
#
#   scripts/build-fonts.sh OUT_DIR FILE.json...
#
# Writes OUT_DIR/<face>.ttf|otf and the licence texts beside them. The same inputs always give
# byte-identical fonts. The work happens in a scratch folder that replaces OUT_DIR only when every
# face is done, so a failed run never leaves a half-built font folder behind.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 OUT_DIR FILE.json..." >&2
  exit 2
fi
out_dir=$1
shift

open_sans=/usr/share/fonts/truetype/open-sans
noto=/usr/share/fonts/truetype/noto
noto_cjk=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc

for f in "$open_sans/OpenSans-Regular.ttf" "$open_sans/OpenSans-Bold.ttf" \
         "$noto/NotoSansArabic-Regular.ttf" "$noto/NotoSansHebrew-Regular.ttf" \
         "$noto/NotoSansThai-Regular.ttf" "$noto_cjk"; do
  if [ ! -f "$f" ]; then
    echo "build-fonts: $f is missing; install fonts-open-sans, fonts-noto-core and fonts-noto-cjk" \
         "(scripts/install-deps.sh)" >&2
    exit 1
  fi
done
command -v pyftsubset >/dev/null || { echo "build-fonts: pyftsubset is missing; install fonttools" >&2; exit 1; }

# The Python that pyftsubset runs with has fontTools; a Python earlier on PATH may not.
python=
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import fontTools' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "build-fonts: no Python with fontTools found" >&2; exit 1; }

work=$(mktemp -d "${out_dir%/}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fonts" "$work/text"

# Character lists: every face gets printable ASCII; Open Sans gets every character the text uses,
# the other faces only the characters Open Sans cannot draw (their own scripts, CJK punctuation).
"$python" - "$work/text" "$open_sans/OpenSans-Regular.ttf" "$noto_cjk" "$@" <<'EOF'
import json, sys
from fontTools.ttLib import TTCollection, TTFont

text_dir, latin_font, cjk_collection, sources = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]

def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)

used = set()
for path in sorted(sources):
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        sys.exit(f"build-fonts: {path}: {e}")
    for s in strings(doc):
        used.update(s)

ascii_chars = {chr(c) for c in range(0x20, 0x7F)}
# Shaping helpers: joiners and the replacement character that the layout puts for bad UTF-8.
always = {"\u00a0", "\u200b", "\u200c", "\u200d", "\ufffd"}
# The Thai shaper splits SARA AM into NIKHAHIT and SARA AA, which it then looks up by character.
if "\u0e33" in used:
    always.update({"\u0e4d", "\u0e32"})
chars = {c for c in used | always if ord(c) >= 0x20 and ord(c) != 0x7F and not 0xD800 <= ord(c) <= 0xDFFF}

latin = set(TTFont(latin_font).getBestCmap())
everything = chars | ascii_chars
others = ascii_chars | {c for c in chars if ord(c) not in latin} | (always - {"\ufffd"})

def write(name, cs):
    with open(f"{text_dir}/{name}.txt", "w", encoding="utf-8") as f:
        f.write("".join(sorted(cs)))

def is_kana(c):
    return 0x3040 <= ord(c) <= 0x30FF or 0x31F0 <= ord(c) <= 0x31FF or 0xFF66 <= ord(c) <= 0xFF9F

def is_hangul(c):
    return (0x1100 <= ord(c) <= 0x11FF or 0x3130 <= ord(c) <= 0x318F or 0xA960 <= ord(c) <= 0xA97F
            or 0xAC00 <= ord(c) <= 0xD7FF or 0xFFA0 <= ord(c) <= 0xFFDC)

write("latin", everything)
write("others", others)
# Kana always finds the Japanese face first and hangul the Korean one, so only those carry them.
write("cjk-sc", {c for c in others if not is_kana(c) and not is_hangul(c)})
write("cjk-tc", {c for c in others if not is_kana(c) and not is_hangul(c)})
write("cjk-jp", {c for c in others if not is_hangul(c)})
write("cjk-kr", {c for c in others if not is_kana(c)})

# Font numbers of the four CJK faces inside the collection, found by their full names.
wanted = {"Noto Sans CJK SC": "sc", "Noto Sans CJK TC": "tc", "Noto Sans CJK JP": "jp",
          "Noto Sans CJK KR": "kr"}
numbers = {}
for i, font in enumerate(TTCollection(cjk_collection).fonts):
    full = font["name"].getDebugName(4)
    if full in wanted:
        numbers[wanted[full]] = i
missing = sorted(set(wanted.values()) - set(numbers))
if missing:
    sys.exit(f"build-fonts: {cjk_collection} lacks the CJK faces {missing}")
with open(f"{text_dir}/cjk-numbers.txt", "w") as f:
    for region in ("sc", "tc", "jp", "kr"):
        f.write(f"{region} {numbers[region]}\n")
EOF

subset() {  # SOURCE OUTPUT TEXT_FILE [extra pyftsubset options]
  local src=$1 output=$2 text=$3
  shift 3
  # The default layout features: every one that shaping and marks need, none of the alternates.
  pyftsubset "$src" --text-file="$text" --output-file="$work/fonts/$output" \
    --layout-features-=vert,vrt2 --no-hinting --notdef-outline --name-IDs='*' "$@"
}

subset "$open_sans/OpenSans-Regular.ttf" OpenSans-Regular.ttf "$work/text/latin.txt"
subset "$open_sans/OpenSans-Bold.ttf" OpenSans-Bold.ttf "$work/text/latin.txt"
subset "$noto/NotoSansArabic-Regular.ttf" NotoSansArabic-Regular.ttf "$work/text/others.txt"
subset "$noto/NotoSansHebrew-Regular.ttf" NotoSansHebrew-Regular.ttf "$work/text/others.txt"
subset "$noto/NotoSansThai-Regular.ttf" NotoSansThai-Regular.ttf "$work/text/others.txt"
while read -r region number; do
  subset "$noto_cjk" "NotoSansCJK${region}-Regular.otf" "$work/text/cjk-${region}.txt" \
    --font-number="$number"
done < "$work/text/cjk-numbers.txt"

# Licence texts travel with the fonts.
cp /usr/share/doc/fonts-open-sans/copyright "$work/fonts/LICENSE-OpenSans.txt"
cp /usr/share/common-licenses/Apache-2.0 "$work/fonts/LICENSE-Apache-2.0.txt"
cp /usr/share/doc/fonts-noto-core/copyright "$work/fonts/LICENSE-NotoSans.txt"
cp /usr/share/doc/fonts-noto-cjk/copyright "$work/fonts/LICENSE-NotoSansCJK.txt"

rm -rf "$out_dir"
mkdir -p "$(dirname "$out_dir")"
mv "$work/fonts" "$out_dir"
