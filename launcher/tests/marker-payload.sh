#!/bin/sh
# The test launchers' installer: proves that it was started, as itself, and
# what it was told of its file.
printf '%s\n%s\n' "$0" "${QRN_INSTALLER_PAYLOAD:-}" >"$QRN_TEST_MARKER"
