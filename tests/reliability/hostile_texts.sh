#!/usr/bin/env bash
# Hostile texts through the search boxes and text boxes of the windows, and hostile numbers
# through their number boxes (the orvel-hostile-texts program): prints "hostile_texts: S of T"
# (boxes x texts) and "hostile_numbers: S of T" (number boxes x numbers) on stdout, a line per
# failed case on stderr, and exits non-zero when a case failed. Takes a few minutes.
#
# The server and build conventions are harness.sh's.
exec "$(dirname "$0")/harness.sh" orvel-hostile-texts
