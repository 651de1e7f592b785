#!/bin/sh
# Installer of Tavix(R) Quarnel: a tar.gz of the installed tree follows the
# marker line below. Run as root; QRN_INSTALL_PREFIX (default /opt/qrnse),
# QRN_SYSTEM_REGISTRY_FILE (default /etc/qrnse/registry), QRN_APPLICATIONS_DIR
# (default /usr/local/share/applications), QRN_MIME_DIR (default
# /usr/local/share/mime) and QRN_ICONS_DIR (default /usr/local/share/icons)
# say where things go.
set -eu
umask 022

prefix=${QRN_INSTALL_PREFIX:-/opt/qrnse}
applications=${QRN_APPLICATIONS_DIR:-/usr/local/share/applications}
mime=${QRN_MIME_DIR:-/usr/local/share/mime}
icons=${QRN_ICONS_DIR:-/usr/local/share/icons}

fail() {
  echo "Tavix(R) Quarnel installer: $*" >&2
  exit 1
}

# The prefix lands in the desktop entry's command line unquoted.
case $prefix in
  /*) ;;
  *) fail "QRN_INSTALL_PREFIX must be an absolute path: $prefix" ;;
esac
case $prefix in
  *[!A-Za-z0-9._/-]* | / | */ ) fail "QRN_INSTALL_PREFIX may hold only letters, digits and . _ / - and not end in /: $prefix" ;;
esac

# An existing folder is replaced only when it is an earlier installation.
if [ -e "$prefix" ] || [ -L "$prefix" ]; then
  if [ ! -f "$prefix/share/qrnse/installed-tree" ] && [ -n "$(ls -A "$prefix" 2>/dev/null || echo x)" ]; then
    fail "$prefix exists and is not an installation of Tavix(R) Quarnel; move it away first"
  fi
fi

parent=$(dirname "$prefix")
mkdir -p "$parent"
staging=$(mktemp -d "$parent/.qrnse-install.XXXXXX")
# Until the installation is complete, an earlier one moved aside goes back.
installed=no
finish() {
  if [ "$installed" != yes ] && { [ -e "$staging/old" ] || [ -L "$staging/old" ]; }; then
    rm -rf "$prefix"
    mv "$staging/old" "$prefix"
  fi
  rm -rf "$staging"
}
trap finish EXIT
mkdir "$staging/tree"
start=$(awk '/^__QRNSE_ARCHIVE_FOLLOWS__$/ { print NR + 1; exit }' "$0")
[ -n "$start" ] || fail "$0 carries no archive"
tail -n "+$start" "$0" | tar -xzf - -C "$staging/tree" --no-same-owner || fail "the archive in $0 is damaged"
[ -f "$staging/tree/share/qrnse/installed-tree" ] || fail "the archive in $0 is not a Tavix(R) Quarnel tree"
mkdir -p "$staging/tree/dos"
# What the builder put in dos/ ("DOS Location": the DOS tool) stays through
# the reinstall. It is copied, so the earlier installation that a failure
# brings back still holds it.
if [ -L "$prefix/dos" ]; then
  rm -rf "$staging/tree/dos" && cp -PR "$prefix/dos" "$staging/tree/dos" ||
    fail "the link $prefix/dos could not be kept"
elif [ -d "$prefix/dos" ]; then
  cp -PpR "$prefix/dos/." "$staging/tree/dos" || fail "the files in $prefix/dos could not be kept"
fi

if [ -e "$prefix" ] || [ -L "$prefix" ]; then
  mv "$prefix" "$staging/old"
fi
mv "$staging/tree" "$prefix"

"$prefix/bin/qrn-regsvr" --system "$prefix/lib/libQrnSEServer.so" >/dev/null || fail "the server did not register"
"$prefix/bin/qrn-regsvr" --system "$prefix/lib/libQrnFlexEngine.so" >/dev/null || fail "the module engine did not register"
"$prefix/bin/qrn-product-key" "$prefix/dos" || fail "the product key was not written"

mkdir -p "$applications" "$mime/packages"
sed "s|@PREFIX@|$prefix|g" "$prefix/share/qrnse/qrnse.desktop.in" >"$applications/qrnse.desktop.new"
mv "$applications/qrnse.desktop.new" "$applications/qrnse.desktop"
cp "$prefix/share/qrnse/qrnse-workspace.xml" "$mime/packages/qrnse-workspace.xml.new"
mv "$mime/packages/qrnse-workspace.xml.new" "$mime/packages/qrnse-workspace.xml"
# The program's icon, which the desktop entry and the MIME type name, goes into
# the desktop's icon theme; a theme cache there is brought up to date, and the
# folder's new time tells the desktop to look again.
for icon in "$prefix"/share/icons/hicolor/*/apps/qrnse.png; do
  [ -f "$icon" ] || fail "the archive in $0 carries no icon"
  size=$(basename "$(dirname "$(dirname "$icon")")")
  mkdir -p "$icons/hicolor/$size/apps"
  cp "$icon" "$icons/hicolor/$size/apps/qrnse.png.new"
  mv "$icons/hicolor/$size/apps/qrnse.png.new" "$icons/hicolor/$size/apps/qrnse.png"
done
touch "$icons/hicolor"
if [ -f "$icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q -t -f "$icons/hicolor" || fail "gtk-update-icon-cache refused $icons/hicolor"
fi
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$mime" >/dev/null || fail "update-mime-database refused $mime"
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$applications" >/dev/null || fail "update-desktop-database refused $applications"
fi

installed=yes
echo "Tavix(R) Quarnel is installed in $prefix."
exit 0
__QRNSE_ARCHIVE_FOLLOWS__
