# shellcheck shell=bash
# A job's ending while its program takes its time to stop: the program, a
# stand-in, notes each SIGTERM it gets (FOLDER/term-1, FOLDER/term-2) and
# ends once FOLDER/go appears after the first, or at the second. The job
# writes a line every 50 ms until a signal or its reader gone ends it; with
# "download" velka-sim's log shows a firmware download begun and not ended.
# Its bash trace is FOLDER/xtrace. Run from the checkout ROOT.
#
#   bash stops-a-program.sh ROOT FOLDER {download|none}   FOLDER/ready once the program runs
set -euo pipefail
cd "$1"
# shellcheck source=tools/run-setup.sh
. tools/run-setup.sh
folder=$2
job=stops-a-program
run=$folder
pids=()
: >"$run/velka-sim.log"
if [ "$3" = download ]; then
    echo "firmware information: size 100000, CRC 1234, block size 128" >"$run/velka-sim.log"
fi
velka_take_endings
velka_make_sockets
# shellcheck disable=SC2016 # perl's own
apart -d program perl -e 'my ($f, $n) = ($ARGV[0], 0);
    $SIG{TERM} = sub { $n++; open(my $h, ">", "$f/term-$n"); close($h); exit 0 if $n > 1 };
    open(my $r, ">", "$f/ready"); close($r);
    select(undef, undef, undef, 0.05) until $n > 0 && -e "$f/go";' "$folder"
program_name="a stand-in"
exec {trace}>"$folder/xtrace"
BASH_XTRACEFD=$trace
set -x
while :; do
    velka_say "talking"
    sleep 0.05
done
