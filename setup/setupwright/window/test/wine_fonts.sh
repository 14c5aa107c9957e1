#!/usr/bin/env bash
# The installer draws its texts in "Microsoft YaHei UI", which the Wine prefix lacks: without a replacement
# every CJK glyph of the painting tests is missing. Maps it onto the WenQuanYi face of fonts-wqy-microhei.
# WINE_RUN names another way to run a Windows program in a prefix (default: wine in $WINEPREFIX).
set -euo pipefail
fc-list | grep -q 'WenQuanYi Micro Hei' || { echo "fonts-wqy-microhei is not installed" >&2; exit 1; }
${WINE_RUN:-wine} reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft YaHei UI' /t REG_SZ \
  /d 'WenQuanYi Micro Hei' /f </dev/null >/dev/null
