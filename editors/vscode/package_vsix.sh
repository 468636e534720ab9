#!/usr/bin/env bash
# package_vsix.sh SOURCE STAGE OUT: packs the extension folder STAGE (the
# build tree's copy, with the generated grammar) into OUT with @vscode/vsce.
# The client's runtime packages are copied in from SOURCE/node_modules (what
# npm ci installed); the development tools stay out of the package.
set -euo pipefail
source=$1 stage=$2 out=$3

rm -rf "$stage/node_modules"
mkdir -p "$stage/node_modules"
# Every package the extension needs at run time, as npm resolved it.
(cd "$source" && npm ls --omit=dev --all --parseable 2>/dev/null) | while read -r dir; do
  rel=${dir#"$source"/}
  [ "$rel" != "$dir" ] && [ "$rel" != "$source" ] || continue
  mkdir -p "$stage/$(dirname "$rel")"
  cp -R "$dir" "$stage/$rel"
done
[ -d "$stage/node_modules/vscode-languageclient" ] || {
  echo "package_vsix.sh: vscode-languageclient is not installed in $source (npm ci)" >&2
  exit 1
}
cd "$stage"
"$source/node_modules/.bin/vsce" package --skip-license --out "$out" >/dev/null
