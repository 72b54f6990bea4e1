#!/usr/bin/env bash
# The Debian package: builds it (scripts/package), checks its file list
# against packaging/package-files.txt, its computed dependencies and its
# menu entry, and runs lintian, which must report no errors.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(ORBELIN_BUILD_DIR="$build" "$src/scripts/package" | tail -n 1)
[[ -f "$deb" ]] || fail "scripts/package made no package"

# The file list: regular files and links, without the leading "."; the
# folders follow from them.
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort)
expected=$(sed -e '/^\s*#/d' -e '/^\s*$/d' -e "s|@MULTIARCH@|$arch|" "$src/packaging/package-files.txt" | sort)
if [[ "$actual" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the package's files differ from packaging/package-files.txt (< expected, > in the package)"
fi

# Owners and modes: everything root's, nothing writable by others, the
# programs executable, the module and the data not.
while read -r mode owner _ _ _ name; do
  [[ "$owner" == "root/root" ]] || fail "$name belongs to $owner"
  [[ "${mode:8:1}" != "w" ]] || fail "$name is writable by everyone ($mode)"
  case "$name" in
    */) [[ "$mode" == "drwxr-xr-x" ]] || fail "$name has mode $mode" ;;
    ./usr/bin/*) [[ "$mode" == "-rwxr-xr-x" ]] || fail "$name has mode $mode" ;;
    *) [[ "$mode" == "-rw-r--r--" ]] || fail "$name has mode $mode" ;;
  esac
done < <(dpkg-deb -c "$deb")

# Dependencies computed by dpkg-shlibdeps from the linked libraries, beside
# the engine and Qt's display plugins, which nothing links.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6core6 libfbclient2 libsodium23 libzip4 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
for pkg in firebird3.0-server-core qt6-qpa-plugins; do
  grep -q "\b$pkg\b" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
[[ "$(dpkg-deb -f "$deb" Package)" == "orbelin-desk" ]] || fail "package name"

# The menu entry: Czech name and comment, the program and the icon it names.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
desktop="$tmp/usr/share/applications/orbelin-desk.desktop"
grep -qx 'Exec=orbelin-desk %f' "$desktop" || fail "Exec line"
grep -qx 'Icon=orbelin-desk' "$desktop" || fail "Icon line"
grep -q '^GenericName=Objednávky od dodavatele$' "$desktop" || fail "GenericName"
grep -q '^Comment=Katalog zboží' "$desktop" || fail "Comment"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
# The icons are PNG pictures of their folder's size.
for png in "$tmp"/usr/share/icons/hicolor/*/apps/orbelin-desk.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  [[ "$(identify -format '%wx%h' "$png")" == "$size" ]] || fail "$png is not $size"
done
# The manual pages describe the programs' own options.
zcat "$tmp/usr/share/man/man1/orbelin-desk.1.gz" | grep -q 'DATABASE' || fail "orbelin-desk.1 lacks DATABASE"
zcat "$tmp/usr/share/man/man1/orbelin.1.gz" | grep -q 'init\\-db' || fail "orbelin.1 lacks init-db"

# lintian: no errors (warnings are printed for the reader).
if ! command -v lintian >/dev/null; then
  fail "lintian is missing (scripts/install-deps installs it)"
fi
lintian --fail-on error --no-tag-display-limit "$deb" || fail "lintian reports errors"
echo "package ok: $deb"
