#!/usr/bin/env bash
# The kill points and lost connections of the windows' actions (the orvel-reliability program):
# prints "kill_points: S of T", "lost_connection: S of T" and "silent_link: S of T" on stdout, a
# line per failed point on stderr, and exits non-zero when a point failed. Takes a few minutes.
#
#   tests/reliability/kill_points.sh [action-name-part...]
#
# The server and build conventions are harness.sh's.
exec "$(dirname "$0")/harness.sh" orvel-reliability "$@"
