#!/bin/sh
# Installer of Tavix(R) Quarnel: a tar.gz of the installed tree follows the
# marker line below. Run as root; QRN_INSTALL_PREFIX (default /opt/qrnse),
# QRN_SYSTEM_REGISTRY_FILE (default /etc/qrnse/registry), QRN_APPLICATIONS_DIR
# (default /usr/local/share/applications), QRN_MIME_DIR (default
# /usr/local/share/mime) and QRN_ICONS_DIR (default /usr/local/share/icons)
# say where things go.
#
# The new tree is unpacked beside the prefix and swapped with the earlier one
# in one step, so that the prefix always holds one whole installation, even
# when the installer is killed; the next installation removes what a killed
# one left.
set -eu
umask 022

prefix=${QRN_INSTALL_PREFIX:-/opt/qrnse}
registry=${QRN_SYSTEM_REGISTRY_FILE:-/etc/qrnse/registry}
applications=${QRN_APPLICATIONS_DIR:-/usr/local/share/applications}
mime=${QRN_MIME_DIR:-/usr/local/share/mime}
icons=${QRN_ICONS_DIR:-/usr/local/share/icons}
me=$(id -u)

fail() {
  echo "Tavix(R) Quarnel installer: $*" >&2
  exit 1
}

# Until the installation is complete, an earlier one swapped out goes back.
# The launcher's copy of this script, in a folder of its own, goes in any case.
staging=
swapped=no
installed=no
finish() {
  if [ -n "$staging" ]; then
    if [ "$installed" != yes ] && [ "$swapped" = yes ]; then
      if ! { "$prefix/bin/qrn-swap-folders" "$staging/tree" "$prefix" && sync -- "$parent"; }; then
        echo "Tavix(R) Quarnel installer: the earlier installation is left in $staging/tree" >&2
        staging=
      fi
    fi
    [ -z "$staging" ] || rm -rf -- "$staging"
  fi
  if [ -n "${QRN_INSTALLER_PAYLOAD:-}" ] && [ "$QRN_INSTALLER_PAYLOAD" = "$0" ]; then
    rm -f -- "$0"
    rmdir -- "${0%/*}" 2>/dev/null || true
  fi
}
trap finish EXIT
trap 'exit 1' HUP INT TERM

# The prefix lands in the desktop entry's command line unquoted.
case $prefix in
  /*) ;;
  *) fail "QRN_INSTALL_PREFIX must be an absolute path: $prefix" ;;
esac
case $prefix in
  *[!A-Za-z0-9._/-]* | / | */ ) fail "QRN_INSTALL_PREFIX may hold only letters, digits and . _ / - and not end in /: $prefix" ;;
esac

# Prints the first entry on the way to $1 that a user other than root (or the
# one installing) could change: every existing folder there, and every link
# with the way it leads, must be theirs and writable by nobody else unless it
# is sticky. Prints nothing when the way is safe. ($2: links followed so far.)
first_unsafe() {
  local at up hops kinds
  hops=${2:-0}
  case $1 in
    /*) at=$1 ;;
    *) at=$PWD/$1 ;;
  esac
  set --
  while :; do
    if [ -L "$at" ] || [ -e "$at" ]; then set -- "$@" "$at"; fi
    up=${at%/*}
    [ -n "$up" ] || up=/
    [ "$up" != "$at" ] || break
    at=$up
  done
  [ $# -gt 0 ] || return 0
  # An entry that cannot be judged counts as unsafe.
  kinds=$(stat -c '%u %a %F' -- "$@") || { echo "$1"; return 0; }
  # Read from a here-document, as a pipe would cost two processes; exit ends
  # the command substitution that this runs in.
  {
    for entry in "$@"; do
      read -r owner mode kind || { echo "$entry"; exit 0; }
      if [ "$owner" != 0 ] && [ "$owner" != "$me" ]; then
        echo "$entry"
        exit 0
      fi
      if [ "$kind" = "symbolic link" ]; then
        [ "$hops" -lt 40 ] || { echo "$entry"; exit 0; }
        to=$(readlink -- "$entry")
        case $to in
          /*) ;;
          *) to=${entry%/*}/$to ;;
        esac
        found=$(first_unsafe "$to" $((hops + 1)))
        [ -z "$found" ] || { echo "$found"; exit 0; }
      elif [ $((0$mode & 022)) -ne 0 ] && [ $((0$mode & 01000)) -eq 0 ]; then
        echo "$entry"
        exit 0
      fi
    done
  } <<EOF
$kinds
EOF
}

refuse_unsafe() {
  for folder in "$@"; do
    unsafe=$(first_unsafe "$folder")
    [ -z "$unsafe" ] || fail "another user can change $unsafe, so nothing is installed into $folder"
  done
}

refuse_unsafe "$prefix" "$registry" "$applications" "$mime" "$icons"

# An existing folder is replaced only when it is an earlier installation.
if [ -e "$prefix" ] || [ -L "$prefix" ]; then
  if [ ! -f "$prefix/share/qrnse/installed-tree" ] && [ -n "$(ls -A "$prefix" 2>/dev/null || echo x)" ]; then
    fail "$prefix exists and is not an installation of Tavix(R) Quarnel; move it away first"
  fi
fi

parent=${prefix%/*}
[ -n "$parent" ] || parent=/
mkdir -p -- "$parent"
refuse_unsafe "$parent"
# One installation at a time beside the prefix (another waits): under this lock, what is
# found of an earlier one was left by an installer that was killed. An
# earlier installer moved the old tree to .qrnse-install.*/old before it put
# the new one in place; a kill in between left no installation, so that tree
# goes back first.
exec 9<"$parent"
flock 9
for left in "$parent"/.qrnse-install.*; do
  if [ -d "$left" ] && [ ! -L "$left" ] && [ "$(stat -c %u -- "$left")" = "$me" ]; then
    if [ ! -e "$prefix" ] && [ ! -L "$prefix" ] && [ -f "$left/old/share/qrnse/installed-tree" ]; then
      mv -T -- "$left/old" "$prefix"
      sync -- "$parent"
    fi
    rm -rf -- "$left"
  fi
done

staging=$(mktemp -d "$parent/.qrnse-install.XXXXXX")
mkdir -- "$staging/tree"
start=$(awk '/^__QRNSE_ARCHIVE_FOLLOWS__$/ { print NR + 1; exit }' "$0")
[ -n "$start" ] || fail "$0 carries no archive"
# head leaves the script's offset just past the lines it read (it is a file),
# so gzip reads the archive itself: no copy through a pipe, and tar's records
# of 1 MiB write each file in a few large writes. A pipeline answers only its
# last command, so gzip's refusal (a stream cut short or changed) leaves a
# mark beside the tree.
unpacked_stream() {
  head -n "$((start - 1))" >/dev/null && gzip -dc && return
  echo damaged >"$staging/damaged"
}
if ! unpacked_stream <"$0" | tar -xf - -b 2048 -B -C "$staging/tree" --no-same-owner ||
  [ -e "$staging/damaged" ]; then
  fail "the archive in $0 is damaged"
fi
for part in share/qrnse/installed-tree bin/qrn-swap-folders; do
  [ -f "$staging/tree/$part" ] || fail "the archive in $0 is not a Tavix(R) Quarnel tree"
done

# The desktop's folders, the program's icon sizes among them, are made before
# anything changes, and judged again once they exist.
icon_sizes=
for icon in "$staging/tree"/share/icons/hicolor/*/apps/qrnse.png; do
  [ -f "$icon" ] || fail "the archive in $0 carries no icon"
  size=${icon%/apps/qrnse.png}
  icon_sizes="$icon_sizes ${size##*/}"
done
set -- "$applications" "$mime/packages"
for size in $icon_sizes; do
  set -- "$@" "$icons/hicolor/$size/apps"
done
mkdir -p -- "$@"
refuse_unsafe "$@"

mkdir -p -- "$staging/tree/dos"
# What the builder put in dos/ ("DOS Location": the DOS tool) stays through
# the reinstall. It is copied, so the earlier installation that a failure
# brings back still holds it.
if [ -L "$prefix/dos" ]; then
  rm -rf -- "$staging/tree/dos" && cp -PR -- "$prefix/dos" "$staging/tree/dos" ||
    fail "the link $prefix/dos could not be kept"
elif [ -d "$prefix/dos" ]; then
  cp -PpR -- "$prefix/dos/." "$staging/tree/dos" || fail "the files in $prefix/dos could not be kept"
fi

# The new tree is on disk before it becomes current, and the swap after.
find "$staging/tree" \( -type f -o -type d \) -exec sync -- {} + || fail "the new tree could not be written to disk"
if [ -e "$prefix" ] || [ -L "$prefix" ]; then
  "$staging/tree/bin/qrn-swap-folders" "$staging/tree" "$prefix" || fail "$prefix could not be replaced"
  swapped=yes
else
  mv -T -- "$staging/tree" "$prefix"
fi
sync -- "$parent" || fail "$parent could not be written to disk"

"$prefix/bin/qrn-regsvr" --system "$prefix/lib/libQrnSEServer.so" >/dev/null || fail "the server did not register"
"$prefix/bin/qrn-regsvr" --system "$prefix/lib/libQrnFlexEngine.so" >/dev/null || fail "the module engine did not register"
"$prefix/bin/qrn-product-key" "$prefix/dos" || fail "the product key was not written"

# Writes standard input as the file $2 of folder $1, mode 0644, through a
# temporary file of its own there that is on disk before it takes the name:
# whatever stood at the name, a link included, is replaced, never followed.
# Under the folder's lock, a temporary found was left by a killed installer.
put_file() (
  folder=$1
  name=$2
  exec 8<"$folder"
  flock 8
  for left in "$folder/.$name".??????; do
    if [ -f "$left" ] && [ ! -L "$left" ] && [ "$(stat -c %u -- "$left")" = "$me" ]; then
      rm -f -- "$left"
    fi
  done
  new=$(mktemp -- "$folder/.$name.XXXXXX")
  if cat >"$new" && chmod 0644 -- "$new" && sync -- "$new" && mv -fT -- "$new" "$folder/$name" &&
    sync -- "$folder"; then
    exit 0
  fi
  rm -f -- "$new"
  exit 1
)

sed "s|@PREFIX@|$prefix|g" "$prefix/share/qrnse/qrnse.desktop.in" | put_file "$applications" qrnse.desktop ||
  fail "the desktop entry could not be written to $applications"
put_file "$mime/packages" qrnse-workspace.xml <"$prefix/share/qrnse/qrnse-workspace.xml" ||
  fail "the MIME type could not be written to $mime/packages"
# The program's icon, which the desktop entry and the MIME type name, goes into
# the desktop's icon theme; a theme cache there is brought up to date, and the
# folder's new time tells the desktop to look again.
for size in $icon_sizes; do
  put_file "$icons/hicolor/$size/apps" qrnse.png <"$prefix/share/icons/hicolor/$size/apps/qrnse.png" ||
    fail "the icon could not be written to $icons/hicolor/$size/apps"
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
