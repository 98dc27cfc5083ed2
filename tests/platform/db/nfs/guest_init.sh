#!/bin/sh
# The guest's start-up, on the host's read-only root: writable folders in memory, the NFS server
# exporting /srv/datos, two mounts of it as two workstations would have, the command, and
# power off.
set -u
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmpfs /run
salida=/run/salida
mkdir -p /run/lock "$salida"
mount -t 9p -o trans=virtio,version=9p2000.L salida "$salida"
# /tmp, /var/tmp and /mnt become the guest's own, in memory; a folder of this machine under them
# that the command needs (its build, when the project lives in /tmp) is bound back in place.
for d in /tmp /var/tmp /mnt; do
  [ -d "$d" ] && mkdir -p "/run/anfitrion$d" && mount --bind "$d" "/run/anfitrion$d"
done
for d in /tmp /var/lib/nfs /mnt /var/tmp; do mount -t tmpfs tmpfs "$d"; done
while read -r ruta; do
  case "$ruta" in
    /tmp/?* | /var/tmp/?* | /mnt/?*)
      base=$(echo "$ruta" | cut -d/ -f1-3)
      [ "${base#/var/}" != "$base" ] && base=$(echo "$ruta" | cut -d/ -f1-4)
      if [ -d "/run/anfitrion$base" ] && ! mountpoint -q "$base"; then
        mkdir -p "$base" && mount --bind "/run/anfitrion$base" "$base"
      fi
      ;;
  esac
done <"$salida/rutas.txt"
fin() { echo "$1" >"$salida/estado"; sync; echo o >/proc/sysrq-trigger; sleep 10; }
. "$salida/entorno.sh"
version=$(uname -r)
# The host's root may have no /lib/modules: the guest's modules live in /run, and the kernel's own
# requests for a module go through modprobe pointed there.
mkdir -p "/run/mod/lib/modules/$version"
mount -t 9p -o trans=virtio,version=9p2000.L,ro modulos "/run/mod/lib/modules/$version"
printf '#!/bin/sh\nexec /sbin/modprobe -d /run/mod "$@"\n' >/run/modprobe
chmod +x /run/modprobe
echo /run/modprobe >/proc/sys/kernel/modprobe
ip link set lo up
/run/modprobe nfsd && /run/modprobe nfsv4 && /run/modprobe virtio_blk && /run/modprobe ext4 &&
  /run/modprobe veth ||
  { echo "módulos NFS" >"$salida/salida.txt"; fin 1; }
# The server's folders on a disk of its own, ext4 with a change counter per file (as a server's
# disk has), so that a client learns of every change and not only of those a tick apart.
mkfs.ext4 -q -F /dev/vda && mount -o iversion /dev/vda /srv ||
  { echo "disco del servidor" >"$salida/salida.txt"; fin 1; }
mkdir -p /var/lib/nfs/rpc_pipefs /var/lib/nfs/v4recovery /srv/datos /mnt/a /mnt/b
: >/var/lib/nfs/etab; : >/var/lib/nfs/rmtab
mount -t rpc_pipefs sunrpc /var/lib/nfs/rpc_pipefs
mount -t nfsd nfsd /proc/fs/nfsd
rpcbind -w 2>/dev/null || rpcbind
for cliente in 127.0.0.1 10.77.0.0/16; do
  exportfs -o rw,sync,no_root_squash,no_subtree_check,fsid=0 "$cliente:/srv/datos"
done
rpc.mountd
# The shortest grace the server takes, so that the mounts need not wait 90 s. The lease stays at
# its 90 s: an emulated guest on a busy machine can be late renewing a shorter one, and the server
# then gives a lock of the late client to another (which no program could stand).
echo 10 >/proc/fs/nfsd/nfsv4gracetime
rpc.nfsd 4
opciones=vers=4.2${QUANTORIA_NFS_OPTIONS:+,$QUANTORIA_NFS_OPTIONS}
# Each mount is a workstation of its own: its own network, reaching the server through a virtual
# cable, and its own host name, so that the server sees two NFS clients. Two mounts in one network
# would be one client to the server, which then lets that client keep a delegation of a file
# while the other mount writes it (a mount holding one trusts its cached size), as it never would
# two workstations.
n=0
for m in a b; do
  n=$((n + 1))
  ip link add "q$m" type veth peer name "q${m}p" &&
    ip addr add "10.77.$n.1/24" dev "q$m" && ip link set "q$m" up ||
    { echo "sin red para /mnt/$m" >>"$salida/salida.txt"; fin 1; }
  unshare --net --uts sleep 1000000 &
  puesto=$!
  while [ "$(readlink "/proc/$puesto/ns/net")" = "$(readlink /proc/self/ns/net)" ]; do sleep 0.1; done
  ip link set "q${m}p" netns "$puesto" &&
    nsenter -t "$puesto" --net --uts sh -c "echo puesto-$m >/proc/sys/kernel/hostname &&
      ip link set lo up && ip addr add 10.77.$n.2/24 dev q${m}p && ip link set q${m}p up &&
      mount -t nfs4 -o '$opciones' 10.77.$n.1:/ /mnt/$m" ||
    { echo "no se montó /mnt/$m" >>"$salida/salida.txt"; fin 1; }
done
export QUANTORIA_NFS_FOLDERS=/mnt/a:/mnt/b:/srv/datos QT_QPA_PLATFORM=offscreen TMPDIR=/tmp HOME=/tmp
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
sh "$salida/orden.sh" >"$salida/salida.txt" 2>&1
fin $?
