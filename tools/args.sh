# Sourced by the tools: answers -h/--help with the usage (exit 0) and refuses
# any argument that is not one of the known ones (usage on stderr, exit 2),
# before the tool does anything.
#   check_args "$usage" [KNOWN...] -- "$@"
check_args() {
  local usage=$1
  shift
  local known=()
  while [ "$1" != "--" ]; do
    known+=("$1")
    shift
  done
  shift
  local arg option ok
  for arg in "$@"; do
    case "$arg" in
      -h | --help) printf '%s\n' "$usage"; exit 0 ;;
    esac
  done
  for arg in "$@"; do
    ok=false
    for option in "${known[@]}"; do [ "$arg" = "$option" ] && ok=true; done
    if ! $ok; then
      echo "unknown argument: $arg" >&2
      printf '%s\n' "$usage" >&2
      exit 2
    fi
  done
}
