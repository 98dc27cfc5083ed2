#!/bin/sh
# Runs in the NFS guest (see run_guest.sh): the engine's stress test with eight writers spread over
# two client mounts and the server's own path, killed at random; then a mount that keeps directory
# attributes in its cache, refused by the engine while the proper mounts open the same table.
#
#   nfs_test.sh STRESS_TEST DBWORKER
set -u
stress=$1
worker=$2
failed=0

QUANTORIA_DB_STRESS_FOLDERS=$QUANTORIA_NFS_FOLDERS QUANTORIA_DB_STRESS_WRITERS=8 \
  QUANTORIA_DB_STRESS_SECONDS=${QUANTORIA_NFS_STRESS_SECONDS:-120} QUANTORIA_DB_STRESS_PAUSE=5 \
  "$stress" || failed=1

mkdir -p /mnt/c
mount -t nfs4 -o vers=4.2,nosharecache 127.0.0.1:/ /mnt/c || failed=1
for carpeta in /mnt/a/estres /mnt/b/estres /srv/datos/estres /mnt/c/estres; do
  esperado=ok
  [ "$carpeta" = /mnt/c/estres ] && esperado=10245
  obtenido=$("$worker" open "$carpeta" CABECERA 2>&1 | head -n 1)
  case "$obtenido" in
    "$esperado"*) echo "abrir $carpeta: $obtenido" ;;
    *) echo "abrir $carpeta: se esperaba $esperado y salió: $obtenido"; failed=1 ;;
  esac
done
exit $failed
