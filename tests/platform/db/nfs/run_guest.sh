#!/usr/bin/env bash
# Starts a QEMU guest that serves a folder over the kernel's NFS server, mounts it twice as two
# workstations would (two NFS clients, each with its own caches) and runs one command there with
# the two mounts and the server's own path. The guest's root is this machine's root, read-only over
# 9p, so the command and its libraries are the ones built here. Only the guest's kernel is its own:
# Debian's kernel package, unpacked (never installed) into a cache folder.
#
#   run_guest.sh <output folder> <command> [arguments...]
#
# The command runs with QUANTORIA_NFS_FOLDERS="/mnt/a:/mnt/b:/srv/datos" and its output goes to
# <output folder>/salida.txt; the script exits with the command's exit code (77 when the machine
# cannot start a guest: no qemu-system-x86_64, or no kernel package to be had).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
shift
rm -f "$out/estado" "$out/salida.txt"

command -v qemu-system-x86_64 >/dev/null || { echo "sin qemu-system-x86_64" >&2; exit 77; }

# The kernel: the newest linux-image-*-amd64 the package lists name, unpacked once per version.
cache=${QUANTORIA_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quantoria/vm}
mkdir -p "$cache"
paquete=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/{print $2; exit}')
[ -n "$paquete" ] || { echo "sin paquete de núcleo" >&2; exit 77; }
version=${paquete#linux-image-}
raiz="$cache/$version"
if [ ! -f "$raiz/listo" ]; then
  rm -rf "$raiz" && mkdir -p "$raiz"
  (cd "$raiz" && apt-get download "$paquete" >/dev/null 2>&1) || { echo "no se pudo descargar $paquete" >&2; exit 77; }
  dpkg-deb -x "$raiz"/"$paquete"_*.deb "$raiz/arbol"
  rm -f "$raiz"/*.deb
  depmod -b "$raiz/arbol" "$version"
  touch "$raiz/listo"
fi
modulos="$raiz/arbol/lib/modules/$version"

# The initial RAM disk: a static busybox and the modules that reach the 9p root.
initrd="$raiz/initrd.cpio.gz"
if [ ! -f "$initrd" ]; then
  tmp=$(mktemp -d)
  mkdir -p "$tmp/bin" "$tmp/m"
  cp "$(command -v busybox)" "$tmp/bin/busybox"
  for m in virtio_pci 9pnet_virtio 9p; do
    modprobe -d "$raiz/arbol" -S "$version" --show-depends "$m" | awk '$1=="insmod"{print $2}'
  done | awk '!seen[$0]++' >"$tmp/lista"
  : >"$tmp/orden"
  while read -r ko; do cp "$ko" "$tmp/m/"; basename "$ko" >>"$tmp/orden"; done <"$tmp/lista"
  cp "$here/initrd_init.sh" "$tmp/init"
  chmod +x "$tmp/init"
  (cd "$tmp" && find . | cpio -o -H newc --quiet | gzip -1) >"$initrd.tmp"
  mv "$initrd.tmp" "$initrd"
  rm -rf "$tmp"
fi

# The command, as the guest runs it, and the mount options it asks for.
printf 'QUANTORIA_NFS_OPTIONS=%q\nexport QUANTORIA_NFS_STRESS_SECONDS=%q\n' "${QUANTORIA_NFS_OPTIONS:-}" \
  "${QUANTORIA_NFS_STRESS_SECONDS:-120}" >"$out/entorno.sh"
# The folders of this machine the command names (its own and its arguments'), which the guest
# must still see under the folders it keeps in memory.
{
  echo "$PWD"
  for a in "$@"; do case "$a" in /*) echo "$a" ;; esac; done
} >"$out/rutas.txt"
{
  printf 'cd %q\n' "$PWD"
  printf 'exec'
  printf ' %q' "$@"
  printf '\n'
} >"$out/orden.sh"

truncate -s 2G "$out/servidor.img"
# Software emulation: a /dev/kvm inside a virtual machine is no promise that KVM works there.
timeout "${QUANTORIA_VM_TIMEOUT:-1800}" qemu-system-x86_64 -accel tcg,thread=multi -m 2048 -smp 2 \
  -nographic -no-reboot -nodefaults -serial "file:$out/consola.txt" \
  -kernel "$raiz/arbol/boot/vmlinuz-$version" -initrd "$initrd" \
  -append "console=ttyS0 panic=-1 QUANTORIA_GUEST=$here/guest_init.sh QUANTORIA_OUT=/salida" \
  -virtfs "local,path=/,mount_tag=raiz,security_model=none,readonly=on,multidevs=remap" \
  -virtfs "local,path=$modulos,mount_tag=modulos,security_model=none,readonly=on" \
  -virtfs "local,path=$out,mount_tag=salida,security_model=none" \
  -drive "file=$out/servidor.img,format=raw,if=virtio,cache=unsafe" \
  </dev/null >/dev/null || true

rm -f "$out/servidor.img"
[ -f "$out/salida.txt" ] && cat "$out/salida.txt"
if [ ! -f "$out/estado" ]; then
  echo "el invitado no terminó la orden; consola:" >&2
  tail -n 40 "$out/consola.txt" >&2 || true
  exit 1
fi
exit "$(cat "$out/estado")"
