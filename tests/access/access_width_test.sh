#!/usr/bin/env bash
# Proves the width of every access memquill makes to device memory, which a file standing in
# for /dev/mem cannot tell: a 32-bit load and four byte loads read the same bytes.
#  1. In the shipped binary, each access routine is one load or store of its own width (the
#     disassembly, Intel syntax, names the operand's size), then a return.
#  2. Under the debugger, the unit test that reads a table at each width and writes a unit at
#     each width calls exactly the routine of that width, once per unit, in ascending address
#     order, and nothing else: 256 byte loads, 128 16-bit, 64 32-bit, 32 64-bit loads, then
#     one store of each width.
#  3. The same for the screen's road: the Memory page's table at each width (F3), a 64-bit
#     write through the change-value dialog and its undo (F7), each read again after.
set -euo pipefail
binary=$1 unit_tests=$2
status=0

declare -A size=([8]=BYTE [16]=WORD [32]=DWORD [64]=QWORD)
for bits in 8 16 32 64; do
  for kind in load store; do
    name=memquill_${kind}${bits}
    body=$(objdump -d -M intel --no-show-raw-insn "--disassemble=$name" "$binary" |
           awk -v name="<$name>:" '$2 == name {on = 1; next} on && NF == 0 {exit} on {$1 = ""; print}')
    accesses=$(grep -c 'PTR \[' <<<"$body" || true)
    wanted=$(grep -c "${size[$bits]} PTR \[rdi\]" <<<"$body" || true)
    instructions=$(grep -c . <<<"$body" || true)
    if [ "$accesses" -ne 1 ] || [ "$wanted" -ne 1 ] || [ "$instructions" -ne 2 ]; then
      echo "FAIL: $name is not one ${size[$bits]} access and a return:" >&2
      echo "$body" >&2
      status=1
    fi
  done
done

script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo 'set pagination off'
  for bits in 8 16 32 64; do
    for kind in load store; do
      printf 'break memquill_%s%s\ncommands\nsilent\nprintf "%s%s %%x\\n", (unsigned long)$rdi & 0xfff\ncontinue\nend\n' \
        "$kind" "$bits" "$kind" "$bits"
    done
  done
  echo 'run'
} >"$script"
# The routine and page offset of every device access the test `$1` makes, in order.
trace() {
  gdb -batch -nx -x "$script" --args "$unit_tests" "--gtest_filter=PhysicalMemory.$1" 2>&1 |
    grep -E '^(load|store)[0-9]+ [0-9a-f]+$'
}
# One load of `bytes` per unit of a 256-byte table from page offset `start`.
table() {
  local bytes=$1 start=$2 k
  for ((k = 0; k < 256 / bytes; k++)); do
    printf 'load%d %x\n' $((8 * bytes)) $(((start + k * bytes) & 0xFFF))
  done
}
compare() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: the accesses the debugger saw differ from one per unit, ascending:" >&2
    diff <(echo "$2") <(echo "$3") | head -20 >&2
    status=1
  fi
}

expected=$(
  for bytes in 1 2 4 8; do table "$bytes" 0xF80; done
  for bytes in 1 2 4 8; do
    printf 'store%d %x\n' $((8 * bytes)) $((0x1000 - bytes))
  done
)
compare "physical memory" "$expected" \
  "$(trace UnitsOfEachWidthAreReadAcrossAPageEndAndWrittenAlone)"

expected=$(
  for bytes in 1 2 4 8; do table "$bytes" 0; done
  for write in 1 2; do  # the dialog's write, then the undo, each with the table's read
    printf 'store64 10\n'
    table 8 0
  done
)
compare "the screen" "$expected" "$(trace TheScreenReadsAndWritesThroughUnitsOfItsWidth)"
exit "$status"
