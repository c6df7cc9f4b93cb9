# Shared by the build scripts: where things are, how CMake is called and how the compiler cache is shared.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# One compiler cache for every checkout of the kit on this machine: paths below the project's root are hashed
# relative to it and the working folder is left out of the debug information's hash, so that a clone in
# another folder compiles nothing that this one compiled. The cache holds the sanitizer, thread-sanitizer,
# release and demo builds together. The settings go into the build tree's compiler launcher, so that every
# later build of the tree (ninja or cmake --build from any shell) uses them too.
cache_settings=("CCACHE_BASEDIR=$root" CCACHE_NOHASHDIR=1
                CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                "CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}")

configure() {
  local build_dir="$1"; shift
  local launcher=()
  if command -v ccache >/dev/null; then
    local compiler
    compiler=$(IFS=';'; echo "env;${cache_settings[*]};ccache")
    launcher=("-DCMAKE_C_COMPILER_LAUNCHER=$compiler" "-DCMAKE_CXX_COMPILER_LAUNCHER=$compiler")
  fi
  cmake -S "$root" -B "$build_dir" -G Ninja "${launcher[@]}" "$@"
}

# phase NAME COMMAND...: runs a step of a script and prints how long it took.
phase() {
  local name="$1"; shift
  local start=$SECONDS status=0
  "$@" || status=$?
  printf '== %s: %dm%02ds\n' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60))
  return "$status"
}

# The compilations of this run are logged apart from the cache's shared counters, which other builds on the
# machine move too; cache_report prints how many of them the cache served.
cache_begin() {
  mkdir -p "$root/build"
  export CCACHE_STATSLOG="$root/build/ccache-stats.log"
  : >"$CCACHE_STATSLOG"
}

cache_report() {
  [[ -f "${CCACHE_STATSLOG:-}" ]] || return 0
  awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits++ }
    $1 == "cache_miss" { misses++ }
    END { total = hits + misses
          if (total) printf "== compiler cache: %d of %d compilations hit (%.1f%%)\n", hits, total, 100 * hits / total
          else print "== compiler cache: nothing compiled" }' "$CCACHE_STATSLOG"
}
