#!/usr/bin/env bash
# The installed layout and the Debian package: what each holds and with which mode, a
# stripped and hardened binary, the licences shipped beside it, and lintian's verdict.
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mandoc -Tlint -W warning "$source/man/memquill.8" || fail "mandoc -Tlint reports the manual page"

root="$scratch/root"
cmake --install "$build" --prefix "$root" >/dev/null
for entry in "-rwxr-xr-x sbin/memquill" "-rw-r--r-- share/man/man8/memquill.8.gz" \
             "-rw-r--r-- share/doc/memquill/copyright" \
             "-rw-r--r-- share/doc/memquill/changelog.Debian.gz"; do
  [ "$(stat -c %A "$root/${entry#* }" 2>/dev/null)" = "${entry%% *}" ] || fail "installed ${entry#* }"
done
# gzip -n: no name and no time stamp in the header, so the package builds reproducibly.
[ "$(od -An -tx1 -j4 -N4 "$root/share/man/man8/memquill.8.gz" | tr -d ' ')" = 00000000 ] ||
  fail "the manual page's gzip header carries a time stamp"
zcat "$root/share/man/man8/memquill.8.gz" | cmp -s - "$source/man/memquill.8" ||
  fail "the installed manual page differs from man/memquill.8"

(cd "$build" && cpack -B "$scratch/package" >/dev/null) || fail "cpack"
deb=$(ls "$scratch"/package/memquill_*.deb)
listing=$(dpkg-deb -c "$deb")
for entry in "-rwxr-xr-x ./usr/sbin/memquill" "-rw-r--r-- ./usr/share/man/man8/memquill.8.gz" \
             "-rw-r--r-- ./usr/share/doc/memquill/copyright" \
             "-rw-r--r-- ./usr/share/doc/memquill/changelog.Debian.gz"; do
  grep -qE "^${entry%% *} root/root .* ${entry#* }\$" <<<"$listing" || fail "package lacks $entry: $listing"
done

field() { dpkg-deb -f "$deb" "$1"; }
field Depends | grep -q 'libc6' || fail "package dependencies"
field Depends | grep -q 'zlib1g' || fail "package dependencies: no zlib1g, which unpacks /proc/config.gz"
[ "$(field Maintainer)" = "memquill developers <maintainers@memquill.org>" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Homepage)" = "https://memquill.org" ] || fail "Homepage: $(field Homepage)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no extended description: $(field Description)"
zcat "$root/share/doc/memquill/changelog.Debian.gz" | head -n 1 | grep -qF "($(field Version))" ||
  fail "the changelog's first entry is not version $(field Version)"
grep -qxF ".Os memquill $(field Version | sed 's/-[^-]*$//')" "$source/man/memquill.8" ||
  fail "the manual page's footer does not name memquill $(field Version)"

# FTXUI is linked in: its MIT notice must ship with the binary, word for word.
copyright="$root/share/doc/memquill/copyright"
notice=$(sed -n '/^Copyright (c)/,$p' "$source/.deps/ftxui/LICENSE" | sed '/^$/d')
shipped=$(sed -n 's/^ //p' "$copyright")
grep -qF "$(head -n 1 <<<"$notice")" <<<"$shipped" || fail "copyright lacks FTXUI's notice"
while IFS= read -r line; do
  grep -qxF "$line" <<<"$shipped" || fail "copyright lacks FTXUI's licence line: $line"
done < <(sed -n '/^Permission/,$p' <<<"$notice")
grep -q '^License: BSD-2-Clause$' "$copyright" || fail "copyright lacks memquill's licence"

dpkg-deb -x "$deb" "$scratch/unpacked"
binary="$scratch/unpacked/usr/sbin/memquill"
headers=$(readelf -lW "$binary") dynamic=$(readelf -dW "$binary") symbols=$(readelf -sW --dyn-syms "$binary")
[ -z "$(readelf -SW "$binary" | grep -E '\.(debug_|symtab)')" ] || fail "the packaged binary is not stripped"
grep -q 'Elf file type is DYN' <<<"$headers" || fail "the binary is not position independent"
grep -q 'GNU_RELRO' <<<"$headers" || fail "no RELRO segment"
grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "not linked with -z now"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -qE '__[a-z0-9_]+_chk@' <<<"$symbols" || fail "no fortified libc function"

# Debian's own checks: an error or a warning fails; info tags are accepted.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian"
