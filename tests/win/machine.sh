# shellcheck shell=bash
# What the Windows gate asks of the machine it runs on (sourced by tests/win/run
# and by its test, tests/win/machine-test; needs neither Wine nor mingw-w64):
#   win_write_probe <file>        a tiny 32-bit program that exits 42
#   win_runs_32bit <probe>        whether this machine runs 32-bit programs
#   win_loader <arch> [wine dir]  the Wine loader for that architecture's programs

# Some kernels are built without 32-bit support: there even the dynamic loader
# of an i386 program fails with "Exec format error". The only sure answer is to
# run one, and it has to be one that needs no i386 package: a static ELF32 of
# 93 bytes, one load segment whose code is exit(42) through int 0x80.
win_write_probe() {
  local bytes=(
    # ELF header: 32-bit, little endian, executable, i386, entry 0x08048054
    7f 45 4c 46 01 01 01 00 00 00 00 00 00 00 00 00 02 00 03 00 01 00 00 00
    54 80 04 08 34 00 00 00 00 00 00 00 00 00 00 00 34 00 20 00 01 00 00 00 00 00 00 00
    # program header: load the whole 93-byte file at 0x08048000, read and execute
    01 00 00 00 00 00 00 00 00 80 04 08 00 80 04 08 5d 00 00 00 5d 00 00 00 05 00 00 00 00 10 00 00
    # xor eax, eax; inc eax (exit); xor ebx, ebx; mov bl, 42; int 0x80
    31 c0 40 31 db b3 2a cd 80
  )
  # shellcheck disable=SC2059  # the bytes are the format, built from hex just above
  printf "$(printf '\\x%s' "${bytes[@]}")" >"$1"
  chmod +x "$1"
}

# D3D_NO_32BIT=1 answers no without asking, to try the gate as such a machine.
win_runs_32bit() {
  [[ ${D3D_NO_32BIT:-} == 1 ]] && return 1
  local status=0
  "$1" 2>/dev/null || status=$?
  [[ $status -eq 42 ]]
}

# x86_64 runs through the 64-bit loader itself, never Debian's `wine` wrapper:
# with the 32-bit Wine installed the wrapper always starts the 32-bit loader,
# which cannot start at all where 32-bit programs do not run (and Debian puts
# no wine64 on PATH). Nothing else serves: a missing loader is an error.
win_loader() {
  local arch=$1 dir=${2:-/usr/lib/wine} name
  case $arch in
    x86_64) name=wine64 ;;
    i686) name=wine ;;
    *) echo "win_loader: no architecture '$arch'" >&2; return 2 ;;
  esac
  if [[ -x $dir/$name ]]; then
    echo "$dir/$name"
  else
    echo "win_loader: no Wine loader for $arch ($dir/$name)" >&2
    return 1
  fi
}
