#!/usr/bin/env bash
# Group play over the network in a box (scripts/lan.sh), as players start it: 4 hosts with 5 %
# of the datagrams lost and 40 +- 20 ms of delay play a game to a win, lose a player's link for
# 10 s and the host's for good; then 8 hosts fill a room of 8 whose lists are longer than the
# 1500-byte MTU. Where namespaces cannot be made here (not root, no `ip netns`, no nftables or
# vde2), it says so on one line and succeeds.
#   usage: lan_test.sh LOTERIA_BINARY
set -uo pipefail

binary=${1:?usage: lan_test.sh LOTERIA_BINARY}
here=$(cd "$(dirname "$0")/.." && pwd)

skip() {
  echo "lan test: skipped, $*"
  exit 0
}
[[ $(id -u) -eq 0 ]] || skip "not root (network namespaces need it)"
for tool in ip nft vde_switch wirefilter python3; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
probe="lanprobe$$"
ip netns add "$probe" 2>/dev/null || skip "this machine cannot make network namespaces"
ip netns del "$probe"

started=$SECONDS
"$here/scripts/lan.sh" --hosts 4 --loss 5 --delay 40 --jitter 20 -- \
  python3 "$here/scripts/lan_play.py" four "$binary" || { echo "lan test: FAIL (4 hosts)"; exit 1; }
"$here/scripts/lan.sh" --hosts 8 --loss 5 --delay 40 --jitter 20 --mtu 1500 -- \
  python3 "$here/scripts/lan_play.py" full-room "$binary" || { echo "lan test: FAIL (a room of 8)"; exit 1; }
echo "lan test: ok, 4 and 8 hosts over the bed in $((SECONDS - started)) s"
