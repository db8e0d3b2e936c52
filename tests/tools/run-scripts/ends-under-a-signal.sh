# shellcheck shell=bash
# A job that ends green, its clean-up slow: a process of the job takes SIGTERM
# for 3 s. Once that process has had its SIGTERM, the file $2 appears. Run
# from the checkout $1.
#
#   bash ends-under-a-signal.sh ROOT ENDING
set -euo pipefail
cd "$1"
# shellcheck source=tools/run-setup.sh
. tools/run-setup.sh
pids=()
velka_take_endings
# One process, no children of its own: once it is killed nothing of it runs.
# shellcheck disable=SC2016 # perl's own
perl -e '$SIG{TERM} = sub { open(my $f, ">", $ARGV[0]) }; open(my $r, ">", "$ARGV[0].ready"); close($r); sleep 1 while 1' "$2" &
pids+=($!)
while [ ! -e "$2.ready" ]; do sleep 0.01; done
velka_finish
