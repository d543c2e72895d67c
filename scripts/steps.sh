# Shared by scripts/run and scripts/test (sourced, not run): one short progress line per stage
# on stderr, the build's own output kept in a log beside the build tree and its errors shown
# when a stage fails. KORVASK_JOBS caps the parallelism (default: every core).
#
#   step_name=run          # the prefix of every line
#   step_jobs              # checks KORVASK_JOBS and sets $jobs
#   step_configure PRESET  # configures build/PRESET once
#   step_build PRESET [ARGS...]  # builds it, printing a count of the steps done

step_say() { printf '%s: %s\n' "${step_name:-build}" "$*" >&2; }

step_jobs() {
  jobs=${KORVASK_JOBS:-$(nproc)}
  if ! [[ $jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
    step_say "KORVASK_JOBS must be a whole number from 1 to 9999, not \"${KORVASK_JOBS}\""
    exit 2
  fi
}

# The last lines of a log, for a stage that failed before it printed anything better.
step_show_tail() {
  step_say "the last lines of $1:"
  tail -n 40 "$1" >&2
}

step_configure() {
  local preset=$1 log="build/$1.configure.log"
  [ -f "build/$preset/build.ninja" ] && return 0
  mkdir -p build
  step_say "configure ($preset)"
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    step_say "configuring $preset failed"
    step_show_tail "$log"
    exit 1
  fi
}

# Ninja's lines "[N/M] ..." become a count every tenth of the way; a failed build shows each
# failed command's output (the compiler's errors), at most 80 lines, and the full log's path.
step_build() {
  local preset=$1
  shift
  local log="build/$preset.build.log" start=$SECONDS status
  mkdir -p build
  step_say "build ($preset, $jobs jobs)"
  set +e
  cmake --build --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log" | awk -v tag="${step_name:-build}" '
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
      split(substr($0, 2, RLENGTH - 2), n, "/")
      if (n[2] > 0 && (int(n[1] * 10 / n[2]) > shown || n[1] == n[2])) {
        shown = int(n[1] * 10 / n[2])
        printf "%s: built %d of %d\n", tag, n[1], n[2] > "/dev/stderr"
        if (n[1] == n[2]) shown = 11
      }
    }'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    step_say "the build of $preset failed; the compiler said:"
    awk '/^FAILED: /{on=1} /^\[[0-9]+\/[0-9]+\]/{on=0} /^ninja: build stopped/{on=0} on' "$log" | head -n 80 >&2
    if ! grep -q '^FAILED: ' "$log"; then tail -n 40 "$log" >&2; fi
    step_say "the whole output is in $log"
    exit 1
  fi
  step_say "build ($preset) done in $((SECONDS - start)) s"
}
