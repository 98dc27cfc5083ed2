#!/bin/busybox sh
# First process of the guest: loads the modules that reach the host's root over 9p, mounts it and
# hands over to the guest's own start-up, found on that root.
/bin/busybox --install -s /bin
mkdir -p /proc /dev /raiz
mount -t proc proc /proc
mount -t devtmpfs dev /dev
while read -r m; do insmod "/m/$m"; done </orden
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=262144 raiz /raiz
umount /proc /dev
exec switch_root /raiz /bin/sh "$QUANTORIA_GUEST"
