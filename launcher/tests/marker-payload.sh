#!/bin/sh
# The test launchers' installer: proves that it was started, as itself.
printf '%s\n' "$0" >"$QRN_TEST_MARKER"
