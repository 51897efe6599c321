#!/usr/bin/env bash
# The layering rule, checked: the engine layer and its seams (engine/, kits/, sdk/, lua/) include
# no header of the system folders, and the model-file reader in model_format/ nothing above core/
# (the importer files there build engine objects through the asset road, so they may).
# Stops at the first upward include, naming the file and the line.
set -euo pipefail
cd "$(dirname "$0")/.."
seams='engine|kits|sdk|lua'
# The importer: the template cache, the build driver and its builders, the special config.
importer='model_format/(XFileAssetManager|CVornPrefabManagerEngine|BuildingSetting|XFileModelSettings)[^/]*$'

check() {  # folder, allowed include prefixes (regex), files to skip (regex or empty)
  local folder=$1 allowed=$2 skip=${3:-}
  [[ -d $folder ]] || return 0
  while IFS= read -r -d '' f; do
    if [[ -n $skip ]] && [[ $f =~ $skip ]]; then continue; fi
    local hit
    hit=$(grep -nE '^\s*#\s*include\s*"[^"]+/' "$f" | grep -vE "#\s*include\s*\"($allowed)/" | head -1 || true)
    if [[ -n $hit ]]; then
      echo "upward include in $f:${hit%%:*}: ${hit#*:}" >&2
      echo "($folder/ may include only: ${allowed//|/, })" >&2
      exit 1
    fi
  done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
}

for folder in engine kits sdk lua; do check "$folder" "$seams"; done
check model_format "model_format|core|$seams" "$importer"
echo "include rule: ok"
