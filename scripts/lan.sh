#!/usr/bin/env bash
# A network in a box for group play: N hosts, each a network namespace of its own with one
# interface (eth0) on a bridge inside a namespace of the bed's own, addresses in 198.18.0.0/24,
# no default route and nothing joined to any real interface, so that no datagram can leave it.
#
#   scripts/lan.sh [options] -- COMMAND [ARGS...]    makes the bed, runs COMMAND, tears it down
#     --hosts N            hosts (1 to 200; default 4)
#     --loss PCT           datagrams to port 7000 lost at every host, in percent (nftables)
#     --loss-host I:PCT    the same at host I only (may be given again)
#     --delay MS           one-way delay of every datagram a host sends (vde2's wirefilter)
#     --jitter MS          that delay varies by up to this much either way
#     --mtu BYTES          every link's MTU (default 1500)
#     --name NAME          the bed's name (default lan<pid>); its namespaces are NAME-bed, NAME-hI
#
# While COMMAND runs, LAN_BED (the name), LAN_HOSTS, LAN_PREFIX (198.18.0.) and LAN_SH (this
# script) are set, and these act on the bed from inside it:
#   scripts/lan.sh link NAME I down|up     host I's link goes down or comes back
#   scripts/lan.sh addr NAME I ADDRESS     host I's address changes to ADDRESS (in 198.18.0.0/24)
#   scripts/lan.sh loss NAME I PCT         host I's loss changes
#   scripts/lan.sh exec NAME I CMD...      runs CMD on host I
#   scripts/lan.sh sent NAME I             "DATAGRAMS BYTES" host I sent to port 7000 so far
# Host I has the address 198.18.0.(10+I) and the MAC 02:18:00:00:00:(I in hex).
#
# The bed refuses to start if any of its namespaces has a route out of 198.18.0.0/24. A counter
# in this machine's own namespace counts every datagram to port 7000 sent out of any interface
# but loopback during the run; if it counted one, the run fails. Everything is torn down on
# exit, on failure and on interrupt. Needs root, iproute2, nftables and vde2.
set -euo pipefail

prefix=198.18.0.
state_root=/tmp/loteria-lan

die() {
  echo "lan: $*" >&2
  exit 1
}

ns_host() { echo "$1-h$2"; }
address_of() { echo "$prefix$((10 + $2))"; }
mac_of() { printf '02:18:00:00:00:%02x' "$2"; }

# Loss at one host: datagrams to port 7000 that reach it are dropped at random.
set_loss() {
  local ns=$1 pct=$2
  nft -f - <<EOF
table inet lanloss
delete table inet lanloss
table inet lanloss {
  chain input {
    type filter hook input priority 0;
    udp dport 7000 numgen random mod 10000 < $(awk -v p="$pct" 'BEGIN { printf "%d", p * 100 }') drop
  }
}
EOF
}

# What leaves a host for port 7000, and the fragments that reach it (before reassembly).
count_host() {
  nft -f - <<'EOF'
table inet lancount {
  chain output {
    type filter hook output priority 0;
    udp dport 7000 counter name sent
  }
  counter sent {}
  counter fragments {}
  chain prerouting {
    type filter hook prerouting priority -450;
    ip frag-off & 0x1fff != 0 counter name fragments
  }
}
EOF
}

# ---- actions on a running bed ----
if [[ $# -ge 1 && $1 != -* ]]; then
  action=$1
  bed=${2:?bed name}
  host=${3:?host number}
  ns=$(ns_host "$bed" "$host")
  ip netns list | grep -qw "$ns" || die "no host $host in bed $bed"
  case $action in
    link)
      ip -n "$ns" link set eth0 "${4:?down or up}"
      ;;
    addr)
      new=${4:?address}
      [[ $new == "$prefix"* ]] || die "an address of the bed is in ${prefix}0/24"
      old=$(ip -n "$ns" -4 -o addr show dev eth0 | awk '{ print $4 }' | cut -d/ -f1)
      # The old one goes first: the kernel deletes the secondaries of a deleted primary.
      ip -n "$ns" addr del "$old/24" dev eth0
      ip -n "$ns" addr add "$new/24" dev eth0
      for other in $(ip netns list | awk '{ print $1 }' | grep "^$bed-h"); do
        [[ $other == "$ns" ]] && continue
        ip -n "$other" neigh del "$old" dev eth0 2>/dev/null || true
        ip -n "$other" neigh replace "$new" lladdr "$(mac_of "$bed" "$host")" dev eth0 nud permanent
      done
      ;;
    loss)
      ip netns exec "$ns" bash -c "$(declare -f set_loss); set_loss $ns ${4:?percent}"
      ;;
    exec)
      shift 3
      exec ip netns exec "$ns" "$@"
      ;;
    sent)
      ip netns exec "$ns" nft list counter inet lancount sent |
        awk '/packets/ { print $2, $4 }'
      ;;
    fragments)
      ip netns exec "$ns" nft list counter inet lancount fragments | awk '/packets/ { print $2 }'
      ;;
    *)
      die "unknown action $action"
      ;;
  esac
  exit 0
fi

# ---- a run ----
hosts=4
loss=0
delay=0
jitter=0
mtu=1500
bed="lan$$"
declare -A host_loss=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --hosts) hosts=$2; shift 2 ;;
    --loss) loss=$2; shift 2 ;;
    --loss-host) host_loss[${2%%:*}]=${2#*:}; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --jitter) jitter=$2; shift 2 ;;
    --mtu) mtu=$2; shift 2 ;;
    --name) bed=$2; shift 2 ;;
    --) shift; break ;;
    *) die "unknown option $1 (see the top of $0)" ;;
  esac
done
[[ $# -ge 1 ]] || die "no command to run in the bed"
[[ $(id -u) -eq 0 ]] || die "needs root (network namespaces)"
for tool in ip nft vde_switch wirefilter; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool is not installed (scripts/install-deps.sh)"
done
((hosts >= 1 && hosts <= 200)) || die "--hosts takes 1 to 200"
[[ $bed =~ ^[a-z0-9]{1,12}$ ]] || die "a bed's name is 1 to 12 lower-case letters and digits"

hub="$bed-bed"
dir="$state_root/$bed"
guard="languard_$bed"

teardown() {
  local rc=$?
  trap - EXIT INT TERM HUP
  # Every process the bed started, or that runs in one of its namespaces, by its id.
  for ns in $(ip netns list 2>/dev/null | awk '{ print $1 }' | grep "^$bed-"); do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  done
  sleep 0.2
  for ns in $(ip netns list 2>/dev/null | awk '{ print $1 }' | grep "^$bed-"); do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
  # Datagrams to port 7000 that went out of one of this machine's real interfaces.
  local leaked
  leaked=$(nft list counter inet "$guard" leaked 2>/dev/null | awk '/packets/ { print $2 }')
  nft delete table inet "$guard" 2>/dev/null || true
  rm -rf "$dir"
  if [[ -n $leaked && $leaked != 0 ]]; then
    echo "lan: FAIL: $leaked datagrams to port 7000 left through this machine's own interfaces" >&2
    rc=1
  elif [[ -z $leaked ]]; then
    echo "lan: FAIL: the counter of this machine's own interfaces was not read" >&2
    rc=1
  fi
  exit "$rc"
}
trap teardown EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

ip netns list | grep -q "^$bed-" && die "a bed named $bed is already up"
mkdir -p "$dir"

# The counter on this machine's own interfaces (everything but loopback), from now on.
nft -f - <<EOF
table inet $guard {
  counter leaked {}
  chain output {
    type filter hook output priority 0;
    oifname != "lo" udp dport 7000 counter name leaked
  }
  chain forward {
    type filter hook forward priority 0;
    udp dport 7000 counter name leaked
  }
}
EOF

ip netns add "$hub"
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 mtu "$mtu" up

for ((i = 1; i <= hosts; i++)); do
  ns=$(ns_host "$bed" "$i")
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  # The host's end is made inside the bed's namespace and moved into the host's.
  ip -n "$hub" link add "h$i" mtu "$mtu" type veth peer name eth0 mtu "$mtu" netns "$ns"
  ip -n "$ns" link set eth0 address "$(mac_of "$bed" "$i")"
  ip -n "$ns" addr add "$(address_of "$bed" "$i")/24" dev eth0
  ip -n "$ns" link set eth0 up
  ip netns exec "$ns" bash -c "$(declare -f count_host); count_host"
  pct=${host_loss[$i]:-$loss}
  if [[ $pct != 0 ]]; then
    ip netns exec "$ns" bash -c "$(declare -f set_loss); set_loss $ns $pct"
  fi
  if [[ $delay != 0 || $jitter != 0 ]]; then
    # host -> h$i -> bridge p$i -> tap a$i -> vde hub -> wirefilter -> tap w$i -> br0.
    # The delay is on what the host sends (left to right), so host to host it is met once.
    ip -n "$hub" link add "p$i" type bridge
    ip -n "$hub" link set "p$i" mtu "$mtu" up
    ip -n "$hub" link set "h$i" master "p$i" up
    ip netns exec "$hub" vde_switch --daemon --hub --tap "a$i" --sock "$dir/s$i" \
      --pidfile "$dir/s$i.pid" </dev/null >"$dir/s$i.log" 2>&1
    for _ in $(seq 100); do [[ -S $dir/s$i/ctl ]] && break; sleep 0.05; done
    ip netns exec "$hub" setsid -f sh -c \
      "sleep infinity | exec wirefilter -v '$dir/s$i:tap://w$i' -d 'LR$delay+${jitter}U'" \
      </dev/null >"$dir/w$i.log" 2>&1
    for _ in $(seq 100); do ip -n "$hub" link show "w$i" >/dev/null 2>&1 && break; sleep 0.05; done
    ip -n "$hub" link set "a$i" mtu "$mtu" master "p$i" up || die "host $i: no vde tap"
    ip -n "$hub" link set "w$i" mtu "$mtu" master br0 up || die "host $i: no wirefilter tap"
  else
    ip -n "$hub" link set "h$i" master br0 up
  fi
done

# Every host knows every other's MAC: no ARP to lose or hold up on a lossy, slow bed.
for ((i = 1; i <= hosts; i++)); do
  for ((j = 1; j <= hosts; j++)); do
    ((i == j)) && continue
    ip -n "$(ns_host "$bed" "$i")" neigh replace "$(address_of "$bed" "$j")" \
      lladdr "$(mac_of "$bed" "$j")" dev eth0 nud permanent
  done
done

# No way out: no namespace of the bed has a route but the bed's own /24, none can reach an
# address outside it, and the bed's bridges hold only the bed's own links.
for ns in "$hub" $(for ((i = 1; i <= hosts; i++)); do ns_host "$bed" "$i"; done); do
  routes=$(ip -n "$ns" -4 route show table all | grep -v "^local \|^broadcast \|^${prefix}0/24 " || true)
  [[ -z $routes ]] || die "$ns has a route out: $routes"
  [[ -z $(ip -n "$ns" -6 route show | grep -v "^fe80::/64 \|^multicast " || true) ]] ||
    die "$ns has an IPv6 route out"
  if ip -n "$ns" -4 route get 1.1.1.1 >/dev/null 2>&1; then die "$ns can reach 1.1.1.1"; fi
done
for link in $(ip -n "$hub" -o link show | awk -F': ' '{ print $2 }' | cut -d@ -f1); do
  [[ $link =~ ^(lo|br0|[hpaw][0-9]+)$ ]] || die "the bed's namespace holds a link of another: $link"
done

echo "lan: bed $bed up: $hosts hosts in ${prefix}0/24, loss ${loss} %, delay ${delay} +- ${jitter} ms, MTU $mtu"
export LAN_BED=$bed LAN_HOSTS=$hosts LAN_PREFIX=$prefix LAN_SH
LAN_SH=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
set +e
"$@"
status=$?
set -e
exit "$status"
