#!/usr/bin/env bash
# Builds the fixture of two libraries with one type name twice into one shipped program: the link
# must fail on the one-definition rule, and the same program with the names apart must link and run.
set -uo pipefail
cmake_dir=$1 compiler=$2
fixture=$(dirname "$0")/odr
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build() { # <folder> <extra cmake args...>
  cmake -S "$fixture" -B "$work/$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DQUANTORIA_CMAKE="$cmake_dir/Quantoria.cmake" "${@:2}" \
    >"$work/$1.log" 2>&1 && cmake --build "$work/$1" >>"$work/$1.log" 2>&1
}
if build iguales; then
  echo "two types named TFila linked into one program without an error"; exit 1
fi
if ! grep -q "One Definition Rule" "$work/iguales.log"; then
  cat "$work/iguales.log"; echo "the link failed, but not on the one-definition rule"; exit 1
fi
if ! build apartes -DNOMBRES_PROPIOS=ON || ! "$work/apartes/programa"; then
  cat "$work/apartes.log"; echo "the program with its names apart did not link or run"; exit 1
fi
echo "ok"
