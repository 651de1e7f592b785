#!/bin/sh
# Installer of Tavix(R) Quarnel: a tar.gz of the installed tree follows the
# marker line below. Run as root; QRN_INSTALL_PREFIX (default /opt/qrnse),
# QRN_SYSTEM_REGISTRY_FILE (default /etc/qrnse/registry), QRN_APPLICATIONS_DIR
# (default /usr/local/share/applications), QRN_MIME_DIR (default
# /usr/local/share/mime) and QRN_ICONS_DIR (default /usr/local/share/icons)
# say where things go; QRN_INSTALL_LOCK_SECONDS (default 30) how long it waits
# for another installation's lock.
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
lock_seconds=${QRN_INSTALL_LOCK_SECONDS:-30}
me=$(id -u)
nl='
'
# The lock file of the installations beside a prefix, and of each desktop folder.
lock_name=.qrnse-installer.lock

fail() {
  echo "Tavix(R) Quarnel installer: $*" >&2
  exit 1
}

# Until the installation is complete, an earlier one swapped out goes back,
# but only while the two trees are the very ones this run swapped: the earlier
# one it judged and the new one it unpacked. The launcher's copy of this
# script, in a folder of its own, goes in any case.
staging=
swapped=no
installed=no
finish() {
  if [ -n "$staging" ]; then
    if [ "$installed" != yes ] && [ "$swapped" = yes ]; then
      if [ "$(stat -c %d:%i -- "$staging/tree" 2>/dev/null)" != "$earlier_tree" ] ||
        [ "$(stat -c %d:%i -- "$prefix" 2>/dev/null)" != "$new_tree" ]; then
        echo "Tavix(R) Quarnel installer: $prefix or $staging/tree is no longer the tree this installer put there, so nothing is swapped back; the earlier installation was left in $staging/tree" >&2
        staging=
      elif ! { "$prefix/bin/qrn-swap-folders" "$staging/tree" "$prefix" && sync -- "$parent"; }; then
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
case $lock_seconds in
  '' | *[!0-9]*) fail "QRN_INSTALL_LOCK_SECONDS must be a whole number of seconds: $lock_seconds" ;;
esac

# Whether the group $1 may write in what user $2 owns and nobody else gains by
# it: no other account has it as its own group, and its member list is empty
# or names the owner alone. A group the system does not know counts as others'.
group_is_owners_alone() {
  local entry owner_name member accounts
  entry=$(getent group "$1") || return 1
  owner_name=$(getent passwd "$2" | cut -d: -f1) || owner_name=
  for member in $(echo "${entry##*:}" | tr , ' '); do
    [ "$member" = "$owner_name" ] || return 1
  done
  # Accounts that cannot be listed to their end could hide another member.
  accounts=$(getent passwd) || return 1
  [ -z "$(printf '%s\n' "$accounts" | awk -F: -v group="$1" -v owner="$owner_name" '$4 == group && $1 != owner { print; exit }')" ]
}

# Sets fault to why a user other than the installing one could change an
# entry, from its owner, group, mode and kind (stat's %u %g %a %F), with what
# to do about it; to nothing when nobody else can. Root installs only where
# root alone adds names or writes: the sticky bit guards a user's own files,
# not root's install.
entry_fault() {
  fault=
  if [ "$1" != 0 ] && [ "$1" != "$me" ]; then
    fault="it belongs to another user (uid $1): give it to $owner_hint (chown $owner_hint) or use another folder"
  elif [ "$4" = "symbolic link" ]; then
    return 0
  elif [ $((0$3 & 01000)) -ne 0 ]; then
    if [ "$me" = 0 ] && [ $((0$3 & 002)) -ne 0 ]; then
      fault="every user may add names to it (mode $(printf %04o "$((0$3))"); the sticky bit keeps a user's own files, not root's installation): take that away (chmod o-w) or use a folder outside it"
    fi
    [ "$me" = 0 ] || return 0
  elif [ $((0$3 & 002)) -ne 0 ]; then
    fault="every user may write in it (mode $(printf %04o "$((0$3))")): take that away (chmod o-w) or use another folder"
  fi
  if [ -z "$fault" ] && [ $(((0$3 & 022) == 020)) = 1 ] && ! group_is_owners_alone "$2" "$1"; then
    fault="its group (gid $2) may write in it and is not its owner's alone (mode $(printf %04o "$((0$3))")): take that away (chmod g-w) or use another folder"
  fi
}
if [ "$me" = 0 ]; then owner_hint=root; else owner_hint=$me; fi

# Prints why, and then the first entry on the way to $1 that a user other
# than root (or the one installing) could change: every existing folder
# there, and every link with the way it leads. Prints nothing when the way is
# safe. ($2: links followed so far.)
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
  kinds=$(stat -c '%u %g %a %F' -- "$@") || { printf '%s\n%s' "it cannot be judged" "$1"; return 0; }
  # Read from a here-document, as a pipe would cost two processes; exit ends
  # the command substitution that this runs in.
  {
    for entry in "$@"; do
      read -r owner group mode kind || { printf '%s\n%s' "it cannot be judged" "$entry"; exit 0; }
      entry_fault "$owner" "$group" "$mode" "$kind"
      [ -z "$fault" ] || { printf '%s\n%s' "$fault" "$entry"; exit 0; }
      if [ "$kind" = "symbolic link" ]; then
        [ "$hops" -lt 40 ] || { printf '%s\n%s' "it leads through too many links" "$entry"; exit 0; }
        to=$(readlink -- "$entry")
        case $to in
          /*) ;;
          *) to=${entry%/*}/$to ;;
        esac
        found=$(first_unsafe "$to" $((hops + 1)))
        [ -z "$found" ] || { echo "$found"; exit 0; }
      fi
    done
  } <<EOF
$kinds
EOF
}

# Fails naming the entry that first_unsafe printed ($1), what is not done for
# it ($2) and why.
blame() {
  fail "another user can change ${1#*"$nl"}, $2: ${1%%"$nl"*}"
}

refuse_unsafe() {
  for folder in "$@"; do
    unsafe=$(first_unsafe "$folder")
    [ -z "$unsafe" ] || blame "$unsafe" "so nothing is installed into $folder"
  done
}

# An existing prefix is an earlier installation only when it and its marker
# are the installing user's own; what the builder put in its dos/ is kept
# only when no other user could have put it there: a link there is judged
# with the way it leads, a folder with everything in it.
judge_earlier_installation() {
  local owner entry kind expected suspects fault
  [ -e "$prefix" ] || [ -L "$prefix" ] || return 0
  [ -d "$prefix" ] || fail "$prefix exists and is not an installation of Tavix(R) Quarnel; move it away first"
  owner=$(stat -L -c %u -- "$prefix")
  [ "$owner" = "$me" ] ||
    fail "$prefix belongs to another user (uid $owner), so it is not taken as an earlier installation; move it away first"
  if [ ! -e "$prefix/share/qrnse/installed-tree" ] && [ ! -L "$prefix/share/qrnse/installed-tree" ]; then
    [ -z "$(ls -A -- "$prefix" 2>/dev/null || echo x)" ] ||
      fail "$prefix exists and is not an installation of Tavix(R) Quarnel; move it away first"
    return 0
  fi
  for entry in share:directory share/qrnse:directory share/qrnse/installed-tree:file; do
    expected=${entry#*:}
    entry=$prefix/${entry%:*}
    kind=$(stat -c '%u %F' -- "$entry") || kind=unknown
    case "$expected $kind" in
      "directory $me directory" | "file $me regular file" | "file $me regular empty file") ;;
      *) fail "$entry is not a $expected of the installing user's own ($kind), so $prefix is not taken as an earlier installation; move it away first" ;;
    esac
  done

  if [ -L "$prefix/dos" ]; then
    fault=$(first_unsafe "$prefix/dos")
    [ -z "$fault" ] || blame "$fault" "so the DOS files that $prefix/dos leads to are not kept"
  elif [ -d "$prefix/dos" ]; then
    # Entries of another user's, and entries someone may write, are judged in full.
    suspects=$(find "$prefix/dos" \( ! -user "$me" -o ! -type l -perm /022 \) -printf '%U %G %m %y %p\n') ||
      fail "the files in $prefix/dos cannot be judged, so they are not kept; make them readable by $owner_hint"
    while read -r owner group mode kind entry; do
      [ -n "$owner" ] || continue
      [ "$kind" != l ] || kind="symbolic link"
      entry_fault "$owner" "$group" "$mode" "$kind"
      [ -z "$fault" ] || blame "$fault$nl$entry" "so the DOS files in $prefix/dos are not kept"
    done <<EOF
$suspects
EOF
  fi
}

# The lock file $1, made for the installer alone (mode 0600, with O_EXCL, so
# never through a link) when it is missing. Anything else found at its name is
# refused, never opened: a link, a pipe, a file of another user's.
judge_lock_file() {
  local kind
  [ -e "$1" ] || [ -L "$1" ] || (umask 077 && dd if=/dev/null of="$1" conv=excl status=none 2>/dev/null) || true
  kind=$(stat -c '%u %a %h %F' -- "$1") || fail "the lock file $1 could not be made; make $owner_hint able to write in ${1%/*}"
  case $kind in
    "$me 600 1 regular file" | "$me 600 1 regular empty file") ;;
    *) fail "$1 is not this installer's lock file (owner, mode, links and kind: $kind); have it removed (by its owner or root) and install again" ;;
  esac
}

# Judges the lock file $1 opened as the descriptor $2: the very file judged at
# the name, none other swapped in.
judge_opened_lock() {
  [ "$(stat -L -c '%d:%i %u %a %h' -- "/dev/fd/$2")" = "$(stat -c '%d:%i %u %a %h' -- "$1")" ] ||
    fail "the lock file $1 changed while it was opened; install again"
}

refuse_unsafe "$prefix" "$registry" "$applications" "$mime" "$icons"
judge_earlier_installation

parent=${prefix%/*}
[ -n "$parent" ] || parent=/
mkdir -p -- "$parent"
refuse_unsafe "$parent"
# One installation at a time beside the prefix (another waits, for a while):
# under this lock, what is found of an earlier one was left by an installer
# that was killed. An earlier installer moved the old tree to
# .qrnse-install.*/old before it put the new one in place; a kill in between
# left no installation, so that tree goes back first.
judge_lock_file "$parent/$lock_name"
exec 9<"$parent/$lock_name"
judge_opened_lock "$parent/$lock_name" 9
flock -w "$lock_seconds" 9 ||
  fail "waited $lock_seconds s for $parent/$lock_name, which another installation beside $prefix holds; nothing was changed: install again once it has ended"
for left in "$parent"/.qrnse-install.*; do
  if [ -d "$left" ] && [ ! -L "$left" ] && [ "$(stat -c %u -- "$left")" = "$me" ]; then
    if [ ! -e "$prefix" ] && [ ! -L "$prefix" ] && [ -f "$left/old/share/qrnse/installed-tree" ]; then
      mv -T -- "$left/old" "$prefix"
      sync -- "$parent"
    fi
    rm -rf -- "$left"
  fi
done
# What was judged before the lock may have changed until it was held.
refuse_unsafe "$prefix"
judge_earlier_installation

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
# What the builder put in dos/ ("DOS Location": the DOS tool), judged under
# the lock above, stays through the reinstall. It is copied, so the earlier
# installation that a failure brings back still holds it.
if [ -L "$prefix/dos" ]; then
  rm -rf -- "$staging/tree/dos" && cp -PR -- "$prefix/dos" "$staging/tree/dos" ||
    fail "the link $prefix/dos could not be kept"
elif [ -d "$prefix/dos" ]; then
  cp -PpR -- "$prefix/dos/." "$staging/tree/dos" || fail "the files in $prefix/dos could not be kept"
fi

# The new tree is on disk before it becomes current, and the swap after.
find "$staging/tree" \( -type f -o -type d \) -exec sync -- {} + || fail "the new tree could not be written to disk"
if [ -e "$prefix" ] || [ -L "$prefix" ]; then
  earlier_tree=$(stat -c %d:%i -- "$prefix")
  new_tree=$(stat -c %d:%i -- "$staging/tree")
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
  judge_lock_file "$folder/$lock_name"
  exec 8<"$folder/$lock_name"
  judge_opened_lock "$folder/$lock_name" 8
  flock -w "$lock_seconds" 8 ||
    fail "waited $lock_seconds s for $folder/$lock_name, which another installation writing into $folder holds"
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
