#!/bin/bash
# Builds the embedded subset fonts under family names of our own, so the Chinese
# interface texts render on machines without any CJK font and never clash with
# an installed Noto or Arphic font. Rerun whenever an interface text changes;
# tests/gui/test_embedded_fonts catches a stale subset.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

py=python3
"$py" -c 'import fontTools' 2>/dev/null || py=/usr/bin/python3

noto=/usr/share/fonts/opentype/noto
ukai=/usr/share/fonts/truetype/arphic/ukai.ttc

# Texts of the interface, kept here so the fonts are complete even before the
# sources that use them exist.
baseline='澄翎互动教学反馈系统 互动课堂 自由问答 标准考试 考试编辑 设置查询 版本号：V 5.01 硬件设置 程序已在运行！
软件提示 无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方网站： 确定 取消 查询设置登录 密码： 无效的密码，请重试!
登录 型号设置成功 ROV-K80 ROV-K81 ROV-K70 ROV-K71 最小化 关闭 产品主页 设置文件不存在不完整字节夹权限读取失败无法打开解码溢出
只能使用管理员主密码请稍后再试操作浏览器启动错误。'
punctuation='，。：！？（）“”、；'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The day of this run goes into each font's version string, and its time into the fonts' own
# time stamps (fontTools takes SOURCE_DATE_EPOCH for them): the Arphic licence asks that a
# modified font say how and when it was changed.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date +%s)}

# Printable ASCII, the baseline, full-width punctuation, and every non-ASCII
# character inside a string literal of the program's sources.
BASELINE="$baseline$punctuation" "$py" - "$root" >"$work/chars.txt" <<'PY'
import os, pathlib, re, sys
root = pathlib.Path(sys.argv[1])
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
chars = {chr(c) for c in range(0x20, 0x7F)}
chars |= {c for c in os.environ["BASELINE"] if not c.isspace()}
for folder in ("app", "settings", "platform"):
    for path in sorted((root / folder).rglob("*")):
        if path.suffix in (".cpp", ".h"):
            text = path.read_text(encoding="utf-8")
            for body in literal.findall(text):
                chars |= {c for c in body if ord(c) > 0x7E}
sys.stdout.write("".join(sorted(chars)))
PY

# subset <source> <face index> <family> <style> <output>
subset() {
    local source=$1 index=$2 family=$3 style=$4 out=$5
    "$py" -m fontTools.subset "$source" --font-number="$index" \
        --text-file="$work/chars.txt" --no-hinting --desubroutinize \
        --layout-features='kern,liga,vert,vrt2,fwid,hwid,palt' \
        --name-IDs='0,1,2,3,4,5,6,13,14,16,17' --output-file="$work/raw"
    "$py" - "$work/raw" "$family" "$style" "$here/$out" <<'PY'
import os, sys
from datetime import datetime, timezone
from fontTools.ttLib import TTFont
raw, family, style, out = sys.argv[1:]
changed = datetime.fromtimestamp(int(os.environ["SOURCE_DATE_EPOCH"]), timezone.utc)
font = TTFont(raw)
full = family if style == "Regular" else f"{family} {style}"
postscript = f"{family.replace(' ', '')}-{style}"
names = font["name"]
# The Arphic licence asks for a notice of the change, how and when, inside the font itself.
version = (names.getDebugName(5) or "").strip()
for record in list(names.names):
    if record.nameID in (1, 3, 4, 6, 16, 17):
        names.removeNames(nameID=record.nameID)
for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
    names.setName(family, 1, platform, encoding, language)
    names.setName(style, 2, platform, encoding, language)
    names.setName(f"Chengling:{postscript}", 3, platform, encoding, language)
    names.setName(full, 4, platform, encoding, language)
    names.setName(postscript, 6, platform, encoding, language)
    names.setName(f"{version}; subset, unhinted and renamed {family} for Chengling"
                  f" on {changed:%Y-%m-%d}", 5, platform, encoding, language)
if family == "Chengling Sans":
    # This face stands in for Arial and 微软雅黑, and the designer placed captions by the line
    # metrics of those: labels draw from the top of their box. Noto's taller ascent set the
    # Chinese text about 0.17 em lower, low on the painted button plates. With this ascent the
    # ink of the ideographs (about -0.05 to 0.87 em) is centred on the plates.
    upm = font["head"].unitsPerEm
    ascent, descent = round(0.99 * upm), round(0.26 * upm)
    font["hhea"].ascent, font["hhea"].descent, font["hhea"].lineGap = ascent, -descent, 0
    font["OS/2"].usWinAscent, font["OS/2"].usWinDescent = ascent, descent
if "CFF " in font:
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    for key, value in (("FullName", full), ("FamilyName", family)):
        if hasattr(top, key):
            setattr(top, key, value)
font.save(out)
PY
    echo "$out: $(stat -c %s "$here/$out") bytes"
}

subset "$noto/NotoSansCJK-Regular.ttc" 2 "Chengling Sans" Regular ChenglingSans-Regular.otf
subset "$noto/NotoSansCJK-Bold.ttc" 2 "Chengling Sans" Bold ChenglingSans-Bold.otf
subset "$noto/NotoSerifCJK-Regular.ttc" 2 "Chengling Song" Regular ChenglingSong.otf
subset "$ukai" 0 "Chengling Kai" Regular ChenglingKai.ttf
