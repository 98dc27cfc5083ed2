#!/bin/sh
# Runs in the NFS guest (see run_guest.sh): the engine's stress test with eight writers spread over
# two client mounts and the server's own path, killed at random; then mounts the engine must refuse
# while the proper mounts open the same table: one that keeps directory attributes in its cache,
# and one export mounted twice on this machine with caches of its own ("nosharecache"). A second
# mount that shares the first one's cache is one copy of the files, and is opened.
#
#   nfs_test.sh STRESS_TEST DBWORKER
set -u
stress=$1
worker=$2
failed=0

QUANTORIA_DB_STRESS_FOLDERS=$QUANTORIA_NFS_FOLDERS QUANTORIA_DB_STRESS_WRITERS=8 \
  QUANTORIA_DB_STRESS_SECONDS=${QUANTORIA_NFS_STRESS_SECONDS:-120} QUANTORIA_DB_STRESS_PAUSE=5 \
  "$stress" || failed=1

# Opens the table in each folder named with what it expects ("ok" or an engine code):
# abrir CARPETA=ESPERADO...
abrir() {
  for par in "$@"; do
    carpeta=${par%=*}
    esperado=${par##*=}
    obtenido=$("$worker" open "$carpeta" CABECERA 2>&1 | head -n 1)
    case "$obtenido" in
      "$esperado"*) echo "abrir $carpeta: $obtenido" ;;
      *) echo "abrir $carpeta: se esperaba $esperado y salió: $obtenido"; failed=1 ;;
    esac
  done
}
montar() { mkdir -p "$2" && mount -t nfs4 -o "$1" 127.0.0.1:/ "$2" || { echo "no se montó $2"; failed=1; }; }
buenas=vers=4.2,actimeo=0

echo "== un montaje que guarda los atributos de las carpetas"
montar vers=4.2 /mnt/c
abrir /mnt/a/estres=ok /mnt/b/estres=ok /srv/datos/estres=ok /mnt/c/estres=10245
umount /mnt/c

echo "== dos montajes que comparten las copias de los ficheros"
montar $buenas /mnt/c
montar $buenas /mnt/e
grep ' /mnt/[ce] ' /proc/self/mountinfo
abrir /mnt/c/estres=ok /mnt/e/estres=ok

echo "== la misma exportación montada otra vez con copias aparte (nosharecache)"
montar $buenas,nosharecache /mnt/d
grep ' /mnt/[cde] ' /proc/self/mountinfo
abrir /mnt/a/estres=ok /mnt/b/estres=ok /srv/datos/estres=ok \
  /mnt/c/estres=10245 /mnt/d/estres=10245 /mnt/e/estres=10245
exit $failed
